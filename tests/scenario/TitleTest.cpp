// The title screen: Space turns pages, Return and Play start a game, Escape
// and Exit quit. The attract ring on its own is in LoopTest.
#include <gtest/gtest.h>

#include "platform/InputDevice.h"
#include "scenario/Flow.h"
#include "support/GameRunner.h"
#include "platform/headless/Headless.h"

using namespace flow;

namespace {
// The page area between the title image and the buttons.
constexpr int kPageL = 70, kPageT = 80, kPageR = 570, kPageB = 395;
}  // namespace

// A page turn hangs on Space going down, not on Space being down. The script holds the key across
// twenty passes, lets go, and taps again, so a turn per pass would show at once in the trace and
// in the snapshots.
TEST(Title, SpaceTurnsOnePagePerPressAndLeavesTheDeadline) {
    REQUIRE_DATA();
    Scenario s;
    // Space held from pass 10 to 30 turns one page; the press in pass 40
    // turns the next.
    const std::string script = Snap(9, "points") + Down(10, "SPACE") + Snap(11, "hiscores") + Snap(39, "hiscores2") +
                               Up(30, "SPACE") + Tap(40, "SPACE") + Snap(41, "credits");
    const RunResult r = s.Run(script, Passes(420));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.trace.size(), 420u);
    EXPECT_EQ(At(r, 9).state, STATE_TITLE_POINTS);
    EXPECT_EQ(At(r, 10).state, STATE_TITLE_HISCORES);
    // The page that came up in pass 10 stays through pass 39, and the tap in pass 40 ends it: 40 -
    // 10 = 30 passes.
    EXPECT_EQ(Span(r, 10), 30) << "held Space turned more than one page";
    EXPECT_EQ(At(r, 40).state, STATE_TITLE_CREDITS);
    // The first deadline (frame 401) still holds: the credits page got only
    // what was left, and the timed change comes when it would have anyway.
    EXPECT_EQ(At(r, 400).state, STATE_TITLE_CREDITS);
    EXPECT_EQ(At(r, 401).state, STATE_TITLE_POINTS);
    // The trace gives frame 402 for pass 401, one past the deadline of 401. This ties the pass
    // numbers of the script to the frame numbers of the deadline.
    EXPECT_EQ(At(r, 401).frame, 402);
    EXPECT_EQ(SoundPass(r, SND_BONUS_EAT, "start"), -1) << "turning a page makes no click";

    const Shot points = ReadShot(s.ShotPath("points"));
    const Shot hiscores = ReadShot(s.ShotPath("hiscores"));
    const Shot hiscores2 = ReadShot(s.ShotPath("hiscores2"));
    const Shot credits = ReadShot(s.ShotPath("credits"));
    ASSERT_TRUE(points.ok && hiscores.ok && hiscores2.ok && credits.ok);
    // The page area is 500 by 315, or 157,500 pixels, so 1000 is a low bar that still rules out a
    // few stray pixels.
    EXPECT_GT(DiffCount(points, hiscores, kPageL, kPageT, kPageR, kPageB), 1000);
    EXPECT_GT(DiffCount(hiscores, credits, kPageL, kPageT, kPageR, kPageB), 1000);
    // The whole 640 by 480 screen is compared here, so nothing outside the page area may move
    // between passes 11 and 39 either.
    EXPECT_EQ(DiffCount(hiscores, hiscores2, 0, 0, 640, 480), 0) << "the page changed while Space was held";
    // The frame around the page stays.
    EXPECT_EQ(DiffCount(points, credits, 0, 0, 640, 20), 0);
    // This strip takes in the Play and Exit buttons, which lie between (210, 400) and (430, 430).
    EXPECT_EQ(DiffCount(points, credits, 200, 396, 440, 440), 0);
}

TEST(Title, ReturnOnEveryPageStartsLevelOne) {
    REQUIRE_DATA();
    const struct {
        int spaces;
        int page;
    } cases[] = {{0, STATE_TITLE_POINTS}, {1, STATE_TITLE_HISCORES}, {2, STATE_TITLE_CREDITS}};
    for (const auto& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        Scenario s;
        std::string script;
        // The taps fall in passes 5 and 10, with Space up in between; without that gap they would
        // count as one held press and turn one page.
        for (int i = 0; i < c.spaces; ++i) script += Tap(5 + 5 * i, "SPACE");
        script += Tap(20, "RETURN");
        const RunResult r = s.Run(script, Passes(30));
        ASSERT_EQ(r.trace.size(), 30u) << r.err;
        EXPECT_EQ(At(r, 19).state, c.page);
        EXPECT_EQ(At(r, 20).state, STATE_NEW_GAME) << "Return turned the page instead";
        EXPECT_TRUE(At(r, 20).HasSound(SND_BONUS_EAT, "start"));
        EXPECT_EQ(At(r, 21).state, STATE_LEVEL_START);
        EXPECT_EQ(At(r, 22).state, STATE_GET_READY);
        // Level and index are checked from the pass of the Return onwards: the level counts from 1
        // and its index from 0.
        for (int pass : {20, 22, 30}) {
            EXPECT_EQ(At(r, pass).level, 1);
            EXPECT_EQ(At(r, pass).levelIndex, 0);
        }
        EXPECT_EQ(At(r, 22).lives, 3);
        EXPECT_EQ(At(r, 22).score, 0);
    }
}

TEST(Title, ALeftClickOnPlayStartsAGameAndElsewhereDoesNothing) {
    REQUIRE_DATA();
    // Play spans (210, 400)-(310, 430), Exit (330, 400)-(430, 430).
    const struct {
        // The points sit on the edges: 210 and 400 are inside Play, 209 and 399 are outside, and
        // (309, 429) is the last point inside. (320, 415) lies in the gap between Play and Exit.
        int x, y;
        bool starts;
    } cases[] = {
        {210, 400, true},  {260, 415, true},  {309, 429, true},  // on Play
        {209, 415, false}, {320, 415, false}, {260, 399, false}, {260, 300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("click at " + std::to_string(c.x) + "," + std::to_string(c.y));
        Scenario s;
        // Move takes a distance, not a position, so the pointer's start is subtracted from the
        // target. The position check in pass 9 tells a wrong move from a wrong button area.
        const RunResult r = s.Run(Move(5, c.x - kPointerX, c.y - kPointerY) + Click(10), Passes(20));
        ASSERT_EQ(r.trace.size(), 20u) << r.err;
        EXPECT_EQ(At(r, 9).mouse[0], c.x);
        EXPECT_EQ(At(r, 9).mouse[1], c.y);
        if (c.starts) {
            EXPECT_EQ(At(r, 10).state, STATE_NEW_GAME);
            EXPECT_TRUE(At(r, 10).HasSound(SND_BONUS_EAT, "start"));
            EXPECT_EQ(At(r, 12).state, STATE_GET_READY);
            EXPECT_EQ(At(r, 12).level, 1);
        } else {
            for (const TraceLine& t : r.trace) ASSERT_EQ(t.state, STATE_TITLE_POINTS) << "pass " << t.pass;
            EXPECT_EQ(SoundPass(r, SND_BONUS_EAT, "start"), -1);
        }
    }
}

// Both ways out must behave alike. The click goes to (380, 415), the middle of the Exit button.
TEST(Title, EscapeOrAClickOnExitClicksAndEndsTheRunSavingTheTable) {
    REQUIRE_DATA();
    const struct {
        const char* name;
        std::string script;
    } cases[] = {
        {"Escape", Tap(10, "ESCAPE")},
        {"Exit button", Move(5, 380 - kPointerX, 415 - kPointerY) + Click(10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.WriteData("hiscores.dat", HighTable());
        const RunResult r = s.Run(c.script, Passes(100));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The limit is 100 passes and the trace counts from 1, so ten lines mean that the quit in
        // pass 10 ended the run.
        ASSERT_EQ(r.trace.size(), 10u) << "the run did not end in the pass of the quit";
        EXPECT_EQ(r.trace.back().state, STATE_QUIT);
        EXPECT_TRUE(r.trace.back().HasSound(SND_BONUS_EAT, "start"));
        EXPECT_EQ(s.ReadData("hiscores.dat"), HighTable()) << "a game that added no row writes nothing";
    }
}

TEST(Title, QuittingWaitsHalfASecondForTheClick) {
    REQUIRE_DATA();
    GameRunner run;
    run.Run(200, [](int pass, const PassProbe&) { Headless_SetKey(SC_ESCAPE, pass == 20); });
    // These passes count from 0, unlike the trace's, so a quit in pass 20 leaves 21 records.
    ASSERT_EQ(run.Passes().size(), 21u);
    EXPECT_EQ(run.LastState(), STATE_QUIT);
    const uint32_t lastPass = run.Passes()[20].ticks - run.Passes()[19].ticks;
    // The pass just before the quit serves as the measure: it must stay under 100 ticks, which
    // shows that the wait of 500 belongs to quitting and not to slow passes in general.
    const uint32_t usualPass = run.Passes()[19].ticks - run.Passes()[18].ticks;
    EXPECT_GE(lastPass, 500u);
    EXPECT_LT(usualPass, 100u);
}
