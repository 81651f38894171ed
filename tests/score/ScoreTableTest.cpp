/*
 * Checks the high-score table from file to board and back: reading lines, limiting scores,
 * inserting a row, and saving when the disk fails or another game uses the same file. A new row
 * starts with DrawScore, which sets the score that InsertScore then places; EnterName fills in the
 * name, and Save merges the unsaved rows into what the file holds by then. Most checks compare the
 * five rows or the exact bytes of the file, so a change of layout or line ends shows up as well.
 */
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ScoreTestSupport.h"
#include "platform/FileLock.h"
#include "platform/InputDevice.h"

namespace {

struct Row {
    std::string name;
    int32_t score;
};

// Copies name and score of the rows in table order, so that a whole table can be compared in one
// check. The score text is left out and is tested on its own.
std::vector<Row> Rows(const CScoreBoard& board) {
    std::vector<Row> rows;
    for (int i = 0; i < HISCORE_COUNT; ++i) rows.push_back({board.GetEntry(i).strName, board.GetEntry(i).nScore});
    return rows;
}

// Comparing vectors of rows needs this operator, and it must stay in the namespace of Row for the
// test library to find it. The output operator below makes a failed check print readable rows.
bool operator==(const Row& a, const Row& b) { return a.name == b.name && a.score == b.score; }
std::ostream& operator<<(std::ostream& os, const Row& r) { return os << "{" << r.name << "," << r.score << "}"; }

TEST(ScoreText, DigitsRightAlignedOverSevenZeros) {
    // The last case is 2 to the power of 40. Its low 32 bits are all zero, so a score cut to 32
    // bits would come out as 0000000 instead of the cap.
    struct Case {
        int64_t score;
        const char* text;
    } cases[] = {
        {0, "0000000"},       {7, "0000007"},        {12345, "0012345"},          {9999999, "9999999"},
        {10000000, "9999999"}, {-1, "0000000"},      {-2147483648LL, "0000000"},  {1LL << 40, "9999999"},
    };
    for (const Case& c : cases) {
        std::string text = "0000000";
        CScoreBoard::FormatScore(c.score, text);
        EXPECT_EQ(text, c.text) << c.score;
    }
    // A smaller number over the text of a bigger one shows no stale digits.
    std::string text = "0012345";
    // Writing just the digit 5 at the right end would leave 0012345 unchanged, so the places
    // before it have to be set back to zero too.
    CScoreBoard::FormatScore(5, text);
    EXPECT_EQ(text, "0000005");
}

// The name is what stands before the TAB and the score is the number after it. Reading stops at
// the first character that is no digit, so 12abc gives 12 and a carriage return does no harm. A
// line without a TAB has no name, and NOTAB 42 does not begin with a number, so it gives 0. -3 is
// raised to 0, and the sixth line has no row to go to.
TEST_F(ScoreBoardTest, ReadsEachLineOfTheFile) {
    LoadFromText("BOB\t7\n\t500\r\nNOTAB 42\n  \t -3\nEVE\t12abc\nSIXTH\t99999\n");
    struct Case {
        const char* name;
        int32_t score;
        const char* text;
    } expected[] = {
        {"BOB", 7, "0000007"}, {"", 500, "0000500"}, {"", 0, "0000000"}, {"  ", 0, "0000000"}, {"EVE", 12, "0000012"},
    };
    for (int i = 0; i < HISCORE_COUNT; ++i) {
        EXPECT_EQ(board.GetEntry(i).strName, expected[i].name) << i;
        EXPECT_EQ(board.GetEntry(i).nScore, expected[i].score) << i;
        EXPECT_EQ(board.GetEntry(i).strScore, expected[i].text) << i;
    }
}

TEST_F(ScoreBoardTest, ALineWithoutTabIsReadWholeAsTheScore) {
    LoadFromText("123\n");
    EXPECT_EQ(board.GetEntry(0).strName, "");
    EXPECT_EQ(board.GetEntry(0).nScore, 123);
}

TEST_F(ScoreBoardTest, OutOfRangeScoresAreClampedSoTheTextFits) {
    LoadFromText("BIG\t12345678\nHUGE\t99999999999999999999\nNEG\t-99999999999\nMAX\t9999999\n");
    EXPECT_EQ(board.GetEntry(0).nScore, 9999999);
    // Twenty nines do not fit even 64 bits, so the reading itself has to stop at a limit; a number
    // that wrapped round could land anywhere in the range.
    EXPECT_EQ(board.GetEntry(1).nScore, 9999999);
    EXPECT_EQ(board.GetEntry(2).nScore, 0);
    EXPECT_EQ(board.GetEntry(3).nScore, 9999999);
    for (int i = 0; i < HISCORE_COUNT; ++i) EXPECT_EQ(board.GetEntry(i).strScore.size(), 7u);
    EXPECT_EQ(board.GetEntry(0).strScore, "9999999");
    EXPECT_EQ(board.GetEntry(2).strScore, "0000000");
}

TEST_F(ScoreBoardTest, MissingLinesLeaveEmptyRows) {
    LoadFromText("ANN\t900\nBOB\t800");  // the last line has no line end
    EXPECT_EQ(board.GetEntry(1).strName, "BOB");
    EXPECT_EQ(board.GetEntry(1).nScore, 800);
    for (int i = 2; i < HISCORE_COUNT; ++i) {
        EXPECT_EQ(board.GetEntry(i).strName, "") << i;
        EXPECT_EQ(board.GetEntry(i).nScore, 0) << i;
        EXPECT_EQ(board.GetEntry(i).strScore, "0000000") << i;
    }
    // Loading again replaces the whole table: ANN from the load before must not survive an empty
    // file.
    LoadFromText("");
    EXPECT_EQ(board.GetEntry(0).strName, "");
    EXPECT_EQ(board.GetEntry(0).nScore, 0);
}

// A line keeps 99 characters and the rest is skipped up to the line end. Of the 150 N's, 51 would
// otherwise be left over with the TAB and the 5, and would be taken for the second row in place of
// BOB.
TEST_F(ScoreBoardTest, ALongLineIsCutAndTheNextLineIsTheNextRow) {
    const std::string longName(150, 'N');
    LoadFromText(longName + "\t5\nBOB\t7\n" + std::string(99, 'X') + "\t6\n");
    EXPECT_EQ(board.GetEntry(0).strName, "");  // the TAB lay beyond the 99 characters kept
    EXPECT_EQ(board.GetEntry(0).nScore, 0);
    EXPECT_EQ(board.GetEntry(1).strName, "BOB");
    EXPECT_EQ(board.GetEntry(1).nScore, 7);
    EXPECT_EQ(board.GetEntry(2).nScore, 0);  // 99 X's fill the line: its TAB is cut off
    EXPECT_EQ(board.GetEntry(2).strName, "");
}

// A new score goes above the first row it beats outright. 30000 therefore lands below CY's equal
// score, 10000 only ties with the last row and stays out, and 10001 pushes ED off the table. A
// score of 0 does not get in even among empty rows.
TEST_F(ScoreBoardTest, InsertionRules) {
    struct Case {
        const char* file;
        int score;
        int row;  // -1: not inserted
        std::vector<Row> after;
    } cases[] = {
        {kFiveRows, 30000, 3, {{"ANN", 50000}, {"BOB", 40000}, {"CY", 30000}, {"", 30000}, {"DEE", 20000}}},
        {kFiveRows, 60000, 0, {{"", 60000}, {"ANN", 50000}, {"BOB", 40000}, {"CY", 30000}, {"DEE", 20000}}},
        {kFiveRows, 10001, 4, {{"ANN", 50000}, {"BOB", 40000}, {"CY", 30000}, {"DEE", 20000}, {"", 10001}}},
        {kFiveRows, 10000, -1, {{"ANN", 50000}, {"BOB", 40000}, {"CY", 30000}, {"DEE", 20000}, {"ED", 10000}}},
        {"\t0\n\t0\n\t0\n\t0\n\t0\n", 0, -1, {{"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}},
        {"A\t5\n", 1, 1, {{"A", 5}, {"", 1}, {"", 0}, {"", 0}, {"", 0}}},
    };
    for (const Case& c : cases) {
        LoadFromText(c.file);
        board.ResetScore();
        // InsertScore takes no argument: it places the score last given to DrawScore.
        board.DrawScore(c.score);
        const int inserted = board.InsertScore();
        EXPECT_EQ(inserted, c.row >= 0 ? 1 : 0) << c.score;
        if (c.row >= 0) {
            EXPECT_EQ(board.GetNewEntry(), c.row);
            EXPECT_EQ(board.GetName(), "");
        }
        // The table is compared in the refused cases too, where nothing may have moved.
        EXPECT_EQ(Rows(board), c.after) << c.score;
    }
}

TEST_F(ScoreBoardTest, InsertedRowShowsItsScoreAndNameEntryStartsEmpty) {
    LoadFromText(kFiveRows);
    board.DrawScore(45678);
    ASSERT_EQ(board.InsertScore(), 1);
    EXPECT_EQ(board.GetEntry(1).strScore, "0045678");
    EXPECT_EQ(board.GetEntry(2).strScore, "0040000");  // moved rows keep their own text
    EXPECT_EQ(board.GetName(), "");
}

TEST_F(ScoreBoardTest, SaveWritesTheFileLayoutAndReadsBackTheSame) {
    const std::string path = DiskPath("hiscores.dat");
    const std::string old = "BOB\t700\r\n\t500\r\nCY\t30\r\nDEE\t20\r\nED\t10\r\n";
    WriteBytes(path, old);
    // The file has CR LF line ends while Save writes plain LF, so any rewrite, even of the same
    // rows, would change the bytes.
    board.Load(&timer, &keyboard, &font, &bonusFont, path.c_str());
    // Nothing added: nothing written.
    ASSERT_EQ(board.Save(), 1);
    EXPECT_EQ(ReadBytes(path), old);

    // A new row whose name was never confirmed is written with an empty name.
    board.DrawScore(25);
    // 25 goes into the fourth row, above DEE's 20, and ED drops out.
    ASSERT_EQ(board.InsertScore(), 1);
    ASSERT_EQ(board.Save(), 1);
    EXPECT_EQ(ReadBytes(path), "BOB\t700\n\t500\nCY\t30\n\t25\nDEE\t20\n");
    // Beside it only the lock file every save shares.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        EXPECT_TRUE(entry.path().filename() == "hiscores.dat" || entry.path().filename() == "hiscores.dat.lock")
            << entry.path();

    CScoreBoard again;
    again.Load(&timer, &keyboard, &font, &bonusFont, path.c_str());
    EXPECT_EQ(Rows(again), Rows(board));
}

// The old file may be replaced only once the new table has been written completely. Each failed
// save must return 0, keep the old bytes and clean up after itself.
TEST_F(ScoreBoardTest, AFailedSaveLeavesTheOldFileWhole) {
    const std::string path = DiskPath("hiscores.dat");
    const std::string old = "ANN\t50000\nBOB\t40000\nCY\t30000\nDEE\t20000\nED\t10000\n";
    WriteBytes(path, old);
    board.Load(&timer, &keyboard, &font, &bonusFont, path.c_str());
    board.DrawScore(45000);
    ASSERT_EQ(board.InsertScore(), 1);
    const std::string table = "ANN\t50000\n\t45000\nBOB\t40000\nCY\t30000\nDEE\t20000\n";
    // The table is 46 bytes long: a budget of 45 loses the last line end, and with 46 all the
    // bytes go out and the failure comes afterwards.
    const int64_t whole = static_cast<int64_t>(table.size());
    // Cut in a name, in a number, at a line end, one byte short, and every
    // byte written but the flush failing.
    for (int64_t budget : {int64_t{0}, int64_t{2}, int64_t{4}, int64_t{16}, whole - 1, whole}) {
        File_FailWritesAfter(budget);
        EXPECT_EQ(board.Save(), 0) << budget;
        // Minus one switches the failures off again. The setting is not tied to a file, so leaving
        // it on would spoil later writes.
        File_FailWritesAfter(-1);
        EXPECT_EQ(ReadBytes(path), old) << budget;
        // No temporary file is left beside it (the lock file stays).
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
            EXPECT_TRUE(entry.path().filename() == "hiscores.dat" || entry.path().filename() == "hiscores.dat.lock")
                << budget << " " << entry.path();
    }
    // The new row is still waiting after six failed saves, so trying again once the disk works is
    // enough to store it.
    EXPECT_EQ(board.Save(), 1);
    EXPECT_EQ(ReadBytes(path), table);
}

TEST_F(ScoreBoardTest, SaveIntoAMissingDirectoryFailsWithoutTouchingAnything) {
    const std::string path = DiskPath("hiscores.dat");
    WriteBytes(path, kFiveRows);
    board.Load(&timer, &keyboard, &font, &bonusFont, path.c_str());
    board.DrawScore(60000);
    ASSERT_EQ(board.InsertScore(), 1);
    // The directory goes away after the load. Save has to report the failure and must not create
    // the directory anew.
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    EXPECT_EQ(board.Save(), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path()));
    // A board that was never loaded has been given no path to save to.
    CScoreBoard neverLoaded;
    EXPECT_EQ(neverLoaded.Save(), 0);
}

// The objects passed in are checked before the file is looked for, so a null pointer gives its own
// message. For a missing file the message repeats the path as it was passed, then gives the full
// path with forward slashes and the system's reason.
TEST_F(ScoreBoardTest, LoadFailures) {
    const std::string missing = DiskPath("nothing.dat");
    struct Case {
        CKeyboard* keyboard;
        CBitmapFont* font;
        CBitmapFont* bonus;
        const char* path;
        std::string message;
    } cases[] = {
        {nullptr, &font, &bonusFont, "mem\\x", "Keyboard has not been initialized!"},
        {&keyboard, nullptr, &bonusFont, "mem\\x", "Font has not been initialized!"},
        {&keyboard, &font, nullptr, "mem\\x", "Bonus Font has not been initialized!"},
        // The game's message, then where the file was looked for and why.
        {&keyboard, &font, &bonusFont, missing.c_str(),
         missing + " cannot be found! (" + missing + ": No such file or directory)"},
        {&keyboard, &font, &bonusFont, "data\\no_such_hiscores.dat",
         "data\\no_such_hiscores.dat cannot be found! (" + std::filesystem::current_path().string() +
             "/data/no_such_hiscores.dat: No such file or directory)"},
    };
    for (const Case& c : cases) {
        CScoreBoard b;
        EXPECT_EQ(FatalMessageOf([&] { b.Load(&timer, c.keyboard, c.font, c.bonus, c.path); }), c.message);
    }
}

}  // namespace

namespace {

// Two games on one table: each save takes what the other saved since and
// puts its own new rows into it by the insertion rule.
class SharedTableTest : public ScoreBoardTest {
protected:
    // Inserts `score` on `b` and confirms it under a one-letter name.
    void AddRow(CScoreBoard& b, int score, int letterKey) {
        // Returns void because the ASSERT macros need that. The score has to be drawn before
        // InsertScore can place it. The frame without keys between the letter and Return lets the
        // letter go, and the one at the end leaves nothing held down for the next row, as all
        // boards share one keyboard.
        b.DrawScore(score);
        ASSERT_EQ(b.InsertScore(), 1) << score;
        KeyFrame({letterKey});
        b.EnterName();
        KeyFrame({});
        b.EnterName();
        KeyFrame({SC_RETURN});
        ASSERT_EQ(b.EnterName(), 1);
        KeyFrame({});
    }
};

TEST_F(SharedTableTest, EachSaveMergesTheOtherGamesRowsByTheInsertionRule) {
    const std::string base = "ANN\t50000\nBOB\t40000\nCY\t30000\nDEE\t20000\nED\t10000\n";
    // Within this test Row means this pair of score and key and hides the outer Row of name and
    // score, which Rows() still returns.
    struct Row {
        int score;
        int key;
    };
    // A row can be good enough when it is inserted and still be lost in the merge: 12000 beats
    // ED's 10000 on this game's board, but the other game's four rows have made ANN's 50000 the
    // last one by then. Save still returns 1, since losing a place is no failure.
    struct Case {
        const char* name;
        std::vector<Row> theirs;  // saved by the other game first
        std::vector<Row> mine;    // then saved by this one
        const char* file;
    } cases[] = {
        {"an idle game keeps the other's row", {{45000, SC_B}}, {},
         "ANN\t50000\nB\t45000\nBOB\t40000\nCY\t30000\nDEE\t20000\n"},
        {"both rows, in score order", {{45000, SC_B}}, {{35000, SC_M}},
         "ANN\t50000\nB\t45000\nBOB\t40000\nM\t35000\nCY\t30000\n"},
        {"mine above theirs", {{15000, SC_B}}, {{60000, SC_M}},
         "M\t60000\nANN\t50000\nBOB\t40000\nCY\t30000\nDEE\t20000\n"},
        {"an equal score goes below the row already saved", {{35000, SC_B}}, {{35000, SC_M}},
         "ANN\t50000\nBOB\t40000\nB\t35000\nM\t35000\nCY\t30000\n"},
        {"mine pushed out by theirs", {{70000, SC_B}, {65000, SC_C}, {60000, SC_D}, {55000, SC_E}}, {{12000, SC_M}},
         "B\t70000\nC\t65000\nD\t60000\nE\t55000\nANN\t50000\n"},
        {"two of mine, one of theirs between", {{45000, SC_B}}, {{48000, SC_M}, {42000, SC_N}},
         "ANN\t50000\nM\t48000\nB\t45000\nN\t42000\nBOB\t40000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = DiskPath("hiscores.dat");
        WriteBytes(path, base);
        // Both boards load the same table before either one saves, so this game can learn of the
        // other's rows only through its own save.
        CScoreBoard mine, theirs;
        mine.Load(&timer, &keyboard, &font, &bonusFont, path.c_str());
        theirs.Load(&timer, &keyboard, &font, &bonusFont, path.c_str());
        for (const Row& r : c.theirs) AddRow(theirs, r.score, r.key);
        ASSERT_EQ(theirs.Save(), 1);
        for (const Row& r : c.mine) AddRow(mine, r.score, r.key);
        ASSERT_EQ(mine.Save(), 1) << mine.GetSaveError();
        EXPECT_EQ(ReadBytes(path), c.file);
        // The board shows the merged table, and a fresh start reads the same.
        CScoreBoard next;
        next.Load(&timer, &keyboard, &font, &bonusFont, path.c_str());
        // With no rows of its own, this board has nothing to save and is not expected to show the
        // other's row; the file alone is checked.
        if (!c.mine.empty()) {
            EXPECT_EQ(Rows(mine), Rows(next));
        }
        // Saved once: the next save has nothing to add and writes nothing,
        // even over a table someone else changed since.
        WriteBytes(path, base);
        // If the row still counted as unsaved, it would be merged into the base table a second
        // time and the bytes would differ.
        ASSERT_EQ(mine.Save(), 1);
        EXPECT_EQ(ReadBytes(path), base);
        mine.Release();
        theirs.Release();
        next.Release();
    }
}

}  // namespace

namespace {

// Refresh takes in the changed file and puts this game's unsaved rows back by the same insertion
// rule. Here B and M both find a place, and DEE and ED fall off the end.
TEST_F(SharedTableTest, RefreshShowsWhatAnotherGameSavedAndKeepsThisGamesRows) {
    const std::string path = DiskPath("hiscores.dat");
    WriteBytes(path, "ANN\t50000\nBOB\t40000\nCY\t30000\nDEE\t20000\nED\t10000\n");
    CScoreBoard mine, theirs;
    mine.Load(&timer, &keyboard, &font, &bonusFont, path.c_str());
    theirs.Load(&timer, &keyboard, &font, &bonusFont, path.c_str());
    mine.Refresh();  // nothing changed: nothing read
    AddRow(mine, 35000, SC_M);  // not saved yet
    AddRow(theirs, 45000, SC_B);
    ASSERT_EQ(theirs.Save(), 1);
    mine.Refresh();
    const std::vector<Row> want = {{"ANN", 50000}, {"B", 45000}, {"BOB", 40000}, {"M", 35000}, {"CY", 30000}};
    EXPECT_EQ(Rows(mine), want);
    EXPECT_TRUE(mine.HasUnsaved()) << "its own row is still to be saved";
    // Refresh must not mark M as saved, or this save would have nothing to write and the file
    // would lack the row.
    ASSERT_EQ(mine.Save(), 1);
    EXPECT_EQ(ReadBytes(path), "ANN\t50000\nB\t45000\nBOB\t40000\nM\t35000\nCY\t30000\n");
    mine.Release();
    theirs.Release();
}

}  // namespace

namespace {

// The lock beside the table: a save waits while another game saves, then
// reads what that game wrote and merges into it.
TEST_F(SharedTableTest, ASaveWaitsForTheLockAndMergesWhatTheHolderWrote) {
    const std::string path = DiskPath("hiscores.dat");
    const std::string base = "ANN\t50000\nBOB\t40000\nCY\t30000\nDEE\t20000\nED\t10000\n";
    WriteBytes(path, base);
    CScoreBoard mine;
    mine.Load(&timer, &keyboard, &font, &bonusFont, path.c_str());
    AddRow(mine, 35000, SC_M);
    PFileLock other;
    // The test itself plays the other game, and it has to hold the lock before the saving thread
    // starts.
    ASSERT_TRUE(other.Acquire(path.c_str(), 0, nullptr));
    // Save returns 0 or 1, so -1 means that it has not come back yet. The value is atomic because
    // one thread writes it while the other reads it.
    std::atomic<int> saved{-1};
    std::thread save([&] { saved = mine.Save(); });
    // Gives a save that ignored the lock ample time to finish and be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // An ASSERT would leave the test here with the thread still running, and destroying a thread
    // that was not joined ends the program. EXPECT goes on to the join.
    EXPECT_EQ(saved.load(), -1) << "saved while another game held the lock";
    EXPECT_EQ(ReadBytes(path), base);
    // Puts ZED on top and cuts ED's line off the end. This has to be on disk before the lock is
    // released, as the waiting save reads the file straight after.
    WriteBytes(path, "ZED\t90000\n" + base.substr(0, base.rfind("ED\t")));  // the holder's save
    other.Release();
    save.join();
    EXPECT_EQ(saved.load(), 1);
    // ZED appears only if the file was read after the wait; a merge into the table loaded at the
    // start would lack that row. M's 35000 then goes in above CY, and DEE drops out.
    EXPECT_EQ(ReadBytes(path), "ZED\t90000\nANN\t50000\nBOB\t40000\nM\t35000\nCY\t30000\n");
    mine.Release();
}

}  // namespace
