// The headless script: one input event per line, "PASS verb args...".
#include "driver/Script.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "driver/KeyNames.h"

namespace {
struct Token {
    const char* text;
    size_t size;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool Equals(const Token& t, const char* word) {
    return t.size == std::strlen(word) && std::memcmp(t.text, word, t.size) == 0;
}

// Decimal integer with an optional sign, within [lo, hi].
bool ParseInt(const Token& t, int32_t lo, int32_t hi, int32_t* value) {
    size_t i = 0;
    bool negative = false;
    if (i < t.size && (t.text[i] == '-' || t.text[i] == '+')) negative = t.text[i++] == '-';
    if (i == t.size) return false;
    int64_t v = 0;
    for (; i < t.size; ++i) {
        const char c = t.text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        if (v > static_cast<int64_t>(hi) + 1 - lo) return false;  // stops growth long before overflow
    }
    if (negative) v = -v;
    if (v < lo || v > hi) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

// Quotes a token into an error message, cut short and with odd bytes shown as '?'.
void Quote(const Token& t, char* out, size_t cap) {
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

struct Parser {
    char* error;
    size_t errorSize;
    int32_t line;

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
        if (count < 2) return Fail("an event is missing after the pass number");
        const Token& verb = tok[1];
        const bool isSeed = Equals(verb, "seed");
        if (!isSeed && !Equals(verb, "version"))
            return Fail("pass 0 holds only the header (version, seed); events start at pass 1");
        if (count != 3) {
            Quote(verb, quoted, sizeof quoted);
            return Fail("'%s' takes 1 argument, not %d", quoted, static_cast<int>(count - 2));
        }
        if (isSeed) {
            if (header->hasSeed) return Fail("a second seed");
            uint64_t v = 0;
            bool ok = tok[2].size > 0 && tok[2].size <= 10;
            for (size_t i = 0; ok && i < tok[2].size; ++i) {
                const char c = tok[2].text[i];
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
        if (!Equals(tok[2], SCRIPT_GAME_VERSION)) {
            Quote(tok[2], quoted, sizeof quoted);
            return Fail("recorded by version %s of the game; this is version %s, which may play it differently",
                        quoted, SCRIPT_GAME_VERSION);
        }
        header->hasVersion = true;
        return true;
    }

    bool Event(const Token* tok, size_t count, ScriptEvent* ev) {
        char quoted[48];
        std::memset(ev, 0, sizeof *ev);
        ev->line = line;
        if (!ParseInt(tok[0], 1, SCRIPT_MAX_PASS, &ev->pass) || tok[0].text[0] == '-' || tok[0].text[0] == '+') {
            Quote(tok[0], quoted, sizeof quoted);
            return Fail("'%s' is not a pass number (1 to %d)", quoted, static_cast<int>(SCRIPT_MAX_PASS));
        }
        if (count < 2) return Fail("an event is missing after the pass number");
        const Token& verb = tok[1];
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
                if (!ParseInt(tok[2], 0, 3, &ev->a) || tok[2].size != 1) {
                    Quote(tok[2], quoted, sizeof quoted);
                    return Fail("'%s' is not a mouse button (0 left, 1 right, 2, 3)", quoted);
                }
                return true;
            case SCRIPT_SHOT:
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
    for (size_t i = 0; i + 1 < length; ++i)
        if (name[i] == '.' && name[i + 1] == '.') return false;
    return true;
}

bool Script_Parse(const char* text, size_t size, std::vector<ScriptEvent>* out, char* error, size_t errorSize,
                  ScriptHeader* header) {
    if (error && errorSize) error[0] = '\0';
    if (!out || (!text && size)) return false;
    out->clear();
    ScriptHeader ownHeader;
    if (!header) header = &ownHeader;
    *header = ScriptHeader();
    Parser parser{error, errorSize, 0};
    size_t pos = 0;
    while (pos < size) {
        ++parser.line;
        size_t end = pos;
        while (end < size && text[end] != '\n') ++end;
        Token tok[5];
        size_t count = 0;
        bool tooMany = false;
        for (size_t i = pos; i < end;) {
            if (text[i] == '#') break;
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
        pos = end + 1;
        if (count == 0) continue;
        if (tooMany) return parser.Fail("too many fields");
        if (Equals(tok[0], "0")) {
            if (!parser.Header(tok, count, header)) return false;
            continue;
        }
        ScriptEvent ev;
        if (!parser.Event(tok, count, &ev)) return false;
        out->push_back(ev);
    }
    std::stable_sort(out->begin(), out->end(),
                     [](const ScriptEvent& x, const ScriptEvent& y) { return x.pass < y.pass; });
    return true;
}

bool Script_ReadFile(const char* path, std::vector<char>* out) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char block[65536];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(block, 1, sizeof block, f);
        if (out->size() + n > SCRIPT_MAX_BYTES) {
            ok = false;
            break;
        }
        out->insert(out->end(), block, block + n);
        if (n < sizeof block) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    return ok;
}
