// Game over after the last life: 400 frames or a new key press, then the
// high-score page when the score does not enter the table.
#include <gtest/gtest.h>

#include "scenario/Flow.h"

using namespace flow;

namespace {
constexpr int kRunPasses = 2800;

// The pass in which the short game ends in game over.
int LearnGameOver(const Scenario& s) {
    const RunResult r = s.Run(WalkLeftGame(), Passes(2300));
    return FirstPass(r, STATE_GAME_OVER);
}
}  // namespace

TEST(GameOver, FollowsTheLastLifeFor400FramesThenTheHighScorePage) {
    REQUIRE_DATA();
    Scenario s;
    s.WriteData("hiscores.dat", HighTable());
    const RunResult r = s.Run(WalkLeftGame(), Passes(kRunPasses));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const int g = FirstPass(r, STATE_GAME_OVER);
    ASSERT_GT(g, 0) << "no game over";
    ASSERT_LT(g + 801, static_cast<int>(r.trace.size()));
    EXPECT_EQ(At(r, g - 1).state, STATE_PLAYER_DYING);
    EXPECT_EQ(At(r, g - 1).lives, 0);
    EXPECT_EQ(At(r, g).score, kWalkScore);
    EXPECT_EQ(Span(r, g), 400);
    EXPECT_EQ(At(r, g + 400).frame - At(r, g).frame, 400);
    // The ghosts roam on meanwhile.
    EXPECT_NE(At(r, g + 200).ghosts, At(r, g).ghosts);
    // Not in the table: the high-score page for 400 frames, then the ring.
    EXPECT_EQ(At(r, g + 400).state, STATE_TITLE_HISCORES);
    EXPECT_EQ(Span(r, g + 400), 400);
    EXPECT_EQ(At(r, g + 800).state, STATE_TITLE_CREDITS);
    EXPECT_EQ(s.ReadData("hiscores.dat"), HighTable()) << "a game that added no row writes nothing";
}

TEST(GameOver, ANewPressOfReturnSpaceOrEscapeEndsItAtOnce) {
    REQUIRE_DATA();
    Scenario s;
    s.WriteData("hiscores.dat", HighTable());
    const int g = LearnGameOver(s);
    ASSERT_GT(g, 0);
    const int lastCatch = g - 150;
    const struct {
        const char* name;
        std::string keys;
        int pressed;  // the pass of the press that ends it
    } cases[] = {
        // Return goes down in play, before the last catch, and stays down:
        // only pressing it again ends game over.
        {"Return held from play, then again",
         Down(lastCatch - 20, "RETURN") + Up(g + 100, "RETURN") + Down(g + 120, "RETURN"), g + 120},
        {"Space", Tap(g + 50, "SPACE"), g + 50},
        {"Escape", Tap(g + 50, "ESCAPE"), g + 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = s.Run(WalkLeftGame() + c.keys, Passes(c.pressed + 410));
        ASSERT_EQ(At(r, g).state, STATE_GAME_OVER) << r.err;
        EXPECT_EQ(Span(r, g), c.pressed - g);
        EXPECT_EQ(At(r, c.pressed).state, STATE_TITLE_HISCORES);
        EXPECT_EQ(Span(r, c.pressed), 400);
        EXPECT_EQ(FirstPass(r, STATE_PAUSE_ENTER), -1) << "Escape paused instead";
        EXPECT_EQ(FirstPass(r, STATE_QUIT), -1) << "a key of the title screen worked";
    }
}
