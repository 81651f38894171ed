// The main loop seen from outside: the frame-rate toggle, the end of a
// scripted run, start-up failures (the quit keys: QuitTest).
#include <gtest/gtest.h>

#include <filesystem>

#include "support/DriverRun.h"

#define REQUIRE_DATA() \
    if (!Scenario::HaveData()) GTEST_SKIP() << "generated data/ missing: build the data target first"

TEST(Loop, TheRunEndsAfterTheLastEventOrThePassLimit) {
    REQUIRE_DATA();
    Scenario s;
    const RunResult byEvents = s.Run("1 move 0 0\n7 move 1 1\n");
    EXPECT_EQ(byEvents.exitCode, 0);
    EXPECT_EQ(byEvents.trace.size(), 7u);
    const RunResult byLimit = s.Run("", "--passes 12");
    EXPECT_EQ(byLimit.exitCode, 0);
    EXPECT_EQ(byLimit.trace.size(), 12u);
    const RunResult closed = s.Run("4 close\n9 move 1 1\n");
    EXPECT_EQ(closed.exitCode, 0);
    EXPECT_EQ(closed.trace.size(), 4u);
}

TEST(Loop, CtrlFTogglesTheFrameRateCounter) {
    REQUIRE_DATA();
    Scenario s;
    // Counter off at pass 5, on from pass 11 (F pressed while Ctrl held),
    // off again from pass 31; holding F does not make it blink.
    const RunResult r = s.Run(
        "5 shot off\n10 down LCONTROL\n11 down F\n25 shot on\n30 up F\n31 down F\n35 shot off2\n"
        "36 up F\n36 up LCONTROL\n",
        "--passes 40");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Shot off = ReadShot(s.ShotPath("off"));
    const Shot on = ReadShot(s.ShotPath("on"));
    const Shot off2 = ReadShot(s.ShotPath("off2"));
    ASSERT_TRUE(off.ok && on.ok && off2.ok);
    auto cornerDiffers = [](const Shot& a, const Shot& b) {
        int diff = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) diff += a.At(x, y) != b.At(x, y);
        return diff;
    };
    EXPECT_GT(cornerDiffers(off, on), 10);
    EXPECT_EQ(cornerDiffers(off, off2), 0);
}

TEST(Loop, FirstPageIsThePointsTableThenHighScoresThenCredits) {
    REQUIRE_DATA();
    Scenario s;
    const RunResult r = s.Run("", "--passes 1210");
    ASSERT_EQ(r.trace.size(), 1210u);
    // The main loop starts at frame 1 with a 400-frame deadline; a page
    // changes in the pass whose frame reaches it, and the trace shows the
    // count after that pass.
    EXPECT_EQ(r.trace[0].state, 1);
    int changes = 0, last = 1;
    for (const TraceLine& t : r.trace) {
        if (t.state != last) {
            ++changes;
            EXPECT_EQ(t.state, (last + 1) % 3) << "pass " << t.pass;
            EXPECT_EQ((t.frame - 2) % 400, 0) << "page change at frame " << t.frame;
            last = t.state;
        }
    }
    EXPECT_EQ(changes, 3);
}

TEST(Startup, MissingDataEndsWithTheFirstMissingFile) {
    Scenario s;
    std::filesystem::remove_all(s.Dir() + "/data");
    const RunResult r = s.Run("", "--passes 5");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("data\\palette.pal cannot be found!"), std::string::npos) << r.err;
    EXPECT_TRUE(r.trace.empty());
}

TEST(Startup, MissingTitleImageEndsAtItsStep) {
    REQUIRE_DATA();
    Scenario s;
    s.RemoveData("title.bmp");
    const RunResult r = s.Run("", "--passes 5");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("data\\title.bmp cannot be found!"), std::string::npos) << r.err;
}
