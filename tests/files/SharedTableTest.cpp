// Real games on one table: a game that added nothing never writes over a
// row another game saved, two games that both added rows keep both, and a
// confirmed name is on disk at once, not only when the run ends.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "files/GameRun.h"

namespace {
using files::RunDir;

// name.rec's game beats the fourth row of the demos' table and names it BOT 7.
const char kTable[] = "KESTREL\t9000\nMOSS\t6000\nJUNO\t3000\nPIP\t1500\nWREN\t500\n";
const char kOneBot[] = "KESTREL\t9000\nMOSS\t6000\nJUNO\t3000\nBOT 7\t1800\nPIP\t1500\n";
const char kTwoBots[] = "KESTREL\t9000\nMOSS\t6000\nJUNO\t3000\nBOT 7\t1800\nBOT 7\t1800\n";
const std::string kNameGame = VX_SOURCE_DIR "/tests/demos/name.rec";

bool WaitFor(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

size_t Lines(const std::string& path) {
    const std::string text = files::ReadAll(path);
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// A game started with `args` and stopped (SIGSTOP) as soon as its trace
// shows a pass: it has read the table and holds it in memory.
files::Running StartAndStop(const RunDir& dir, const std::string& args, const std::string& trace, size_t* stoppedAt) {
    files::RunOptions options;
    options.args = args + " --trace " + trace;
    files::Running run = dir.Start(options);
    EXPECT_TRUE(WaitFor([&] { return Lines(trace) > 0; }, 10)) << "the first game never started";
    kill(run.pid, SIGSTOP);
    int status = 0;
    EXPECT_EQ(run.pid, waitpid(run.pid, &status, WUNTRACED));
    EXPECT_TRUE(WIFSTOPPED(status)) << "the first game ended before the second one ran";
    *stoppedAt = Lines(trace);
    return run;
}

TEST(SharedTable, TwoGamesAtOnceKeepEachOthersRows) {
    if (!files::HaveGame()) GTEST_SKIP() << "vornix-headless or the generated data missing";
    const struct {
        const char* name;
        std::string firstArgs;  // the game that started first and ends last
        const char* table;
    } cases[] = {
        // Idles on the title for the whole time: it adds nothing.
        {"an idle game keeps the other's row", "--passes 20000", kOneBot},
        // Plays the same game: both BOT 7 rows stay.
        {"both games' rows", "--script " + kNameGame, kTwoBots},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunDir dir;
        files::WriteAll(dir.Data("hiscores.dat"), kTable);
        size_t stoppedAt = 0;
        files::Running first = StartAndStop(dir, c.firstArgs, dir.Path() + "/first.jsonl", &stoppedAt);
        ASSERT_LT(stoppedAt, 5000u) << "the first game ran past its name entry before it was stopped";

        files::RunOptions second;
        second.args = "--script " + kNameGame;
        const files::RunOutcome run = dir.Run(second);
        ASSERT_EQ(0, run.status) << run.err;
        EXPECT_EQ(kOneBot, files::ReadAll(dir.Data("hiscores.dat")));

        kill(first.pid, SIGCONT);
        const files::RunOutcome end = first.Wait(60);
        EXPECT_EQ(0, end.status) << end.err;
        EXPECT_EQ(c.table, files::ReadAll(dir.Data("hiscores.dat")));
    }
}

TEST(SharedTable, AConfirmedNameIsSavedAtOnceAndSurvivesAKill) {
    if (!files::HaveGame()) GTEST_SKIP() << "vornix-headless or the generated data missing";
    RunDir dir;
    files::WriteAll(dir.Data("hiscores.dat"), kTable);
    // name.rec without its last line (Escape on the title): after the name
    // the game stays on the title pages until it is killed.
    std::istringstream in(files::ReadAll(kNameGame));
    std::string script, line;
    while (std::getline(in, line))
        if (line.find("ESCAPE") == std::string::npos) script += line + "\n";
    files::WriteAll(dir.Path() + "/stays.rec", script);
    files::RunOptions options;
    options.args = "--script " + dir.Path() + "/stays.rec --passes 50000000";
    files::Running run = dir.Start(options);
    const bool saved = WaitFor([&] { return files::ReadAll(dir.Data("hiscores.dat")) == kOneBot; }, 20);
    kill(run.pid, SIGKILL);
    const files::RunOutcome end = run.Wait();
    EXPECT_TRUE(saved) << "the name was not on disk 20 s after it was confirmed";
    EXPECT_TRUE(end.signaled) << "the game ended by itself: " << end.err;
    EXPECT_EQ(kOneBot, files::ReadAll(dir.Data("hiscores.dat")));
}

}  // namespace
