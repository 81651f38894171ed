// The screens that keep what they composed between passes (the maze with
// its pills, the title's still parts) against the whole compose of every
// pass: the same game played both ways, frame for frame, byte for byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/MazeGame.h"
#include "gfx/ComposeCache.h"
#include "platform/InputDevice.h"
#include "platform/Video.h"

namespace {

constexpr size_t kFrameBytes = size_t(VIDEO_WIDTH) * VIDEO_HEIGHT;

// What one pass sends: its number and state, then the presented frame.
struct PassHead {
    int32_t pass;
    int32_t state;
};

bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Keys the drivers tap: down for one pass, up at the next.
struct Taps {
    int down = -1;
    void Release() {
        if (down >= 0) Headless_SetKey(down, false);
        down = -1;
    }
    void Tap(int scanCode) {
        Release();
        Headless_SetKey(scanCode, true);
        down = scanCode;
    }
};

using Setup = void (*)(MazeGame& rig);

// Plays the game of `setup` and `driver` twice side by side: in a child
// process with every pass composed whole, here with the kept parts. The
// child sends each frame; this side compares it with its own. Returns ""
// when all `passes` matched, else what differed first. `states` gets the
// states the passes showed.
std::string PlayBothWays(Setup setup, const MazeGame::Driver& driver, int passes, std::vector<int>* states) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        close(fds[0]);
        signal(SIGPIPE, SIG_IGN);
        int status = 0;
        try {
            Gfx_SetComposeCaches(false);
            MazeGame rig;
            setup(rig);
            rig.Run(
                [&](MazeGame& r, const PassProbe& p) {
                    driver(r, p);
                    const PassHead head = {r.PassCount(), p.state};
                    const uint8_t* frame = MazeGame::Frame();
                    if (!frame || !WriteAll(fds[1], &head, sizeof head) || !WriteAll(fds[1], frame, kFrameBytes))
                        r.Stop();
                },
                passes);
        } catch (...) {
            status = 1;
        }
        close(fds[1]);
        _exit(status);
    }
    close(fds[1]);
    std::string diff;
    std::vector<uint8_t> theirs(kFrameBytes);
    try {
        Gfx_SetComposeCaches(true);
        MazeGame rig;
        setup(rig);
        rig.Run(
            [&](MazeGame& r, const PassProbe& p) {
                driver(r, p);
                states->push_back(p.state);
                PassHead head = {0, 0};
                std::ostringstream what;
                const uint8_t* frame = MazeGame::Frame();
                if (!ReadAll(fds[0], &head, sizeof head) || !ReadAll(fds[0], theirs.data(), kFrameBytes)) {
                    what << "the whole compose ended before pass " << r.PassCount();
                } else if (head.pass != r.PassCount() || head.state != p.state) {
                    what << "pass " << r.PassCount() << " (state " << p.state << ") met pass " << head.pass
                         << " (state " << head.state << ")";
                } else if (!frame) {
                    what << "no frame at pass " << r.PassCount();
                } else if (std::memcmp(frame, theirs.data(), kFrameBytes) != 0) {
                    size_t at = 0, count = 0;
                    for (size_t i = kFrameBytes; i-- > 0;)
                        if (frame[i] != theirs[i]) at = i, ++count;
                    what << "pass " << r.PassCount() << " (state " << p.state << "): " << count
                         << " pixels differ, the first at (" << at % VIDEO_WIDTH << ", " << at / VIDEO_WIDTH
                         << "): kept " << int(frame[at]) << ", whole " << int(theirs[at]);
                }
                if (!what.str().empty()) {
                    diff = what.str();
                    r.Stop();
                }
            },
            passes);
    } catch (const std::exception& e) {
        diff = std::string("the kept compose: ") + e.what();
    }
    Gfx_SetComposeCaches(true);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (diff.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) diff = "the whole compose failed";
    return diff;
}

bool Saw(const std::vector<int>& states, int state) {
    for (int s : states)
        if (s == state) return true;
    return false;
}

// The real maze: the game from the title, steered by a fixed pattern into
// the ghosts until it is lost (deaths, the bonus item, pop-ups), paused a
// while, game over, name entry, then the title's pages turning (credits,
// the points table's animated icons, the high scores) and a second game.
TEST(ComposeCache, AWholeGameShowsTheSameFramesAsTheWholeCompose) {
    if (!GameRunner::HaveData()) GTEST_SKIP() << "generated data/ missing";
    static const int kSteer[4] = {SC_LEFT, SC_UP, SC_RIGHT, SC_DOWN};
    Taps taps;
    int playPasses = 0, titlePasses = 0, games = 0, entered = 0;
    const MazeGame::Driver driver = [&](MazeGame& r, const PassProbe& p) {
        taps.Release();
        const int s = p.state;
        if (s == STATE_PLAYING) {
            ++playPasses;
            if (playPasses % 25 == 1) {
                uint32_t x = static_cast<uint32_t>(playPasses / 25) * 2654435761u;
                r.Hold(kSteer[(x ^ (x >> 13)) % 4]);
            }
            if (playPasses == 300) taps.Tap(SC_ESCAPE);
        } else if (s == STATE_PAUSED) {
            r.ReleaseKeys();
            if (++entered % 60 == 0) taps.Tap(SC_N);
        } else if (s == STATE_NAME_ENTRY) {
            static const int kName[4] = {SC_V, SC_O, SC_X, SC_RETURN};
            if (++entered % 10 == 0) taps.Tap(kName[(entered / 10) % 4]);
        } else if (s <= STATE_TITLE_HISCORES) {
            // After the first game the pages turn by themselves once round.
            if (++titlePasses == 1300 && games < 2) taps.Tap(SC_RETURN);
        }
        if (s == STATE_NEW_GAME) ++games, titlePasses = 0, entered = 0;
    };
    std::vector<int> states;
    // A table any score enters: the name entry comes after the first game.
    const std::string diff = PlayBothWays(
        [](MazeGame& rig) {
            std::ofstream table(rig.Dir() + "/data/hiscores.dat", std::ios::binary);
            table << "A\t5\nB\t4\nC\t3\nD\t2\nE\t1\n";
        },
        driver, 9000, &states);
    EXPECT_EQ(diff, "");
    for (int s : {STATE_TITLE_CREDITS, STATE_TITLE_POINTS, STATE_TITLE_HISCORES, STATE_GET_READY, STATE_PLAYING,
                  STATE_PLAYER_DYING, STATE_PAUSED, STATE_GAME_OVER, STATE_NAME_ENTRY})
        EXPECT_TRUE(Saw(states, s)) << "state " << s << " never shown";
    EXPECT_GE(games, 2);
}

// A maze of a few pills the player eats up, level after level: the level
// clear's flash, the pills back at each start, the pause dialog over a
// cleared level and over play.
TEST(ComposeCache, LevelAfterLevelShowsTheSameFramesAsTheWholeCompose) {
    if (!GameRunner::HaveData()) GTEST_SKIP() << "generated data/ missing";
    Taps taps;
    int clearPasses = 0, playPasses = 0, pausedPasses = 0, levels = 0;
    const MazeGame::Driver driver = [&](MazeGame& r, const PassProbe& p) {
        taps.Release();
        if (p.state == STATE_PLAYING) {
            ++playPasses;
            if (playPasses == 40) taps.Tap(SC_P);
            const CLevel& level = r.Game().GetPlay().GetLevelMaze();
            for (int c = 1; c < MAZE_COLS - 1; ++c) {
                if (!level.GetCell(c, 19).bPillPresent) continue;
                r.SteerTo(p, c, 19);
                break;
            }
        } else if (p.state == STATE_PAUSED) {
            r.ReleaseKeys();
            if (++pausedPasses % 30 == 0) taps.Tap(SC_N);
        } else if (p.state == STATE_LEVEL_CLEAR) {
            if (++clearPasses == 20 && p.level == 2) taps.Tap(SC_ESCAPE);
        } else if (p.state == STATE_LEVEL_START) {
            playPasses = clearPasses = 0;
            if (++levels > 3) r.Stop();
        }
    };
    std::vector<int> states;
    const std::string diff = PlayBothWays(
        [](MazeGame& rig) {
            TestMaze m;
            m.AddTrapBox();
            m.Row(19, 4, 22, '5');
            for (int c = 5; c <= 21; c += 2) m.Set(c, 19, c == 9 ? '6' : '0');
            rig.WriteMaze(m);
        },
        driver, 6000, &states);
    EXPECT_EQ(diff, "");
    EXPECT_GT(levels, 3) << "the levels were not all cleared";
    EXPECT_TRUE(Saw(states, STATE_LEVEL_CLEAR));
    EXPECT_TRUE(Saw(states, STATE_PAUSED));
}

}  // namespace
