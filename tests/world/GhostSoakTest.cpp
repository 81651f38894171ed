// The four ghosts for 100,000 frames on the generated maze, against a player
// that wanders at random, through super pills, catches and eaten ghosts.
#include <gtest/gtest.h>

#include <vector>

#include "WorldFixture.h"
#include "core/Random.h"
#include "platform/File.h"
#include "platform/Video.h"
#include "platform/InputDevice.h"

namespace wt {
namespace {

constexpr char kGeneratedMaze[] = "data\\level.dat";
constexpr int kFrames = 100000;
// A frightened ghost acts every 4 frames and alternates deciding and
// stepping; a roaming ghost that has not moved for this long hangs.
constexpr int kMaxStandStill = 64;

class GhostSoakTest : public WorldTest {};

TEST_F(GhostSoakTest, FourGhostsRoamTheGeneratedMaze) {
    if (!File_Exists(kGeneratedMaze))
        GTEST_SKIP() << "data/level.dat is missing in the run directory: build the 'data' target "
                        "(mkassets) first";
    World w;
    w.LoadLevel(kGeneratedMaze);
    w.LoadActors();
    Random_Seed(20240611);

    auto startPlay = [&](int levelIndex) {
        w.player.Reset();
        int t = w.timer.GetFrameCount();
        for (CGhost& g : w.ghosts) {
            g.Reset();
            t += w.level.GetReleaseInterval(levelIndex);
            g.SetReleaseTime(t);
        }
    };
    const int keys[] = {SC_LEFT, SC_RIGHT, SC_UP, SC_DOWN, SC_A, SC_D, SC_W, SC_S};

    int levelIndex = 0;
    startPlay(levelIndex);
    bool outOfBox[4] = {false, false, false, false};
    int lastMove[4] = {0, 0, 0, 0};
    POINT lastPos[4];
    int steps[4] = {0, 0, 0, 0};
    int catches = 0, eaten = 0, supers = 0, fleeing = 0;
    int frightEnd = -1, superEnd = -1;
    for (int i = 0; i < 4; ++i) lastPos[i] = w.ghosts[i].GetPosition();

    for (int frame = 0; frame < kFrames; ++frame) {
        // Every 20,000 frames the next difficulty, so every chase threshold
        // from 50 down to 30 gets its share.
        if (frame % 20000 == 0 && frame) startPlay(++levelIndex);
        if (Random_Next() % 12 == 0)
            w.Hold({keys[Random_Next() % 8]});
        else
            w.Hold({});
        w.Tick();
        const int now = w.timer.GetFrameCount();

        // The super-pill cycle as the play flow drives it; besides the
        // player's own super pills, one every 3,000 frames, so fleeing and
        // the slow speed get their share.
        const int r = w.player.Update(levelIndex);
        if (r == PLAYER_ATE_SUPER || frame % 3000 == 1500) {
            ++supers;
            frightEnd = now + w.level.GetFrightenedTime(levelIndex);
            superEnd = frightEnd + 150;
            for (CGhost& g : w.ghosts) {
                g.SetFrightened(1);
                g.SetFrightenedSpeed();
            }
        } else if (now == frightEnd) {
            for (CGhost& g : w.ghosts) g.SetFlashing(1);
        } else if (now == superEnd) {
            for (CGhost& g : w.ghosts) {
                g.SetFlashing(0);
                g.SetNormalSpeed();
            }
        }
        if (w.level.GetPillsLeft() <= 0) w.level.ResetPills();

        bool caught = false;
        for (int i = 0; i < 4; ++i) {
            CGhost& g = w.ghosts[i];
            const int r = g.Update(levelIndex);
            ASSERT_GE(r, GHOST_IDLE);
            ASSERT_LE(r, GHOST_EATEN);
            caught |= r == GHOST_CAUGHT_PLAYER;
            fleeing += g.IsFrightened() || g.IsFlashing();
            eaten += r == GHOST_EATEN;
            g.Draw();

            const POINT p = g.GetPosition();
            const int anim = g.GetAnimation();
            const bool roaming = anim >= GHOST_ANIM_UP && anim <= GHOST_ANIM_RIGHT;
            if (!roaming) outOfBox[i] = false;
            if (roaming && p.x == 310 && p.y == 180) outOfBox[i] = true;

            ASSERT_GE(p.x, MAZE_LEFT) << "ghost " << i << " frame " << frame;
            ASSERT_LE(p.x, MAZE_LEFT + CELL_SIZE * (MAZE_COLS - 1)) << "ghost " << i;
            ASSERT_GE(p.y, 0) << "ghost " << i;
            ASSERT_LE(p.y, CELL_SIZE * (MAZE_ROWS - 1)) << "ghost " << i;
            if (outOfBox[i]) {
                ASSERT_EQ(w.level.HitsWall({p.x + 1, p.y + 1, p.x + 19, p.y + 19}), 0)
                    << "ghost " << i << " inside a wall at " << p.x << "," << p.y << " frame "
                    << frame;
            }
            if (p.x != lastPos[i].x || p.y != lastPos[i].y || !roaming) {
                if (roaming) ++steps[i];
                lastMove[i] = now;
                lastPos[i] = p;
            }
            ASSERT_LE(now - lastMove[i], kMaxStandStill)
                << "ghost " << i << " hangs at " << p.x << "," << p.y;
        }
        if (caught) {
            ++catches;
            startPlay(levelIndex);
        }
    }

    // The run went through what it is meant to exercise.
    for (int i = 0; i < 4; ++i) EXPECT_GT(steps[i], 10000) << "ghost " << i;
    EXPECT_GT(catches, 10);
    EXPECT_GT(eaten, 0);
    EXPECT_GT(fleeing, 20000);
    RecordProperty("catches", catches);
    RecordProperty("eaten", eaten);
    RecordProperty("supers", supers);
    RecordProperty("fleeing", fleeing);
}

TEST_F(GhostSoakTest, LoadsTheGeneratedData) {
    if (!File_Exists(kGeneratedMaze) || !File_Exists("data\\tiles.bmp"))
        GTEST_SKIP() << "data/ is missing in the run directory: build the 'data' target first";
    World w;
    const LevelFiles files = {"data\\tiles.bmp",      "data\\tiles.dat",      "data\\pill.bmp",
                              "data\\pill.dat",       "data\\super_pill.bmp", "data\\super_pill.dat",
                              "data\\bonus_pill.bmp", "data\\bonus_pill.dat", kGeneratedMaze,
                              "data\\ghostbox.bmp",   "data\\ghostbox.dat"};
    w.level.Load(&w.timer, &w.display, files);
    w.player.Load(&w.timer, &w.display, &w.keyboard, &w.level, "data\\player.bmp",
                  "data\\player.dat");
    const char* images[] = {"data\\ghost01.bmp", "data\\ghost02.bmp", "data\\ghost03.bmp",
                            "data\\ghost04.bmp"};
    for (int i = 0; i < 4; ++i)
        w.ghosts[i].Load(&w.timer, &w.display, &w.level, &w.player, images[i], "data\\ghost.dat");

    int supers = 0;
    for (int r = 0; r < MAZE_ROWS; ++r)
        for (int c = 0; c < MAZE_COLS; ++c)
            supers += w.level.GetCell(c, r).nTile == TILE_SUPER_PILL;
    EXPECT_EQ(supers, 4);
    EXPECT_GT(w.level.GetPillsLeft(), 150);
    // The player's start and the ghosts' first decision point are open.
    EXPECT_EQ(w.level.HitsWall({311, 381, 329, 399}), 0);
    EXPECT_EQ(w.level.HitsWall({311, 181, 329, 199}), 0);
    // A frame of everything: the maze stays inside its 27 x 23 cells, and
    // the player and each ghost draw inside their own 20 x 20 box and
    // nowhere else (under the sanitizers, every blit also stays inside its
    // surfaces).
    auto screen = [&w] {
        const PSurface* back = w.display.GetBackBuffer();
        std::vector<uint8_t> s(VIDEO_WIDTH * VIDEO_HEIGHT);
        for (int y = 0; y < VIDEO_HEIGHT; ++y)
            for (int x = 0; x < VIDEO_WIDTH; ++x) s[y * VIDEO_WIDTH + x] = back->pixels[y * back->pitch + x];
        return s;
    };
    // Pixels that changed, and how many of them lie outside the box.
    auto changes = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, RECT box, int* outside) {
        int n = 0;
        *outside = 0;
        for (int y = 0; y < VIDEO_HEIGHT; ++y)
            for (int x = 0; x < VIDEO_WIDTH; ++x) {
                if (a[y * VIDEO_WIDTH + x] == b[y * VIDEO_WIDTH + x]) continue;
                ++n;
                *outside += x < box.left || x >= box.right || y < box.top || y >= box.bottom;
            }
        return n;
    };
    const RECT maze = {MAZE_LEFT, 0, MAZE_LEFT + CELL_SIZE * MAZE_COLS, CELL_SIZE * MAZE_ROWS};
    w.display.Clear(0);
    const std::vector<uint8_t> black = screen();
    int outside = 0;
    for (auto draw : {&CLevel::Draw, &CLevel::DrawFlashing, &CLevel::DrawBorder}) {
        w.display.Clear(0);
        (w.level.*draw)();
        EXPECT_GT(changes(black, screen(), maze, &outside), 20000);
        EXPECT_EQ(outside, 0);
    }
    w.display.Clear(0);
    std::vector<uint8_t> before = screen();
    w.player.Draw();
    std::vector<uint8_t> after = screen();
    EXPECT_GT(changes(before, after, {310, 380, 330, 400}, &outside), 50) << "the player";
    EXPECT_EQ(outside, 0) << "the player";
    for (CGhost& g : w.ghosts) {
        g.SetAnimation(GHOST_ANIM_UP, 0);  // a walking ghost, always drawn in full
        w.display.Clear(0);
        before = screen();
        g.Draw();
        after = screen();
        EXPECT_GT(changes(before, after, {310, 240, 330, 260}, &outside), 50) << "a ghost";
        EXPECT_EQ(outside, 0) << "a ghost";
    }
}

}  // namespace
}  // namespace wt
