// The headless script reader: events, comments and errors that name the line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/InputDevice.h"
#include "driver/Script.h"

namespace {
// Runs short script texts through Script_Parse and checks what comes out: the events, the fields
// of the header, or the message that refuses a line. Parse gathers the result, the events and the
// message into one value, while a test that looks at the header passes its own ScriptHeader and
// reads it afterwards. The later tests also go the other way: they write header lines with
// Script_TableLine and Script_KeysLines, as a recording does, and parse them back. The helpers
// keep nothing between calls, so the tests can run in any order; within a test, a ScriptHeader
// used for several parses shows that each parse clears what the one before it left.
struct Parsed {
    bool ok;
    std::vector<ScriptEvent> events;
    std::string error;
};

// The text goes in with its length, not as a C string, so a NUL inside it reaches the parser. With
// no header given, the lines of pass 0 are still checked: the tests of bad headers call it that
// way and expect the refusal.
Parsed Parse(const std::string& text, ScriptHeader* header = nullptr) {
    Parsed p;
    char error[256];
    p.ok = Script_Parse(text.data(), text.size(), &p.events, error, sizeof error, header);
    // Copied after a success too, so Script_Parse must leave a terminated string in the buffer
    // whatever it returns.
    p.error = error;
    return p;
}
}  // namespace

TEST(Script, ReadsEveryKindOfEvent) {
    // The lines differ on purpose in their blanks: a tab, several spaces, an indent, a CR before
    // the line feed and a comment after the last field must all read like single spaces.
    const Parsed p = Parse(
        "# a whole game in a few lines\n"
        "1 down RETURN\n"
        "2\tup   RETURN\r\n"
        "  3 move -12 40   # towards the button\n"
        "4 press 0\n"
        "4 release 1\n"
        "5 shot title-01_a.b\n"
        "\n"
        "6 close\n"
        "7 focus out\n"
        "8 focus in\n");
    ASSERT_TRUE(p.ok) << p.error;
    // Eleven lines give nine events: the comment and the blank line give none.
    ASSERT_EQ(p.events.size(), 9u);
    const ScriptEvent* e = p.events.data();
    EXPECT_EQ(e[0].pass, 1);
    EXPECT_EQ(e[0].op, SCRIPT_DOWN);
    EXPECT_EQ(e[0].a, SC_RETURN);
    EXPECT_EQ(e[0].line, 2);
    EXPECT_EQ(e[1].op, SCRIPT_UP);
    EXPECT_EQ(e[1].a, SC_RETURN);
    EXPECT_EQ(e[2].op, SCRIPT_MOVE);
    EXPECT_EQ(e[2].a, -12);
    EXPECT_EQ(e[2].b, 40);
    EXPECT_EQ(e[3].op, SCRIPT_PRESS);
    EXPECT_EQ(e[3].a, 0);
    EXPECT_EQ(e[4].op, SCRIPT_RELEASE);
    EXPECT_EQ(e[4].a, 1);
    EXPECT_EQ(e[5].op, SCRIPT_SHOT);
    EXPECT_STREQ(e[5].name, "title-01_a.b");
    EXPECT_EQ(e[6].op, SCRIPT_CLOSE);
    EXPECT_EQ(e[6].pass, 6);
    EXPECT_EQ(e[6].line, 9);
    EXPECT_EQ(e[7].op, SCRIPT_FOCUS);
    // The word after focus becomes a number: out is 0, in is 1.
    EXPECT_EQ(e[7].a, 0);
    EXPECT_EQ(e[8].op, SCRIPT_FOCUS);
    EXPECT_EQ(e[8].a, 1);
}

TEST(Script, EventsAreOrderedByPassKeepingFileOrderWithinAPass) {
    const Parsed p = Parse("7 down A\n3 down B\n7 up A\n3 up B\n1 down C\n");
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(p.events.size(), 5u);
    const int wantLines[] = {5, 2, 4, 1, 3};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(p.events[i].line, wantLines[i]) << i;
}

TEST(Script, CommentsAndBlankLinesAloneGiveNoEvents) {
    // The last text has no line feed at its end, and what follows its '#' would be a good event if
    // the comment were not skipped.
    for (const char* text : {"", "\n\n", "# nothing\n   # still nothing\n\t\r\n", "#1 down A"}) {
        const Parsed p = Parse(text);
        EXPECT_TRUE(p.ok) << p.error;
        EXPECT_TRUE(p.events.empty()) << text;
    }
}

TEST(Script, MalformedLinesAreRefusedWithTheirLineNumber) {
    const struct {
        const char* text;
        const char* error;  // expected start of the message
    } cases[] = {
        {"0 down A\n", "line 1: pass 0 holds only the header"},
        {"00 down A\n", "line 1: '00' is not a pass number"},
        {"-3 down A\n", "line 1: '-3' is not a pass number"},
        {"+3 down A\n", "line 1: '+3' is not a pass number"},
        {"x down A\n", "line 1: 'x' is not a pass number"},
        {"99999999999 down A\n", "line 1: '99999999999' is not a pass number"},
        {"1000000001 close\n", "line 1: '1000000001' is not a pass number"},
        {"# ok\n5\n", "line 2: an event is missing"},
        {"1 down A\n\n2 jump\n", "line 3: unknown event 'jump'"},
        {"1 down KEY_A\n", "line 1: unknown key 'KEY_A'"},
        {"1 down return\n", "line 1: unknown key 'return'"},
        {"1 up\n", "line 1: 'up' takes 1 argument, not 0"},
        {"1 down A B\n", "line 1: 'down' takes 1 argument, not 2"},
        {"1 move 3\n", "line 1: 'move' takes 2 arguments, not 1"},
        {"1 move 3 y\n", "line 1: move takes two whole numbers"},
        {"1 move 1000001 0\n", "line 1: move takes two whole numbers"},
        {"1 close now\n", "line 1: 'close' takes 0 arguments, not 1"},
        {"1 focus away\n", "line 1: focus is 'out' or 'in', not 'away'"},
        {"1 focus\n", "line 1: 'focus' takes 1 argument, not 0"},
        {"1 press 4\n", "line 1: '4' is not a mouse button"},
        {"1 release -1\n", "line 1: '-1' is not a mouse button"},
        {"1 down A 1 2 3 4\n", "line 1: too many fields"},
        {"1 shot ../up\n", "line 1: shot name '../up' must be a plain file name"},
        {"1 shot a/b\n", "line 1: shot name 'a/b' must be a plain file name"},
        {"1 shot ..\n", "line 1: shot name '..' must be a plain file name"},
        {"1 shot a..b\n", "line 1: shot name 'a..b' must be a plain file name"},
        {"1 shot caf\xc3\xa9\n", "line 1: shot name 'caf?\?' must be a plain file name"},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        // rfind from position 0 can match only at the start, so this asks whether the message
        // begins with the expected text; what follows it is free.
        EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << c.text << " gave: " << p.error;
    }
}

TEST(Script, NulBytesAndHugeTokensDoNotSlipThrough) {
    // The length is needed: without it the string would end at the NUL. Eight bytes come before
    // it, then the NUL, the B and the line feed make 11.
    const std::string nul("1 down A\0B\n", 11);
    Parsed p = Parse(nul);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error.rfind("line 1: a NUL byte", 0), 0u) << p.error;

    p = Parse("1 down " + std::string(5000, 'A') + "\n");
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error.rfind("line 1: unknown key 'AAAA", 0), 0u);
    // Parse's buffer holds 256 bytes, so a message under 120 shows that the quoted token itself
    // was shortened, not merely cut off by the end of the buffer.
    EXPECT_LT(p.error.size(), 120u) << "long tokens are quoted cut short";

    // Both sides of the limit: one byte more is refused rather than cut, and exactly
    // SCRIPT_MAX_NAME bytes must come back whole, with room left for the terminator.
    p = Parse("1 shot " + std::string(SCRIPT_MAX_NAME + 1, 'a') + "\n");
    EXPECT_FALSE(p.ok) << "a name too long for the event";
    p = Parse("1 shot " + std::string(SCRIPT_MAX_NAME, 'a') + "\n");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(std::string(p.events[0].name), std::string(SCRIPT_MAX_NAME, 'a'));
}

TEST(Script, PlainFileNames) {
    for (const char* ok : {"a", "frame-0001", "x_y.z", ".hidden", "v1.2"})
        EXPECT_TRUE(Script_IsPlainFileName(ok, std::strlen(ok))) << ok;
    // Two dots in a row are refused wherever they stand, at the start, the end or alone, while
    // single dots pass, even a leading one; a lone "." is refused too.
    for (const char* bad : {"", ".", "..", "...", "a/b", "a\\b", "a b", "..x", "x..", "a:b"})
        EXPECT_FALSE(Script_IsPlainFileName(bad, std::strlen(bad))) << bad;
}

TEST(Script, TheHeaderOfARecordingGivesTheSeedAndChecksTheVersion) {
    // One header serves all three parses below, so a flag left set by an earlier text would fail
    // the later checks.
    ScriptHeader h;
    const std::string version = SCRIPT_GAME_VERSION;
    Parsed p = Parse("# recorded\n0 version " + version + "\n0 seed 4294967295\n1 down RETURN\n", &h);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(h.hasVersion);
    ASSERT_TRUE(h.hasSeed);
    // The largest 32-bit value; one more is refused in ABadHeaderIsRefusedWithItsLine.
    EXPECT_EQ(h.seed, 4294967295u);
    ASSERT_EQ(p.events.size(), 1u) << "the header is no event";
    EXPECT_EQ(p.events[0].line, 4);

    p = Parse("0 seed 0\n", &h);
    ASSERT_TRUE(p.ok) << p.error;
    // 0 is a seed like any other, so only hasSeed tells a given seed from a missing one.
    EXPECT_TRUE(h.hasSeed);
    EXPECT_EQ(h.seed, 0u);
    EXPECT_FALSE(h.hasVersion) << "a hand-written script needs no version";

    p = Parse("1 down A\n", &h);
    ASSERT_TRUE(p.ok);
    EXPECT_FALSE(h.hasSeed) << "no seed: the tick count seeds the game";
}

// Versions are read as dotted numbers: a recording that says "1.0" was made
// by the same game as "1.0.0".
TEST(Script, ARecordingsVersionCountsAMissingPartAsNought) {
    const std::string version = SCRIPT_GAME_VERSION;
    // Trailing ".0" parts are taken off one at a time: 1.0.0 would become 1.0 and then 1. The four
    // spellings tried would then be 1.0.0, 1, 1.0 and 1.0.0.0.
    std::string shortest = version;
    while (shortest.size() > 2 && shortest.compare(shortest.size() - 2, 2, ".0") == 0) shortest.resize(shortest.size() - 2);
    for (const std::string& same : {version, shortest, shortest + ".0", version + ".0"}) {
        // A new header for each spelling, so hasVersion cannot be left over from the one before.
        ScriptHeader h;
        const Parsed p = Parse("0 version " + same + "\n", &h);
        EXPECT_TRUE(p.ok && h.hasVersion) << same << ": " << p.error;
    }
}

TEST(Script, ABadHeaderIsRefusedWithItsLine) {
    const std::string version = SCRIPT_GAME_VERSION;
    // The texts are built from the game's version while the test runs, hence std::string. An added
    // ".1" makes another version where an added ".0" does not, and empty parts, a fifth part or a
    // number too large are refused as a different version.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"0 version 0.9\n", "line 1: recorded by version 0.9 of the game; this is version " + version},
        {"0 version " + version + "x\n", "line 1: recorded by version " + version + "x"},
        {"0 version " + version + ".1\n", "line 1: recorded by version " + version + ".1"},
        {"0 version " + version + ".\n", "line 1: recorded by version " + version + "."},
        {"0 version ." + version + "\n", "line 1: recorded by version ." + version},
        {"0 version 1..0\n", "line 1: recorded by version 1..0"},
        {"0 version 1.0.0.0.0\n", "line 1: recorded by version 1.0.0.0.0"},
        {"0 version 1000000000000.0\n", "line 1: recorded by version 1000000000000.0"},
        {"0 seed 4294967296\n", "line 1: seed '4294967296' is not a whole number from 0 to 4294967295"},
        {"0 seed 99999999999999999999\n", "line 1: seed '99999999999999999999' is not"},
        {"0 seed -1\n", "line 1: seed '-1' is not"},
        {"0 seed +1\n", "line 1: seed '+1' is not"},
        {"0 seed 12ab\n", "line 1: seed '12ab' is not"},
        {"0 seed\n", "line 1: 'seed' takes 1 argument, not 0"},
        {"0 seed 1 2\n", "line 1: 'seed' takes 1 argument, not 2"},
        {"0 version\n", "line 1: 'version' takes 1 argument, not 0"},
        {"0 seed 1\n0 seed 1\n", "line 2: a second seed"},
        {"0 version " + version + "\n0 version " + version + "\n", "line 2: a second version"},
        {"0 close\n", "line 1: pass 0 holds only the header"},
        {"0\n", "line 1: an event is missing"},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << c.text << " gave: " << p.error;
    }
}

namespace {
// The five rows of a table header, row r with score 100 * r and name "R<r>".
std::string Table(const std::string& firstRow = "0 hiscore 1 100 \"R1\"\n") {
    std::string text = firstRow;
    for (int r = 2; r <= 5; ++r) text += "0 hiscore " + std::to_string(r) + " " + std::to_string(100 * r) + " \"R" +
                                         std::to_string(r) + "\"\n";
    return text;
}
}  // namespace

TEST(Script, TheHeaderCarriesTheHighScoreTableNamesAndAll) {
    ScriptHeader h;
    // Any order; blanks, '#' and escapes inside the quotes are the name's.
    const Parsed p = Parse("0 version " + std::string(SCRIPT_GAME_VERSION) +
                               "\n"
                               "0 hiscore 3 0 \"\"\n"
                               "0\thiscore  1 9999999 \"BOT 7 \"   # the best\r\n"
                               "0 hiscore 2 00025 \" # \\\"Q\\\" \\\\ \\x41\\xe9\\x7F\"\n"
                               "0 hiscore 5 5 \"caf\xc3\xa9\"\n"
                               "0 hiscore 4 12 \"\\x0d\"\n"
                               "1 down RETURN\n",
                           &h);
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_TRUE(h.hasTable);
    // In row order, though the text gives 3, 1, 2, 5, 4: row r lands at index r - 1. In row 2 the
    // score 00025 reads as 25 and \x41 as the letter A; row 4's \x0d becomes a real carriage
    // return.
    const ScriptTableRow want[] = {{"BOT 7 ", 9999999}, {" # \"Q\" \\ A\xe9\x7f", 25}, {"", 0}, {"\r", 12},
                                   {"caf\xc3\xa9", 5}};
    for (int r = 0; r < SCRIPT_TABLE_ROWS; ++r) {
        EXPECT_EQ(h.table[r].name, want[r].name) << "row " << r + 1;
        EXPECT_EQ(h.table[r].score, want[r].score) << "row " << r + 1;
    }
    ASSERT_EQ(p.events.size(), 1u);
    // One line for each row, a tab between name and score. Row 3, with no name and a score of 0,
    // is therefore a lone tab.
    EXPECT_EQ(Script_TableFile(h), "BOT 7 \t9999999\n # \"Q\" \\ A\xe9\x7f\t25\n\t\n\r\t12\ncaf\xc3\xa9\t5\n")
        << "the game's table file; a score of 0 is written as nothing";

    EXPECT_TRUE(Parse("1 down A\n", &h).ok);
    EXPECT_FALSE(h.hasTable) << "no table lines: the replay uses the machine's table";
}

TEST(Script, ATableLineParsesBackToItsRowForEveryByte) {
    std::string name;
    // NUL, tab and line feed stay out, since a name holding one is refused even when it is
    // escaped. That leaves 253 bytes: three names of 80 and one of 13.
    for (int c = 1; c < 256; ++c)
        if (c != '\t' && c != '\n') name += static_cast<char>(c);
    // Cut into names short enough for a table line.
    for (size_t at = 0; at < name.size(); at += 80) {
        const std::string part = name.substr(at, 80);
        ScriptHeader h;
        // The written line takes the place of Table()'s first row; the other four must follow,
        // because a table with a row missing is refused.
        const Parsed p = Parse(Script_TableLine(1, part, 4321) + Table().substr(Table().find('\n') + 1), &h);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(h.table[0].name, part);
        EXPECT_EQ(h.table[0].score, 4321);
    }
    // The writer puts a backslash before a quote or a backslash, and writes a tab as \x09.
    EXPECT_EQ(Script_TableLine(2, "A \"B\"\\\t", 7), "0 hiscore 2 7 \"A \\\"B\\\"\\\\\\x09\"\n");
}

TEST(Script, ABadTableLineIsRefusedWithItsLine) {
    // With its tab and a score of one digit this name makes 100 bytes, one too many for a line of
    // the table; with a score of 0, written as nothing, it makes 99 and fits, as the end of this
    // test shows.
    const std::string longName(98, 'N');
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {Table("0 hiscore\n"), "line 1: hiscore takes a row (1 to 5), a score and a quoted name"},
        {Table("0 hiscore 1 100\n"), "line 1: hiscore takes a row"},
        {Table("0 hiscore 1 \"R1\"\n"), "line 1: hiscore takes a row"},
        {Table("0 hiscore 1 100 # \"R1\"\n"), "line 1: hiscore takes a row"},
        {Table("0 hiscore 0 100 \"R1\"\n"), "line 1: high-score row '0' is not 1 to 5"},
        {Table("0 hiscore 6 100 \"R1\"\n"), "line 1: high-score row '6' is not 1 to 5"},
        {Table("0 hiscore 01 100 \"R1\"\n"), "line 1: high-score row '01' is not 1 to 5"},
        {Table("0 hiscore 1 10000000 \"R1\"\n"), "line 1: high score '10000000' is not a whole number from 0 to 9999999"},
        {Table("0 hiscore 1 -5 \"R1\"\n"), "line 1: high score '-5' is not"},
        {Table("0 hiscore 1 +5 \"R1\"\n"), "line 1: high score '+5' is not"},
        {Table("0 hiscore 1 5x \"R1\"\n"), "line 1: high score '5x' is not"},
        {Table("0 hiscore 1 100 R1\n"), "line 1: the name of high-score row 1 is not in double quotes"},
        {Table("0 hiscore 1 100 \"R1\n"), "line 1: the name of high-score row 1 has no closing quote"},
        {Table("0 hiscore 1 100 \"R1\\\"\n"), "line 1: the name of high-score row 1 has no closing quote"},
        {Table("0 hiscore 1 100 \"R\\q\"\n"), "line 1: the name of high-score row 1: unknown escape"},
        {Table("0 hiscore 1 100 \"R\\x4\"\n"), "line 1: the name of high-score row 1: \\x takes two hex digits"},
        {Table("0 hiscore 1 100 \"R\\xZZ\"\n"), "line 1: the name of high-score row 1: \\x takes two hex digits"},
        {Table("0 hiscore 1 100 \"R\\x09\"\n"), "line 1: the name of high-score row 1 holds a NUL, a tab or a line feed"},
        {Table("0 hiscore 1 100 \"R\\x0a\"\n"), "line 1: the name of high-score row 1 holds a NUL"},
        {Table("0 hiscore 1 100 \"R\\x00\"\n"), "line 1: the name of high-score row 1 holds a NUL"},
        {Table("0 hiscore 1 100 \"R\t1\"\n"), "line 1: the name of high-score row 1 holds a control character"},
        {Table("0 hiscore 1 100 \"R1\" 7\n"), "line 1: text after the name of high-score row 1"},
        {Table("0 hiscore 1 100 \"R1\"\"\"\n"), "line 1: text after the name"},
        {Table("0 hiscore 1 1 \"" + longName + "\"\n"), "line 1: high-score row 1 does not fit a line of the table"},
        {Table("0 hiscore 1 1 \"" + std::string(5000, 'N') + "\"\n"), "line 1: high-score row 1 does not fit"},
        {Table() + "0 hiscore 3 100 \"R3\"\n", "line 6: a second high-score row 3"},
        {"0 seed 1\n0 hiscore 2 100 \"R2\"\n0 hiscore 1 100 \"R1\"\n", "line 2: the high-score table has no row 3"},
        {Table().substr(0, Table().rfind("0 hiscore 5")), "line 1: the high-score table has no row 5"},
        {"3 hiscore 1 100 \"R1\"\n", "line 1: unknown event 'hiscore'"},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        // Only the first 200 bytes of the text are shown, as one case holds a name of 5000.
        EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << c.text.substr(0, 200) << " gave: " << p.error;
    }
    // The longest name that fits: 98 bytes, a tab, and a score of 0 written as nothing.
    ScriptHeader h;
    const Parsed p = Parse(Table("0 hiscore 1 0 \"" + longName + "\"\n"), &h);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(h.table[0].name, longName);
}

TEST(Script, TheHeaderCarriesThePlayersKeysAndRefusesBadOnes) {
    // What the recorder writes reads back as the same table; the defaults
    // need no line at all.
    EXPECT_EQ(Script_KeysLines(Bind_Defaults()), "");
    PBindings keys = Bind_Defaults();
    // The two actions swap keys, so no key serves two actions and neither is left without one.
    ASSERT_TRUE(Bind_AssignKey(keys, BIND_LEFT, 0, SC_UP));  // Up takes LEFT
    ASSERT_TRUE(Bind_AssignKey(keys, BIND_BACK, 1, SC_BACK));
    const std::string lines = Script_KeysLines(keys);
    // Only actions that differ from the defaults are written. The swap changed both left and up
    // and so gives two lines; back keeps ESCAPE in its first place and gains BACK in the second.
    EXPECT_EQ(lines, "0 keys left UP NONE\n0 keys up LEFT NONE\n0 keys back ESCAPE BACK\n");
    ScriptHeader header;
    ASSERT_TRUE(Parse(lines + "1 down UP\n", &header).ok);
    EXPECT_TRUE(header.hasKeys);
    // Equal as a whole, so the actions without a line must have been filled in from the defaults.
    EXPECT_EQ(header.keys, keys);

    // The rules on shared keys apply to the defaults with the lines laid over them: giving left UP
    // alone is refused because up still holds it. F12 is a key a script can press, yet it is
    // refused here as a key for an action.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"0 keys jump A NONE\n", "line 1: 'jump' is not an action"},
        {"0 keys left A\n", "line 1: keys takes an action and two keys"},
        {"0 keys left A NONE\n0 keys left B NONE\n", "line 2: a second keys line for left"},
        {"0 keys left F12 NONE\n", "line 1: the keys of left are not two key names"},
        {"0 keys left LEFTY NONE\n", "line 1: the keys of left are not two key names"},
        {"0 keys left UP NONE\n", "line 1: the keys lines give one key to two actions"},
        {"0 keys pause NONE NONE\n", "line 1: the keys lines give one key to two actions, or an action none"},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << c.text << " gave: " << p.error;
    }
}
