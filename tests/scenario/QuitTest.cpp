// Left Alt + Tab ends the run from the middle of a game, from play and from
// the pause dialog, and the high-score table is still written.
#include <gtest/gtest.h>

#include "scenario/Flow.h"

using namespace flow;

TEST(Quit, AltTabEndsTheRunFromPlayAndFromThePauseDialogSavingTheTable) {
    REQUIRE_DATA();
    const struct {
        const char* name;
        std::string script;
        int tabPass;
        int stateBefore;
    } cases[] = {
        {"play", WalkLeftGame() + Down(300, "LMENU") + Down(301, "TAB"), 301, STATE_PLAYING},
        {"pause dialog", WalkLeftGame() + Tap(170, "P") + Down(200, "LMENU") + Down(201, "TAB"), 201, STATE_PAUSED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        // A table the game did not write: it comes back in the game's layout.
        s.WriteData("hiscores.dat", "Q Z\t777\r\nRHO\t66\r\nSIGMA\t55\r\nTAU\t44\r\n\t3\r\n");
        const RunResult r = s.Run(c.script, Passes(2000));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(r.trace.size(), static_cast<size_t>(c.tabPass)) << "the run did not end with Alt+Tab";
        EXPECT_EQ(At(r, c.tabPass - 1).state, c.stateBefore);
        EXPECT_EQ(r.trace.back().state, STATE_QUIT);
        EXPECT_GT(r.trace.back().score, 0);
        EXPECT_EQ(s.ReadData("hiscores.dat"), "Q Z\t777\nRHO\t66\nSIGMA\t55\nTAU\t44\n\t3\n");
    }
}
