// Frames of play allocate nothing: the maze, player and ghosts keep all
// their state in themselves.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "platform/InputDevice.h"
#include "support/AllocCounter.h"

namespace wt {
namespace {

class NoAllocationTest : public WorldTest {};

TEST_F(NoAllocationTest, FramesOfPlayAllocateNothing) {
    std::vector<std::string> rows = EmptyMaze();
    // Since 7 is prime, the product divides by 7 only when r or c does, so rows 7, 14 and 21 and
    // columns 7, 14 and 21 become solid walls and the rest pills.
    for (int r = 1; r < MAZE_ROWS - 1; ++r)
        for (int c = 1; c < MAZE_COLS - 1; ++c) rows[r][c] = (r * c) % 7 == 0 ? '1' : '0';
    rows[19][13] = '6';
    rows[9][13] = '5';
    auto world = MakeWorld(rows);
    World& w = *world;
    w.level.ScheduleBonus(0);
    for (int i = 0; i < 4; ++i) w.ghosts[i].SetReleaseTime(w.timer.GetFrameCount() + 10 * i);
    w.Hold({SC_LEFT});

    long during = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        // Turns every 50 frames: right at 0, up at 50, right again at 100.
        if (frame % 50 == 0) w.Hold({frame % 100 ? SC_UP : SC_RIGHT});
        w.Tick();
        // Counting starts after Tick, so only the game calls below are measured, and the reset
        // makes each count cover one frame.
        AllocCounter_Reset();
        AllocCounter_SetCounting(true);
        const int r = w.player.Update(0);
        if (r == PLAYER_ATE_SUPER)
            for (CGhost& g : w.ghosts) g.SetFrightened(1), g.SetFrightenedSpeed();
        for (CGhost& g : w.ghosts) {
            // A catch resets just that ghost, so the run goes on for all 1000 frames.
            if (g.Update(0) == GHOST_CAUGHT_PLAYER) g.Reset();
        }
        w.level.UpdateBonus();
        w.level.Draw();
        w.player.Draw();
        for (CGhost& g : w.ghosts) g.Draw();
        w.level.HitsWall({100, 100, 118, 118});
        w.level.Eat({200, 200, 205, 205});
        if (w.level.GetPillsLeft() == 0) w.level.ResetPills();
        AllocCounter_SetCounting(false);
        during += AllocCounter_Count();
    }
    EXPECT_EQ(during, 0);
}

}  // namespace
}  // namespace wt
