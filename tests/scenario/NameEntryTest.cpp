// A final score that enters the high-score table: name entry after game
// over, the high-score page, the new row in the file at the end of the run.
#include <gtest/gtest.h>

#include "scenario/Flow.h"

using namespace flow;

namespace {
// The pass in which name entry began; 0 when it did not last until kTypePass.
int NameEntryBegan(const RunResult& r) {
    const int e = FirstPass(r, STATE_NAME_ENTRY);
    if (e <= 0 || static_cast<int>(r.trace.size()) < kTypePass) return 0;
    return At(r, kTypePass - 1).state == STATE_NAME_ENTRY && Span(r, e) >= kTypePass - e ? e : 0;
}
}  // namespace

TEST(NameEntry, AQualifyingScoreIsNamedAndSavedBelowAnEqualScore) {
    REQUIRE_DATA();
    Scenario s;
    s.WriteData("hiscores.dat", LowTable());
    const int t = kTypePass;
    // ZOX, Backspace, E, Return; the run then ends (the window closes).
    const std::string typing = Tap(t, "Z") + Tap(t + 10, "O") + Tap(t + 20, "X") + Tap(t + 30, "BACK") +
                               Tap(t + 40, "E") + Snap(t + 45, "name") + Tap(t + 50, "RETURN") +
                               Snap(t + 60, "hiscores");
    const RunResult r = s.Run(WalkLeftGame() + typing, Passes(t + 70));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const int e = NameEntryBegan(r);
    ASSERT_GT(e, 0) << "no name entry waiting at pass " << t;
    const int g = FirstPass(r, STATE_GAME_OVER);
    EXPECT_EQ(e - g, 400) << "name entry follows the full game-over screen";
    EXPECT_EQ(At(r, e).score, kWalkScore);
    EXPECT_NE(At(r, t).ghosts, At(r, e).ghosts) << "the ghosts stopped roaming";
    EXPECT_EQ(Span(r, e), t + 50 - e);
    EXPECT_EQ(At(r, t + 50).state, STATE_TITLE_HISCORES);
    EXPECT_EQ(Span(r, t + 50), 21);  // up to the end of the run
    // 20 points tie CCC and go below it; EEE drops out.
    EXPECT_EQ(s.ReadData("hiscores.dat"), "AAA\t50\nBBB\t40\nCCC\t20\nZOE\t20\nDDD\t10\n");

    // The name screen over the maze, then the table on the title panel.
    const Shot name = ReadShot(s.ShotPath("name"));
    const Shot page = ReadShot(s.ShotPath("hiscores"));
    ASSERT_TRUE(name.ok && page.ok);
    EXPECT_GT(DiffCount(name, page, 230, 160, 420, 310), 1000);
}

TEST(NameEntry, QuittingDuringItSavesTheRowWithoutAName) {
    REQUIRE_DATA();
    Scenario s;
    s.WriteData("hiscores.dat", LowTable());
    const int t = kTypePass;
    const RunResult r =
        s.Run(WalkLeftGame() + Tap(t, "Q") + Down(t + 10, "LMENU") + Down(t + 11, "TAB"), Passes(t + 100));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_GT(NameEntryBegan(r), 0) << "no name entry waiting at pass " << t;
    ASSERT_EQ(r.trace.size(), static_cast<size_t>(t + 11));
    EXPECT_EQ(r.trace.back().state, STATE_QUIT);
    // The typed letter is not the row's name until Return confirms it.
    EXPECT_EQ(s.ReadData("hiscores.dat"), "AAA\t50\nBBB\t40\nCCC\t20\n\t20\nDDD\t10\n");
}
