// The headless script: one input event per line, "PASS verb args...".
#include "driver/Script.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "driver/KeyNames.h"
#include "platform/NativeFile.h"

namespace {
// Turns script text into a list of events sorted by pass, plus a header of what the pass-0 lines
// set, and writes such header lines back as text. Script_Parse cuts each line into tokens, which
// point into the caller's text and hold no terminator, and hands them to one Parser that lives for
// the whole script. Parser routes pass 0 to Header, Keys or TableRow and other passes to Event;
// the first bad line stops the reading with a message naming it. Rules that span several lines,
// such as a complete score table, are checked after the last line.
struct Token {
    const char* text;
    size_t size;
};

// The carriage return counts as a blank, so scripts with CR LF line ends read the same. The line
// feed is absent because Script_Parse has already split the text at it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The lengths must match first, so a token that is only the beginning of the word does not count
// as the word, and memcmp never reads past the token.
bool Equals(const Token& t, const char* word) {
    return t.size == std::strlen(word) && std::memcmp(t.text, word, t.size) == 0;
}

// Whether a recording's version names this game: dotted whole numbers, equal
// part by part, a missing part counting as 0 (recordings made before the
// version had its third part say "1.0" for 1.0.0).
bool SameVersion(const Token& t, const char* version) {
    // At most 4 parts of at most 9 digits each, one dot between two parts.
    auto parts = [](const char* p, const char* end, unsigned long* out) {
        // Returns the number of parts, or 0 for a text that is not a version.
        int count = 0;
        for (;;) {
            if (count == 4) return 0;
            unsigned long v = 0;
            int digits = 0;
            // Stops at the tenth digit, which is one more than allowed, so that a part that is too
            // long is noticed below. Nine digits, at most 999999999, fit a 32-bit unsigned long.
            for (; p < end && *p >= '0' && *p <= '9' && digits < 10; ++p, ++digits) v = v * 10 + (*p - '0');
            if (digits == 0 || digits > 9) return 0;
            out[count++] = v;
            // After the digits comes either the end or a dot. A trailing dot as in "1." is
            // refused, because the next round finds no digit.
            if (p == end) return count;
            if (*p++ != '.') return 0;
        }
    };
    // Starting from zeros is what makes a missing part count as 0: "1.0" and "1.0.0" both give 1,
    // 0, 0, 0.
    unsigned long mine[4] = {}, theirs[4] = {};
    if (!parts(version, version + std::strlen(version), mine) || !parts(t.text, t.text + t.size, theirs))
        return false;
    return std::equal(mine, mine + 4, theirs);
}

// Decimal integer with an optional sign, within [lo, hi].
bool ParseInt(const Token& t, int32_t lo, int32_t hi, int32_t* value) {
    // The value is written only on success, so a caller's variable keeps its old content after a
    // refusal.
    size_t i = 0;
    bool negative = false;
    if (i < t.size && (t.text[i] == '-' || t.text[i] == '+')) negative = t.text[i++] == '-';
    // A sign with nothing after it, or an empty token, is not a number.
    if (i == t.size) return false;
    int64_t v = 0;
    for (; i < t.size; ++i) {
        const char c = t.text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // The calls here have a lo of at most 1, so this limit is never below hi: for 1 to 5 it is
        // 5, for 0 to 3 it is 4. The exact range check follows once the sign is applied.
        if (v > static_cast<int64_t>(hi) + 1 - lo) return false;  // stops growth long before overflow
    }
    if (negative) v = -v;
    if (v < lo || v > hi) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

// Quotes a token into an error message, cut short and with odd bytes shown as '?'.
void Quote(const Token& t, char* out, size_t cap) {
    // The loop keeps four bytes free, for three dots and the terminator. With the 48-byte buffers
    // used here, the cut at 32 characters comes first, so the longest result is 35 characters.
    size_t n = 0;
    for (size_t i = 0; i < t.size && n + 4 < cap; ++i) {
        if (i == 32) {
            out[n++] = '.';
            out[n++] = '.';
            out[n++] = '.';
            break;
        }
        const unsigned char c = static_cast<unsigned char>(t.text[i]);
        out[n++] = (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    out[n] = '\0';
}

// Returns -1 for anything but a hex digit, which TableRow also uses for the end of the line.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A row as the table file holds it: "NAME\tSCORE\n". A score of 0 is
// written as nothing, which reads as 0 as well: so every row the game can
// have read from a line fits such a line again.
std::string TableFileLine(const ScriptTableRow& row) {
    std::string line = row.name;
    line += '\t';
    if (row.score != 0) line += std::to_string(row.score);
    line += '\n';
    return line;
}

// Script_Parse fills the first three fields by position, so their order matters; the others start
// at 0. The bit masks catch duplicates, and the two saved line numbers let a rule checked after
// the last line still name a place in the script.
struct Parser {
    char* error;
    size_t errorSize;
    int32_t line;
    unsigned rowSeen = 0;  // bit r: table row r was given
    unsigned keysSeen = 0;  // bit a: action a had its keys line
    int32_t lastKeysLine = 0;
    int32_t firstTableLine = 0;

    // Returns false on every path, so callers can report and leave in one statement. The message
    // starts with the line number and is cut to the buffer; a null or empty buffer just loses the
    // text.
    bool Fail(const char* format, ...) {
        if (!error || errorSize == 0) return false;
        int n = std::snprintf(error, errorSize, "line %d: ", static_cast<int>(line));
        if (n < 0 || static_cast<size_t>(n) >= errorSize) return false;
        va_list args;
        va_start(args, format);
        std::vsnprintf(error + n, errorSize - static_cast<size_t>(n), format, args);
        va_end(args);
        return false;
    }

    // A pass-0 line: "0 version V" or "0 seed N".
    bool Header(const Token* tok, size_t count, ScriptHeader* header) {
        char quoted[48];
        // Must stand before the first use of tok[1], which is not filled on a line with a single
        // field.
        if (count < 2) return Fail("an event is missing after the pass number");
        const Token& verb = tok[1];
        const bool isSeed = Equals(verb, "seed");
        // Keys leaves before the argument count below, because it takes three arguments where seed
        // and version take one.
        if (Equals(verb, "keys")) return Keys(tok, count, header);
        if (!isSeed && !Equals(verb, "version"))
            return Fail("pass 0 holds only the header (version, seed, hiscore, keys); events start at pass 1");
        if (count != 3) {
            Quote(verb, quoted, sizeof quoted);
            return Fail("'%s' takes 1 argument, not %d", quoted, static_cast<int>(count - 2));
        }
        if (isSeed) {
            if (header->hasSeed) return Fail("a second seed");
            uint64_t v = 0;
            // Ten digits are enough for 4294967295 and keep the sum far below the 64-bit limit;
            // the real upper bound is tested after the loop. Leading zeros count towards the ten.
            bool ok = tok[2].size > 0 && tok[2].size <= 10;
            for (size_t i = 0; ok && i < tok[2].size; ++i) {
                const char c = tok[2].text[i];
                // A bad character still spoils v in the next statement, but ok then ends the loop
                // and v is not used.
                ok = c >= '0' && c <= '9';
                v = v * 10 + static_cast<uint64_t>(c - '0');
            }
            if (!ok || v > UINT32_MAX) {
                Quote(tok[2], quoted, sizeof quoted);
                return Fail("seed '%s' is not a whole number from 0 to 4294967295", quoted);
            }
            header->hasSeed = true;
            header->seed = static_cast<uint32_t>(v);
            return true;
        }
        if (header->hasVersion) return Fail("a second version");
        if (!SameVersion(tok[2], SCRIPT_GAME_VERSION)) {
            Quote(tok[2], quoted, sizeof quoted);
            return Fail("recorded by version %s of the game; this is version %s, which may play it differently",
                        quoted, SCRIPT_GAME_VERSION);
        }
        header->hasVersion = true;
        return true;
    }

    // "0 keys ACTION KEY KEY".
    bool Keys(const Token* tok, size_t count, ScriptHeader* header) {
        // The five fields are the pass, the verb, the action and its two keys; an action with one
        // key writes NONE for the other.
        if (count != 5) return Fail("keys takes an action and two keys: 0 keys left LEFT NONE");
        char quoted[48];
        int action = -1;
        for (int a = 0; a < BIND_ACTIONS; ++a)
            if (Equals(tok[2], Bind_ActionName(a))) action = a;
        if (action < 0) {
            Quote(tok[2], quoted, sizeof quoted);
            return Fail("'%s' is not an action (left, up, down, right, pause, start, back)", quoted);
        }
        // One bit per action, so a second line for the same action is refused rather than
        // replacing the first.
        if (keysSeen & (1u << action)) return Fail("a second keys line for %s", Bind_ActionName(action));
        keysSeen |= 1u << action;
        // The check for a key shared by two actions runs after the whole script and reports this
        // line.
        lastKeysLine = line;
        header->hasKeys = true;
        // The two tokens are joined by a single blank, whatever stood between them in the script.
        const std::string text = std::string(tok[3].text, tok[3].size) + " " + std::string(tok[4].text, tok[4].size);
        if (!Bind_ParseKeys(text, header->keys, action)) {
            Quote(tok[3], quoted, sizeof quoted);
            return Fail("the keys of %s are not two key names that an action can have", Bind_ActionName(action));
        }
        return true;
    }

    // Shared by the two length checks in TableRow: one while the name grows, one on the finished
    // line.
    bool TooLong(int32_t row) {
        return Fail("high-score row %d does not fit a line of the table (name, tab and score: at most %d characters)",
                    static_cast<int>(row), static_cast<int>(SCRIPT_TABLE_LINE_MAX));
    }

    // "0 hiscore ROW SCORE "NAME"": [p, end) is the line after the verb,
    // comment and all, since a name may hold blanks and '#'.
    bool TableRow(const char* p, const char* end, ScriptHeader* header) {
        // Works on the raw characters because the tokens are of no use here: they are split at
        // blanks and end at '#', and both may be part of a quoted name.
        char quoted[48];
        auto skipBlanks = [&] {
            while (p < end && IsBlank(*p)) ++p;
        };
        auto word = [&] {
            skipBlanks();
            const char* start = p;
            while (p < end && !IsBlank(*p) && *p != '#' && *p != '"') ++p;
            return Token{start, static_cast<size_t>(p - start)};
        };
        // A word also ends at a quote, so the name may follow the score without a blank.
        const Token rowText = word();
        const Token scoreText = word();
        skipBlanks();
        if (rowText.size == 0 || scoreText.size == 0 || p == end || *p == '#')
            return Fail("hiscore takes a row (1 to 5), a score and a quoted name: 0 hiscore 1 25000 \"NAME\"");
        int32_t row = 0;
        // ParseInt takes "+1" and "01", so the length test limits the row to a single digit.
        if (!ParseInt(rowText, 1, SCRIPT_TABLE_ROWS, &row) || rowText.size != 1) {
            Quote(rowText, quoted, sizeof quoted);
            return Fail("high-score row '%s' is not 1 to %d", quoted, SCRIPT_TABLE_ROWS);
        }
        int32_t score = 0;
        // ParseInt also takes a sign, so "+5" and "-0" would pass the range; they are refused
        // here.
        if (!ParseInt(scoreText, 0, SCRIPT_TABLE_MAX_SCORE, &score) || scoreText.text[0] == '-' ||
            scoreText.text[0] == '+') {
            Quote(scoreText, quoted, sizeof quoted);
            return Fail("high score '%s' is not a whole number from 0 to %d", quoted,
                        static_cast<int>(SCRIPT_TABLE_MAX_SCORE));
        }
        if (*p != '"') return Fail("the name of high-score row %d is not in double quotes", static_cast<int>(row));
        ++p;
        std::string name;
        for (;;) {
            if (p == end) return Fail("the name of high-score row %d has no closing quote", static_cast<int>(row));
            // Taken as unsigned, so bytes from 0x80 up are not mistaken for control characters and
            // go into the name as they are.
            unsigned char c = static_cast<unsigned char>(*p++);
            if (c == '"') break;
            if (c < 0x20 || c == 0x7F)
                return Fail("the name of high-score row %d holds a control character; write it as \\xHH",
                            static_cast<int>(row));
            if (c == '\\') {
                // A backslash at the end of the line gives a NUL here, which falls through to the
                // unknown escape message.
                const char e = p < end ? *p++ : '\0';
                if (e == 'x') {
                    int value = 0;
                    for (int i = 0; i < 2; ++i) {
                        const int digit = p < end ? HexDigit(*p) : -1;
                        if (digit < 0)
                            return Fail("the name of high-score row %d: \\x takes two hex digits",
                                        static_cast<int>(row));
                        // Builds the byte from two digits, high one first: \x41 gives 4 * 16 + 1 =
                        // 65, the letter A.
                        value = value * 16 + digit;
                        ++p;
                    }
                    c = static_cast<unsigned char>(value);
                } else if (e == '"' || e == '\\') {
                    c = static_cast<unsigned char>(e);
                } else {
                    return Fail("the name of high-score row %d: unknown escape (\\\" \\\\ \\xHH)",
                                static_cast<int>(row));
                }
                // The table file cannot hold these in a name.
                if (c == '\0' || c == '\t' || c == '\n')
                    return Fail("the name of high-score row %d holds a NUL, a tab or a line feed, which a table "
                                "cannot",
                                static_cast<int>(row));
            }
            name += static_cast<char>(c);
            // Checked at each character, so an overlong name stops here instead of growing with
            // the line. A name of exactly the limit gets past this and fails below, where the tab
            // is added.
            if (name.size() > SCRIPT_TABLE_LINE_MAX) return TooLong(row);
        }
        skipBlanks();
        if (p < end && *p != '#') return Fail("text after the name of high-score row %d", static_cast<int>(row));
        ScriptTableRow& slot = header->table[row - 1];
        if (rowSeen & (1u << row)) return Fail("a second high-score row %d", static_cast<int>(row));
        ScriptTableRow candidate{name, score};
        // Measured on the line as the file will hold it: NAME with 25000 is 4 + 1 + 5 = 10
        // characters, 11 with the line feed that the + 1 allows for.
        if (TableFileLine(candidate).size() > SCRIPT_TABLE_LINE_MAX + 1) return TooLong(row);  // + its line feed
        slot = candidate;
        // Bits 1 to 5 are used, matching the row numbers in the script, while the table itself is
        // indexed from 0.
        rowSeen |= 1u << row;
        if (firstTableLine == 0) firstTableLine = line;
        header->hasTable = true;
        return true;
    }

    // Works in two steps: the verb sets the operation and the number of fields, then the switch
    // reads the arguments. The caller stores the event only when this returns true.
    bool Event(const Token* tok, size_t count, ScriptEvent* ev) {
        char quoted[48];
        // Clears the arguments and the name, so an event that uses none of them carries zeros and
        // not stale bytes. ScriptEvent must stay a plain struct for this.
        std::memset(ev, 0, sizeof *ev);
        ev->line = line;
        // ParseInt alone would take a signed "+5" as a pass number, hence the extra tests on the
        // first character.
        if (!ParseInt(tok[0], 1, SCRIPT_MAX_PASS, &ev->pass) || tok[0].text[0] == '-' || tok[0].text[0] == '+') {
            Quote(tok[0], quoted, sizeof quoted);
            return Fail("'%s' is not a pass number (1 to %d)", quoted, static_cast<int>(SCRIPT_MAX_PASS));
        }
        if (count < 2) return Fail("an event is missing after the pass number");
        const Token& verb = tok[1];
        // Counts the pass and the verb as well, so a verb with one argument wants 3; the message
        // below subtracts these 2 again.
        size_t want = 0;
        if (Equals(verb, "down") || Equals(verb, "up")) {
            ev->op = Equals(verb, "down") ? SCRIPT_DOWN : SCRIPT_UP;
            want = 3;
        } else if (Equals(verb, "move")) {
            ev->op = SCRIPT_MOVE;
            want = 4;
        } else if (Equals(verb, "press") || Equals(verb, "release")) {
            ev->op = Equals(verb, "press") ? SCRIPT_PRESS : SCRIPT_RELEASE;
            want = 3;
        } else if (Equals(verb, "shot")) {
            ev->op = SCRIPT_SHOT;
            want = 3;
        } else if (Equals(verb, "close")) {
            ev->op = SCRIPT_CLOSE;
            want = 2;
        } else if (Equals(verb, "focus")) {
            ev->op = SCRIPT_FOCUS;
            want = 3;
        } else {
            Quote(verb, quoted, sizeof quoted);
            return Fail("unknown event '%s' (down, up, move, press, release, shot, close, focus)", quoted);
        }
        // Past this check the switch can read tok[2], and for a move tok[3], without testing that
        // they exist.
        if (count != want) {
            Quote(verb, quoted, sizeof quoted);
            return Fail("'%s' takes %d argument%s, not %d", quoted, static_cast<int>(want - 2),
                        want == 3 ? "" : "s", static_cast<int>(count - 2));
        }
        switch (ev->op) {
            case SCRIPT_DOWN:
            case SCRIPT_UP: {
                char name[32];
                Quote(tok[2], quoted, sizeof quoted);
                // Leaves room for the terminator: the copy is needed because the key lookup takes
                // a terminated string and a token has none.
                if (tok[2].size >= sizeof name) return Fail("unknown key '%s'", quoted);
                std::memcpy(name, tok[2].text, tok[2].size);
                name[tok[2].size] = '\0';
                ev->a = KeyName_ToScanCode(name);
                if (ev->a < 0) return Fail("unknown key '%s'", quoted);
                return true;
            }
            case SCRIPT_MOVE:
                if (!ParseInt(tok[2], -SCRIPT_MAX_MOVE, SCRIPT_MAX_MOVE, &ev->a) ||
                    !ParseInt(tok[3], -SCRIPT_MAX_MOVE, SCRIPT_MAX_MOVE, &ev->b))
                    return Fail("move takes two whole numbers from %d to %d", static_cast<int>(-SCRIPT_MAX_MOVE),
                                static_cast<int>(SCRIPT_MAX_MOVE));
                return true;
            case SCRIPT_PRESS:
            case SCRIPT_RELEASE:
                // The length test refuses "+1" and "01", which ParseInt would read as 1.
                if (!ParseInt(tok[2], 0, 3, &ev->a) || tok[2].size != 1) {
                    Quote(tok[2], quoted, sizeof quoted);
                    return Fail("'%s' is not a mouse button (0 left, 1 right, 2, 3)", quoted);
                }
                return true;
            case SCRIPT_SHOT:
                // This check also limits the length to SCRIPT_MAX_NAME, which the copy below
                // relies on.
                if (!Script_IsPlainFileName(tok[2].text, tok[2].size)) {
                    Quote(tok[2], quoted, sizeof quoted);
                    return Fail("shot name '%s' must be a plain file name (letters, digits, '-', '_', '.')",
                                quoted);
                }
                std::memcpy(ev->name, tok[2].text, tok[2].size);
                ev->name[tok[2].size] = '\0';
                return true;
            case SCRIPT_CLOSE: return true;
            case SCRIPT_FOCUS:
                if (!Equals(tok[2], "out") && !Equals(tok[2], "in")) {
                    Quote(tok[2], quoted, sizeof quoted);
                    return Fail("focus is 'out' or 'in', not '%s'", quoted);
                }
                ev->a = Equals(tok[2], "in") ? 1 : 0;
                return true;
        }
        return true;
    }
};
}  // namespace

// Keeps a shot inside the directory it is written to: without slashes, backslashes or colons, the
// name cannot lead anywhere else. It needs no terminator, so it can be used on a token directly.
bool Script_IsPlainFileName(const char* name, size_t length) {
    if (!name || length == 0 || length > SCRIPT_MAX_NAME) return false;
    bool dotsOnly = true;
    for (size_t i = 0; i < length; ++i) {
        const char c = name[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) return false;
        if (c != '.') dotsOnly = false;
    }
    // "." and ".." name directories; a name of dots only is refused outright.
    if (dotsOnly) return false;
    // Two dots in a row are refused anywhere, so "a..b" fails while "a.b" is accepted.
    for (size_t i = 0; i + 1 < length; ++i)
        if (name[i] == '.' && name[i + 1] == '.') return false;
    return true;
}

// After a false return the list and the header may still hold what was read before the bad line,
// so callers must not use them. Bad arguments return false with an empty message.
bool Script_Parse(const char* text, size_t size, std::vector<ScriptEvent>* out, char* error, size_t errorSize,
                  ScriptHeader* header) {
    if (error && errorSize) error[0] = '\0';
    if (!out || (!text && size)) return false;
    out->clear();
    ScriptHeader ownHeader;
    // Without a header from the caller, pass-0 lines are still checked in full and then forgotten.
    if (!header) header = &ownHeader;
    *header = ScriptHeader();
    Parser parser{error, errorSize, 0};
    size_t pos = 0;
    while (pos < size) {
        // Counted before anything is skipped, so blank lines and comments keep the numbers in step
        // with an editor's.
        ++parser.line;
        size_t end = pos;
        while (end < size && text[end] != '\n') ++end;
        // Five is the longest line made of tokens: 0 keys ACTION KEY KEY.
        Token tok[5];
        size_t count = 0;
        // Only noted here, not refused at once, because a high-score name with blanks may split
        // into more than five pieces.
        bool tooMany = false;
        for (size_t i = pos; i < end;) {
            if (text[i] == '#') break;
            // The token scan below stops at a NUL too, so one in the middle of a word is caught on
            // the next turn of this loop.
            if (text[i] == '\0') return parser.Fail("a NUL byte in the script");
            if (IsBlank(text[i])) {
                ++i;
                continue;
            }
            const size_t start = i;
            while (i < end && !IsBlank(text[i]) && text[i] != '#' && text[i] != '\0') ++i;
            if (count < 5)
                tok[count++] = Token{text + start, i - start};
            else
                tooMany = true;
        }
        // Steps over the line feed. If the last line has none, pos ends one past size, which also
        // ends the loop.
        pos = end + 1;
        if (count == 0) continue;
        // Must come before the test for too many fields. The rest of the line goes over as raw
        // text, starting right after the verb.
        if (count >= 2 && Equals(tok[0], "0") && Equals(tok[1], "hiscore")) {
            if (!parser.TableRow(tok[1].text + tok[1].size, text + end, header)) return false;
            continue;
        }
        if (tooMany) return parser.Fail("too many fields");
        // Only a plain "0" means the header; "00" goes on to Event, which refuses it as a pass
        // number.
        if (Equals(tok[0], "0")) {
            if (!parser.Header(tok, count, header)) return false;
            continue;
        }
        ScriptEvent ev;
        if (!parser.Event(tok, count, &ev)) return false;
        out->push_back(ev);
    }
    if (header->hasTable) {
        // A single row makes the whole table required. The message names the line of the first row
        // given, since a missing row has no line of its own.
        for (int row = 1; row <= SCRIPT_TABLE_ROWS; ++row) {
            if (parser.rowSeen & (1u << row)) continue;
            parser.line = parser.firstTableLine;
            return parser.Fail("the high-score table has no row %d (a recording holds all %d)", row,
                               SCRIPT_TABLE_ROWS);
        }
    }
    // Checked only when all lines are in, because a swap of keys between two actions has one key
    // on both after its first line.
    if (!Bind_IsValid(header->keys)) {
        parser.line = parser.lastKeysLine;
        return parser.Fail("the keys lines give one key to two actions, or an action none");
    }
    // The sort is stable, so events of the same pass keep their order in the script: a down
    // followed by an up in one pass must not change places. Driver.cpp and PageDriver.cpp take the
    // last element's pass as the end of the script.
    std::stable_sort(out->begin(), out->end(),
                     [](const ScriptEvent& x, const ScriptEvent& y) { return x.pass < y.pass; });
    return true;
}

// The counterpart of TableRow: quotes and backslashes get a backslash, and bytes outside printable
// ASCII become \x with two digits, so the byte 0xE9 is written as \xe9.
std::string Script_TableLine(int row, const std::string& name, int32_t score) {
    static const char kHex[] = "0123456789abcdef";
    std::string line = "0 hiscore " + std::to_string(row) + " " + std::to_string(score) + " \"";
    for (const char c : name) {
        // A plain char may be signed, and a negative value would index outside kHex after the
        // shift.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            line += '\\';
            line += c;
        } else if (u >= 0x20 && u < 0x7F) {
            line += c;
        } else {
            line += "\\x";
            line += kHex[u >> 4];
            line += kHex[u & 15];
        }
    }
    line += "\"\n";
    return line;
}

// Joins the rows in table order, row 1 first. The result is meant for a header whose hasTable is
// set; both drivers test that before they call it.
std::string Script_TableFile(const ScriptHeader& header) {
    std::string text;
    for (const ScriptTableRow& row : header.table) text += TableFileLine(row);
    return text;
}

// Text over SCRIPT_MAX_BYTES is not accepted; the limit is passed down so that it applies to the
// read itself.
bool Script_ReadFile(const char* path, std::vector<char>* out, std::string* why) {
    return Native_ReadWhole(path, SCRIPT_MAX_BYTES, out, why);
}

// Writes only the actions that differ from the defaults, so default keys give an empty text. The
// two keys are compared place by place, so the same pair in the other order counts as different
// and gets a line.
std::string Script_KeysLines(const PBindings& keys) {
    const PBindings defaults = Bind_Defaults();
    std::string text;
    for (int a = 0; a < BIND_ACTIONS; ++a) {
        if (keys.keys[a][0] == defaults.keys[a][0] && keys.keys[a][1] == defaults.keys[a][1]) continue;
        text += std::string("0 keys ") + Bind_ActionName(a) + " " + Bind_KeysText(keys, a) + "\n";
    }
    return text;
}
