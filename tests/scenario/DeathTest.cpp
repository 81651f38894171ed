// A ghost catches the player: the death animation, then the next life
// straight away, without get-ready.
#include <gtest/gtest.h>

#include "scenario/Flow.h"

using namespace flow;

TEST(Death, ACatchCostsALifeAndTheNextLifeStartsWithoutGetReady) {
    REQUIRE_DATA();
    Scenario s;
    const RunResult r = s.Run(WalkLeftGame(), Passes(1000));
    ASSERT_EQ(r.trace.size(), 1000u) << r.err;
    const int d = FirstPass(r, STATE_PLAYER_DYING);
    ASSERT_GT(d, kWalkPass) << "nobody caught the player";
    const TraceLine& before = At(r, d - 1);
    ASSERT_EQ(before.state, STATE_PLAYING);
    EXPECT_EQ(before.score, kWalkScore);
    EXPECT_LT(before.pillsLeft, At(r, kFirstPlayPass).pillsLeft) << "the walk ate no pill";

    const TraceLine& caught = At(r, d);
    EXPECT_TRUE(caught.HasSound(SND_PLAYER_DIE, "start"));
    EXPECT_EQ(caught.lives, before.lives - 1);
    EXPECT_EQ(caught.player[3], 4) << "no death animation";
    // 150 frames in which nothing moves.
    EXPECT_EQ(Span(r, d), 150);
    EXPECT_EQ(At(r, d + 150).frame - caught.frame, 150);
    for (int pass = d; pass < d + 150; ++pass) {
        const TraceLine& t = At(r, pass);
        ASSERT_EQ(t.player, caught.player) << "pass " << pass;
        ASSERT_EQ(t.ghosts, caught.ghosts) << "pass " << pass;
    }
    // Respawn, resume, play: one pass each, no level start, no get-ready.
    EXPECT_EQ(At(r, d + 150).state, STATE_RESPAWN);
    EXPECT_EQ(At(r, d + 151).state, STATE_RESUME);
    EXPECT_EQ(At(r, d + 152).state, STATE_PLAYING);
    const TraceLine& back = At(r, d + 151);
    EXPECT_EQ(back.player[0], 310);
    EXPECT_EQ(back.player[1], 380);
    EXPECT_EQ(back.player[3], 0);
    for (const auto& g : back.ghosts) EXPECT_TRUE(g[0] == 310 && g[1] == 240) << "a ghost is not back in the box";
    // The maze is left as it was.
    EXPECT_EQ(back.pillsLeft, before.pillsLeft);
    EXPECT_EQ(back.score, before.score);
    EXPECT_EQ(back.lives, caught.lives);
    EXPECT_EQ(back.level, 1);
    // The releases count again from the return to play.
    const int released = SoundPass(r, SND_MATERIALIZE, "start", d);
    ASSERT_GT(released, 0);
    EXPECT_EQ(At(r, released).frame - At(r, d + 152).frame, 100);
}
