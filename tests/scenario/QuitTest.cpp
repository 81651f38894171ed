// Left Alt + Tab: held Alt then Tab (or both in one pass) ends the run in that
// pass, from the title, from play and from the pause dialog, and the
// high-score table is still written; Tab held before Alt is no quit.
#include <gtest/gtest.h>

#include "scenario/Flow.h"

using namespace flow;

TEST(Quit, LeftAltThenTabEndsTheRunInThatPassSavingTheTable) {
    REQUIRE_DATA();
    const struct {
        const char* name;
        std::string script;
        int passes;
        int tabPass;      // the pass the run ends in; 0: it runs to the limit
        int stateBefore;  // in the pass before the quit; -1: not checked
    } cases[] = {
        {"title, Alt held first", Down(5, "LMENU") + Down(6, "TAB"), 100, 6, STATE_TITLE_POINTS},
        {"title, both in one pass", Down(3, "LMENU") + Down(3, "TAB"), 50, 3, -1},
        {"title, Tab held first", Down(3, "TAB") + Down(5, "LMENU"), 20, 0, -1},
        {"play", WalkLeftGame() + Down(300, "LMENU") + Down(301, "TAB"), 2000, 301, STATE_PLAYING},
        {"pause dialog", WalkLeftGame() + Tap(170, "P") + Down(200, "LMENU") + Down(201, "TAB"), 2000, 201,
         STATE_PAUSED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        // No row added: the table stays byte for byte, in its own layout.
        const char* table = "Q Z\t777\r\nRHO\t66\r\nSIGMA\t55\r\nTAU\t44\r\n\t3\r\n";
        s.WriteData("hiscores.dat", table);
        const RunResult r = s.Run(c.script, Passes(c.passes));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        if (c.tabPass == 0) {
            ASSERT_EQ(r.trace.size(), static_cast<size_t>(c.passes));
            for (const TraceLine& t : r.trace) EXPECT_NE(t.state, STATE_QUIT) << "pass " << t.pass;
        } else {
            ASSERT_EQ(r.trace.size(), static_cast<size_t>(c.tabPass)) << "the run did not end with Alt+Tab";
            EXPECT_EQ(r.trace.back().state, STATE_QUIT);
            if (c.stateBefore >= 0) {
                EXPECT_EQ(At(r, c.tabPass - 1).state, c.stateBefore);
            }
        }
        EXPECT_EQ(s.ReadData("hiscores.dat"), table);
    }
}
