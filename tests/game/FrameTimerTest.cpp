// The frame clock on the virtual clock.
#include <gtest/gtest.h>

#include <climits>

#include "game/FrameTimer.h"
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
