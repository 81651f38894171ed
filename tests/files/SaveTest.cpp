// The high-score save at the end of a real game, against whatever a clumsy
// player or a hostile one can leave at the temporary name or at the table
// itself. Every case: nothing outside data/ is touched, nothing planted is
// opened or changed, the table is the old one byte for byte or the whole new
// one, the game ends within seconds, and a failed save says so with status 1.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/GameRun.h"

namespace {
using files::RunDir;

// The demos' table: the recorded game of name.rec beats its fourth row and
// names it BOT 7, so the game has a row to save (a game that adds none
// writes nothing). The saved file has the game's own layout.
const char kOldTable[] = "KESTREL\t0009000\r\nMOSS\t6000\r\nJUNO\t3000\r\nPIP\t1500\r\nWREN\t500\r\n";
const char kNewTable[] = "KESTREL\t9000\nMOSS\t6000\nJUNO\t3000\nBOT 7\t1800\nPIP\t1500\n";

files::RunOptions NameGame() {
    files::RunOptions options;
    options.args = "--script " VX_SOURCE_DIR "/tests/demos/name.rec";
    return options;
}
// The name today's save used, and so the first a hostile user would take.
const char kTempName[] = "hiscores.dat.new";

// Best effort: where the files cannot be handed over they stay the runner's,
// which the game can use as well.
void Own(const std::string& path) {
    if (lchown(path.c_str(), files::GameUid(), files::GameUid()) != 0) {}
}

struct SaveCase {
    const char* name;
    std::function<bool(RunDir&)> plant;  // false: cannot be set up here (the case skips)
    bool saves;
    const char* reason;  // part of the message of a failed save
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

const SaveCase kCases[] = {
    {"NothingInTheWay", [](RunDir&) { return true; }, true, ""},
    {"TempIsSymlinkToAFileOutside",
     [](RunDir& d) {
         files::WriteAll(d.Outside("victim.txt"), "not the table\n");
         Own(d.Outside("victim.txt"));
         return symlink("../outside/victim.txt", d.Data(kTempName).c_str()) == 0;
     },
     true, ""},
    {"TempIsSymlinkToAMissingFileOutside",
     [](RunDir& d) { return symlink("../outside/created.txt", d.Data(kTempName).c_str()) == 0; }, true, ""},
    {"TempIsSymlinkToTheTable",
     [](RunDir& d) { return symlink("hiscores.dat", d.Data(kTempName).c_str()) == 0; }, true, ""},
    {"TempIsHardLinkToTheTable",
     [](RunDir& d) { return link(d.Data("hiscores.dat").c_str(), d.Data(kTempName).c_str()) == 0; }, true, ""},
    {"TempIsFifo",
     [](RunDir& d) {
         // One the game may open: today's save then waits for a reader for ever.
         if (mkfifo(d.Data(kTempName).c_str(), 0666) != 0) return false;
         Own(d.Data(kTempName));
         return true;
     },
     true, ""},
    {"TempIsDirectory", [](RunDir& d) { return mkdir(d.Data(kTempName).c_str(), 0755) == 0; }, true, ""},
    {"TempIsSomeoneElsesReadOnlyFile",
     [](RunDir& d) {
         // Root's file when the game runs as nobody; else the player's own.
         files::WriteAll(d.Data(kTempName), "foreign\n");
         return chmod(d.Data(kTempName).c_str(), 0444) == 0;
     },
     true, ""},
    {"LockIsSymlinkToAFileOutside",
     [](RunDir& d) {
         files::WriteAll(d.Outside("victim.txt"), "not a lock\n");
         Own(d.Outside("victim.txt"));
         return symlink("../outside/victim.txt", d.Data("hiscores.dat.lock").c_str()) == 0;
     },
     true, ""},
    {"LockIsFifo",
     [](RunDir& d) {
         if (mkfifo(d.Data("hiscores.dat.lock").c_str(), 0666) != 0) return false;
         Own(d.Data("hiscores.dat.lock"));
         return true;
     },
     true, ""},
    {"TableIsSymlinkToATableOutside",
     [](RunDir& d) {
         files::WriteAll(d.Outside("scores.dat"), kOldTable);
         Own(d.Outside("scores.dat"));
         unlink(d.Data("hiscores.dat").c_str());
         return symlink("../outside/scores.dat", d.Data("hiscores.dat").c_str()) == 0;
     },
     false, "symbolic link"},
    {"TableIsHardLinkToAFileOutside",
     [](RunDir& d) { return link(d.Data("hiscores.dat").c_str(), d.Outside("scores.dat").c_str()) == 0; }, true, ""},
    {"TableIsReadOnly", [](RunDir& d) { return chmod(d.Data("hiscores.dat").c_str(), 0444) == 0; }, false,
     "read-only"},
    {"DataDirectoryIsReadOnly", [](RunDir& d) { return chmod(d.Data().c_str(), 0555) == 0; }, false,
     "Permission denied"},
    {"FileSystemIsFull", [](RunDir& d) { return d.MountFullData(); }, false, "No space left on device"},
};

class SaveTest : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveTest, OldTableOrWholeNewOneAndNothingElseTouched) {
    if (!files::HaveGame()) GTEST_SKIP() << "vornix-headless or the generated data missing";
    const SaveCase& c = GetParam();
    RunDir dir;
    files::WriteAll(dir.Data("hiscores.dat"), kOldTable);
    if (!c.plant(dir)) GTEST_SKIP() << c.name << " cannot be set up here (a tmpfs needs root)";
    const files::Tree before = files::Snapshot(dir.Path());

    const files::RunOutcome run = dir.Run(NameGame());
    ASSERT_FALSE(run.timedOut) << "the game hung at quit";
    EXPECT_LT(run.seconds, 5.0);
    EXPECT_FALSE(run.signaled) << run.err;

    files::Tree want = before;
    if (c.saves) {
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_EQ(std::string::npos, run.err.find("cannot be saved")) << run.err;
        std::string& table = want["data/hiscores.dat"];
        table = table.substr(0, table.find(": ") + 2) + kNewTable;
    } else {
        EXPECT_EQ(1, run.status) << run.err;
        EXPECT_NE(std::string::npos, run.err.find("data\\hiscores.dat cannot be saved!")) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.reason)) << run.err;
    }
    // Only the table may change, and only to the whole new one: no file
    // outside data/, nothing planted, no temporary file left behind; only
    // the (empty) lock file the saves share may appear.
    const files::Tree after = files::Snapshot(dir.Path());
    const auto lock = after.find("data/hiscores.dat.lock");
    if (lock != after.end() && !want.count(lock->first) && lock->second.rfind("file ", 0) == 0 &&
        lock->second.size() >= 2 && lock->second.compare(lock->second.size() - 2, 2, ": ") == 0)
        want[lock->first] = lock->second;
    EXPECT_EQ("", files::TreeDiff(want, after));
}

INSTANTIATE_TEST_SUITE_P(AtTheTemporaryNameAndTheTable, SaveTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A run that adds no row writes nothing, so a table that cannot be written
// costs it nothing at the end: it is said once, at the start, with the
// table's real place and the reason.
TEST(UnwritableTable, ARunThatAddsNoRowEndsNormallyAndSaysSoOnceAtTheStart) {
    if (!files::HaveGame()) GTEST_SKIP() << "vornix-headless or the generated data missing";
    if (geteuid() == 0 && !files::RunsAsOtherUser()) GTEST_SKIP() << "root writes everything";
    const struct {
        const char* name;
        const char* chmodTarget;  // under the run directory
        const char* reason;
    } cases[] = {
        {"read-only table", "data/hiscores.dat", "it is read-only"},
        {"read-only data directory", "data", "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunDir dir;
        files::WriteAll(dir.Data("hiscores.dat"), kOldTable);
        ASSERT_EQ(0, chmod((dir.Path() + "/" + c.chmodTarget).c_str(), c.chmodTarget[4] ? 0444 : 0555));
        const files::RunOutcome run = dir.Run();
        EXPECT_EQ(0, run.status) << run.err;
        const std::string said = "data\\hiscores.dat cannot be saved! (" + dir.Data("hiscores.dat") + ": " + c.reason + ")";
        const size_t at = run.err.find(said);
        EXPECT_NE(std::string::npos, at) << run.err;
        if (at != std::string::npos) {
            EXPECT_EQ(std::string::npos, run.err.find("cannot be saved", at + said.size())) << run.err;
        }
        EXPECT_EQ(kOldTable, files::ReadAll(dir.Data("hiscores.dat")));
        chmod(dir.Data().c_str(), 0755);
    }
}

}  // namespace
