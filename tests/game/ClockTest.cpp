// The frame clock and the decimal text helper.
#include <gtest/gtest.h>

#include <climits>

#include "game/FrameTimer.h"
#include "game/IntToString.h"
#include "platform/headless/Headless.h"

// Runs CFrameTimer on the headless clock, which the tests set and peek at, and checks IntToString
// against a table of values. Each timer test resets the clock before it makes its timer, then
// brackets a frame with BeginFrame and EndFrame. BeginFrame returns the tick the frame started on,
// and the tests measure EndFrame's wait from that tick.
TEST(FrameTimer, StartsAtFrameOneAndCountsPacedFrames) {
    Headless_Reset();
    CFrameTimer timer;
    EXPECT_EQ(timer.GetFrameCount(), 1);
    const uint32_t start = timer.BeginFrame();
    timer.EndFrame();
    // The pacing wait lasts until 15 ms have passed since the frame began.
    EXPECT_GE(Headless_PeekTicks() - start, 15u);
    EXPECT_LE(Headless_PeekTicks() - start, 16u);
    EXPECT_EQ(timer.GetFrameCount(), 2);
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

TEST(FrameTimer, PacingSurvivesTheTickCountWrapping) {
    Headless_Reset();
    // Fifteen ticks on from UINT32_MAX - 5 is tick 9, so elapsed time has to be taken as an
    // unsigned difference to come out right.
    Headless_SetTicks(UINT32_MAX - 5);
    CFrameTimer timer;
    const uint32_t start = timer.BeginFrame();
    timer.EndFrame();
    EXPECT_GE(static_cast<uint32_t>(Headless_PeekTicks() - start), 15u);
    EXPECT_LT(Headless_PeekTicks(), 100u);
    EXPECT_EQ(timer.GetFrameCount(), 2);
}

TEST(FrameTimer, PausedFramesAreNeitherPacedNorCounted) {
    Headless_Reset();
    CFrameTimer timer;
    timer.SetPaused(1);
    const uint32_t start = timer.BeginFrame();
    // Fifty paced frames would take 750 ms; less than 5 ms for all of them shows that a paused
    // EndFrame does not wait.
    for (int i = 0; i < 50; ++i) timer.EndFrame();
    EXPECT_EQ(timer.GetFrameCount(), 1);
    EXPECT_LT(Headless_PeekTicks() - start, 5u);
    timer.SetPaused(0);
    timer.BeginFrame();
    timer.EndFrame();
    EXPECT_EQ(timer.GetFrameCount(), 2);
}

TEST(IntToString, WritesDecimalText) {
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {{0, "0"}, {7, "7"}, {10, "10"}, {12345, "12345"}, {-42, "-42"},
                 {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const auto& c : cases) EXPECT_EQ(IntToString(c.value), c.text) << c.value;
}
