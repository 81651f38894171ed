// Saves cut short by SIGKILL at random moments, and two games saving at
// once: the table on disk is always exactly the old one or the new one, and
// the next start reads it. A few hundred kills here; VX_KILL_SAVES=N for more.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/FrameTimer.h"
#include "files/GameRun.h"
#include "gfx/BitmapFont.h"
#include "input/Keyboard.h"
#include "platform/File.h"
#include "platform/FileTestHooks.h"
#include "score/ScoreBoard.h"

namespace {

// What each game starts from, and the table it saves once it has added
// the score kScore (unnamed) to it.
const std::string kStartA = "ANN\t50000\nBOB\t40000\nCY\t30000\nDEE\t20000\n\t0\n";
const std::string kStartB = "ZED\t9000000\nYVE\t800000\nXAV\t70000\nWIN\t6000\n\t0\n";
const std::string kTableA = "ANN\t50000\nBOB\t40000\nCY\t30000\nDEE\t20000\n\t100\n";
const std::string kTableB = "ZED\t9000000\nYVE\t800000\nXAV\t70000\nWIN\t6000\n\t100\n";
constexpr int kScore = 100;

// A game's score board that loads a start table (served from memory, also
// to the save's second look, so it never merges), adds kScore and saves
// to `path` on disk, again and again, until it is killed.
[[noreturn]] void SaveForever(const std::string& path, const std::string& first, const std::string& second) {
    CFrameTimer timer;
    CKeyboard keyboard;
    CBitmapFont font;  // only held by the board
    for (unsigned i = 0;; ++i) {
        const std::string& table = i % 2 ? second : first;
        File_SetMemoryFile(path.c_str(), table.data(), table.size());
        CScoreBoard board;
        board.Load(&timer, &keyboard, &font, &font, path.c_str());
        board.DrawScore(kScore);
        if (!board.InsertScore()) _exit(125);
        board.Save();
        File_ClearMemoryFiles();
    }
}

pid_t Spawn(const std::string& path, const std::string& first, const std::string& second) {
    const pid_t pid = fork();
    if (pid == 0) {
        // As the player the final game runs as, so the table stays theirs.
        if (files::RunsAsOtherUser() && (setgid(files::GameUid()) != 0 || setuid(files::GameUid()) != 0)) _exit(126);
        SaveForever(path, first, second);
    }
    return pid;
}

int Kills() {
    const char* env = std::getenv("VX_KILL_SAVES");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 300;
}

class KillTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!files::HaveGame()) GTEST_SKIP() << "vornix-headless or the generated data missing";
        table = dir.Data("hiscores.dat");
        files::WriteAll(table, kTableA);
    }
    // The table is exactly A or B, and a fresh board reads it.
    void ExpectWhole(const std::string& when) {
        const std::string now = files::ReadAll(table);
        ASSERT_TRUE(now == kTableA || now == kTableB) << when << ": the table is '" << now << "'";
    }
    files::RunDir dir;
    std::string table;
};

TEST_F(KillTest, AKilledSaveLeavesTheOldOrTheNewTable) {
    // A hard link at the old fixed temporary name: a save that wrote through
    // it would cut the table itself.
    ASSERT_EQ(0, link(table.c_str(), dir.Data("hiscores.dat.new").c_str()));
    std::mt19937 random(12345);
    const int kills = Kills();
    for (int k = 0; k < kills; ++k) {
        const pid_t pid = Spawn(table, kStartA, kStartB);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 3000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ExpectWhole("after kill " + std::to_string(k));
        if (HasFatalFailure()) return;
    }
    int cut = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Data()))
        cut += e.path().filename().string().rfind("hiscores.dat.", 0) == 0 && e.path().filename() != "hiscores.dat.lock";
    std::printf("%d kills, %d left a temporary file behind\n", kills, cut - 1);
    // The next start, with whatever the killed saves left in data/.
    const files::RunOutcome run = dir.Run();
    EXPECT_EQ(0, run.status) << run.err;
    ExpectWhole("after the next game");
}

TEST_F(KillTest, TwoGamesSavingAtOnceLeaveOneWholeTable) {
    const pid_t a = Spawn(table, kStartA, kStartA);
    const pid_t b = Spawn(table, kStartB, kStartB);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end) {
        ExpectWhole("while both save");
        if (HasFatalFailure()) break;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    kill(a, SIGKILL);
    kill(b, SIGKILL);
    waitpid(a, nullptr, 0);
    waitpid(b, nullptr, 0);
    ExpectWhole("after both");
}

}  // namespace
