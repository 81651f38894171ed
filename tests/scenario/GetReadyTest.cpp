// Get-ready at the start of a level, and the ghosts leaving the box one by
// one after it.
#include <gtest/gtest.h>

#include <set>

#include "scenario/Flow.h"

using namespace flow;

namespace {
constexpr int kBoxX = 310, kBoxY = 240;  // where the ghosts wait
constexpr int kExitY = 180;              // the box exit, straight above
constexpr int kReleaseInterval = 100;    // level 1
}  // namespace

TEST(GetReady, LastsOneHundredFiftyFramesShowingTheLevelAndNoGhosts) {
    REQUIRE_DATA();
    Scenario s;
    const RunResult r = s.Run(StartGame() + Snap(100, "ready") + Snap(kFirstPlayPass + 2, "play"), Passes(160));
    ASSERT_EQ(r.trace.size(), 160u) << r.err;
    ASSERT_EQ(FirstPass(r, STATE_GET_READY), kFirstGetReadyPass);
    EXPECT_EQ(Span(r, kFirstGetReadyPass), 150);
    EXPECT_EQ(At(r, kFirstPlayPass).state, STATE_PLAYING);
    EXPECT_EQ(At(r, kFirstPlayPass).frame - At(r, kFirstGetReadyPass).frame, 150);
    for (int pass = kFirstGetReadyPass; pass < kFirstPlayPass; ++pass) {
        const TraceLine& t = At(r, pass);
        ASSERT_EQ(t.player[0], 310) << "pass " << pass;
        ASSERT_EQ(t.player[1], 380) << "pass " << pass;
        for (const auto& g : t.ghosts) ASSERT_TRUE(g[0] == kBoxX && g[1] == kBoxY) << "pass " << pass;
    }

    const Shot ready = ReadShot(s.ShotPath("ready"));
    const Shot play = ReadShot(s.ShotPath("play"));
    ASSERT_TRUE(ready.ok && play.ok);
    // The level text: what play draws at (270, 0) and get-ready does not is
    // the text; get-ready shows the same pixels 200 lines lower.
    int text = 0, moved = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 270; x < 370; ++x)
            if (ready.At(x, y) != play.At(x, y)) {
                ++text;
                moved += ready.At(x, y + 200) == play.At(x, y);
            }
    EXPECT_GT(text, 200) << "no level text at the top during play";
    EXPECT_EQ(moved, text) << "get-ready does not show LEVEL 01 at (270, 200)";
    // No ghosts: the colours of the ghost in the box during play appear
    // nowhere in the get-ready frame.
    std::set<int> readyColours(ready.index.begin(), ready.index.end());
    int ghostOnly = 0;
    for (int y = kBoxY; y < kBoxY + 20; ++y)
        for (int x = kBoxX; x < kBoxX + 20; ++x) ghostOnly += readyColours.count(play.At(x, y)) == 0;
    EXPECT_GT(ghostOnly, 100);
}

TEST(GetReady, GhostIMaterialisesAfterIPlusOneReleaseIntervalsAndLeavesTheBox) {
    REQUIRE_DATA();
    Scenario s;
    // The player stands at the start; the first catch comes long after the
    // four releases.
    const RunResult r = s.Run(StartGame(), Passes(700));
    ASSERT_EQ(r.trace.size(), 700u) << r.err;
    const int start = At(r, kFirstPlayPass).frame;  // play's first frame, + 1
    const int dying = FirstPass(r, STATE_PLAYER_DYING);
    const int caught = dying > 0 ? dying : 1 << 30;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("ghost " + std::to_string(i));
        const int release = SoundPass(r, SND_MATERIALIZE + i, "start");
        ASSERT_GT(release, 0) << "never materialised";
        EXPECT_EQ(At(r, release).frame - start, (i + 1) * kReleaseInterval);
        EXPECT_EQ(SoundPass(r, SND_MATERIALIZE + i, "start", release + 1), -1) << "materialised twice";
        // Waiting unchanged in the box until then.
        for (int pass = kFirstPlayPass; pass < release; ++pass) {
            const auto& g = At(r, pass).ghosts[i];
            ASSERT_TRUE(g[0] == kBoxX && g[1] == kBoxY && g[3] == 0) << "moved early in pass " << pass;
        }
        EXPECT_NE(At(r, release).ghosts[i][3], 0) << "no materialise animation";
        // Then up and out through the exit.
        int out = -1;
        for (int pass = release; pass <= release + 100 && pass < caught; ++pass)
            if (At(r, pass).ghosts[i][0] == kBoxX && At(r, pass).ghosts[i][1] == kExitY) {
                out = pass;
                break;
            }
        EXPECT_GT(out, release) << "did not reach the box exit";
    }
}
