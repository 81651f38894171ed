// Frames of play allocate nothing: the maze, player and ghosts keep all
// their state in themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "WorldFixture.h"
#include "platform/InputDevice.h"

namespace {
bool g_counting = false;
long g_allocations = 0;
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Not inlined, so the compiler does not pair malloc and free across them.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace wt {
namespace {

class NoAllocationTest : public WorldTest {};

TEST_F(NoAllocationTest, FramesOfPlayAllocateNothing) {
    std::vector<std::string> rows = EmptyMaze();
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
        if (frame % 50 == 0) w.Hold({frame % 100 ? SC_UP : SC_RIGHT});
        w.Tick();
        g_allocations = 0;
        g_counting = true;
        const int r = w.player.Update(0);
        if (r == PLAYER_ATE_SUPER)
            for (CGhost& g : w.ghosts) g.SetFrightened(1), g.SetFrightenedSpeed();
        for (CGhost& g : w.ghosts) {
            if (g.Update(0) == GHOST_CAUGHT_PLAYER) g.Reset();
        }
        w.level.UpdateBonus();
        w.level.Draw();
        w.player.Draw();
        for (CGhost& g : w.ghosts) g.Draw();
        w.level.HitsWall({100, 100, 118, 118});
        w.level.Eat({200, 200, 205, 205});
        if (w.level.GetPillsLeft() == 0) w.level.ResetPills();
        g_counting = false;
        during += g_allocations;
    }
    EXPECT_EQ(during, 0);

    // The counter itself works.
    g_allocations = 0;
    g_counting = true;
    void* probe = ::operator new(16);
    g_counting = false;
    ::operator delete(probe);
    EXPECT_EQ(g_allocations, 1);
}

}  // namespace
}  // namespace wt
