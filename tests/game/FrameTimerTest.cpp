// The frame clock on the virtual clock.
#include <gtest/gtest.h>

#include <climits>

#include "core/FrameTimer.h"
#include "platform/headless/Headless.h"

TEST(FrameTimer, PacesEachFrameTo15MillisecondsTheSameWayEveryRun) {
    // On the virtual clock the pacing wait ends at once; from a start that
    // crosses the tick count's wrap as well. Two runs from one start end
    // every frame at the same tick.
    for (uint32_t start : {0u, UINT32_MAX - 5}) {
        uint32_t ends[2][3];
        for (auto& run : ends) {
            Headless_Reset();
            Headless_SetTicks(start);
            CFrameTimer timer;
            EXPECT_EQ(timer.GetFrameCount(), 1);
            for (uint32_t& end : run) {
                const uint32_t begin = timer.BeginFrame();
                timer.EndFrame();
                end = Headless_PeekTicks();
                EXPECT_GE(end - begin, 15u) << "start " << start;
                EXPECT_LE(end - begin, 16u) << "start " << start;
            }
            EXPECT_EQ(timer.GetFrameCount(), 4);
        }
        for (int i = 0; i < 3; ++i) EXPECT_EQ(ends[0][i], ends[1][i]) << "start " << start << ", frame " << i;
    }
}

// The wait sleeps through all but the last millisecond and still ends on the
// very tick the busy wait ended on, so the virtual clock (and every trace)
// stays as it was. A frame already within its last millisecond sleeps too
// (for 0 ms, which on the desktop lasts to the next tick): it does not spin.
TEST(FrameTimer, SleepsMostOfTheWaitAndEndsOnTheSameTick) {
    const struct {
        uint32_t elapsed;  // the frame's work before EndFrame, in ms
        uint32_t end;      // the tick the wait ends on
        uint32_t slept;
        uint32_t sleeps;
    } cases[] = {{1, 15, 13, 1},  {5, 15, 9, 1},   {13, 15, 1, 1}, {14, 15, 0, 1},
                 {15, 15, 0, 0}, {16, 16, 0, 0}, {30, 30, 0, 0}};
    for (const auto& c : cases) {
        Headless_Reset();
        CFrameTimer timer;
        const uint32_t start = timer.BeginFrame();
        Headless_SetTicks(start + c.elapsed - 1);  // EndFrame's first read is start + elapsed
        timer.EndFrame();
        EXPECT_EQ(Headless_PeekTicks() - start, c.end) << "elapsed " << c.elapsed;
        EXPECT_EQ(Headless_GetSleptMs(), c.slept) << "elapsed " << c.elapsed;
        EXPECT_EQ(Headless_GetSleeps(), c.sleeps) << "elapsed " << c.elapsed;
        EXPECT_EQ(timer.GetFrameCount(), 2);
    }
}

TEST(FrameTimer, AFrameThatTookLongerIsNotWaitedFor) {
    Headless_Reset();
    CFrameTimer timer;
    const uint32_t start = timer.BeginFrame();
    Headless_SetTicks(start + 40);
    timer.EndFrame();
    EXPECT_LE(Headless_PeekTicks() - start, 41u);
    EXPECT_EQ(timer.GetFrameCount(), 2);
}

TEST(FrameTimer, PausedFramesAreNeitherPacedNorCounted) {
    Headless_Reset();
    CFrameTimer timer;
    timer.SetPaused(1);
    const uint32_t start = timer.BeginFrame();
    for (int i = 0; i < 50; ++i) timer.EndFrame();
    EXPECT_EQ(timer.GetFrameCount(), 1);
    EXPECT_LT(Headless_PeekTicks() - start, 5u);
    timer.SetPaused(0);
    timer.BeginFrame();
    timer.EndFrame();
    EXPECT_EQ(timer.GetFrameCount(), 2);
}
