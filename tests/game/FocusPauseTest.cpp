// A window that loses the focus during a game opens the pause dialog, as
// Escape does; on the title screen it changes nothing.
#include <gtest/gtest.h>

#include "game/MazeGame.h"
#include "platform/InputDevice.h"

namespace {

// Plays the real game through MazeGame and takes the focus away in a chosen state, then reads the
// recorded passes to see what followed. Each FocusCase runs the same script: reach the state, drop
// the focus, wait for the pause, give the focus back, hold N and stop once the pause has ended.
// The callback only notes pass numbers and drives keys and focus; the checks run after Run has
// returned. A separate test drops the focus on the title screen and expects the pages and the
// frame count to go on.
struct FocusCase {
    const char* name;
    int state;          // the focus goes when this state is first seen
    bool lanePill;      // the test maze with one pill to the left (level clear), else the real maze
};

class FocusPause : public testing::TestWithParam<FocusCase> {};

TEST_P(FocusPause, OpensTheDialogAndNResumesWhereItWas) {
    const FocusCase& c = GetParam();
    MazeGame rig;
    if (c.lanePill) {
        TestMaze m;
        m.AddTrapBox();
        m.Row(19, 12, 13, '5');
        m.Set(12, 19, '0');  // the only pill: eating it clears the level
        rig.WriteMaze(m);
    }
    // Pass numbers count from 1, so -1 can stand for "not seen yet", and pass n is found at
    // passes[n - 1].
    int lostAt = -1, pausedAt = -1, resumedAt = -1;
    int32_t frameAtLoss = 0;
    rig.Run(
        [&](MazeGame& r, const PassProbe& p) {
            const int pass = r.PassCount();
            if (lostAt < 0) {
                if (c.lanePill && p.state == STATE_PLAYING) r.Hold(SC_LEFT);
                if (p.state == c.state) {
                    lostAt = pass;
                    frameAtLoss = p.frame;
                    r.ReleaseKeys();
                    Headless_SetFocus(false);
                }
                return;
            }
            if (pausedAt < 0 && p.state == STATE_PAUSED) pausedAt = pass;
            // The dialog has to stay open for 50 passes without input before N is pressed, so a
            // pause that ended by itself would show up in the last loop.
            if (pausedAt > 0 && pass == pausedAt + 50) {
                Headless_SetFocus(true);
                r.Hold(SC_N);
            }
            if (pausedAt > 0 && pass == pausedAt + 52) r.ReleaseKeys();
            if (pausedAt > 0 && resumedAt < 0 && p.state != STATE_PAUSED) {
                resumedAt = pass;
                r.Stop();
            }
        },
        3000);
    ASSERT_GT(lostAt, 0) << c.name << " was never reached";
    ASSERT_GT(pausedAt, 0) << "no pause after the focus went in " << c.name;
    EXPECT_LE(pausedAt - lostAt, 2) << "the dialog opens at once";
    const auto& passes = rig.Passes();
    EXPECT_EQ(passes[static_cast<size_t>(pausedAt - 1)].probe.frame - frameAtLoss, 1)
        << "the frame clock stops as Escape stops it";
    ASSERT_GT(resumedAt, 0) << "N did not resume";
    EXPECT_EQ(passes[static_cast<size_t>(resumedAt - 1)].probe.state, c.state) << "back where the game was";
    // Both ends are left out: with a pause at pass 10 and the resume at pass 62, indices 10 to 60
    // are passes 11 to 61.
    for (int i = pausedAt; i < resumedAt - 1; ++i)
        EXPECT_EQ(passes[static_cast<size_t>(i)].probe.state, STATE_PAUSED) << "pass " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(PlayStates, FocusPause,
                         testing::Values(FocusCase{"get-ready", STATE_GET_READY, false},
                                         FocusCase{"play", STATE_PLAYING, false},
                                         FocusCase{"dying", STATE_PLAYER_DYING, false},
                                         FocusCase{"level clear", STATE_LEVEL_CLEAR, true}),
                         [](const testing::TestParamInfo<FocusCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "get-ready" has to become "get_ready".
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == ' ' || ch == '-') ch = '_';
                             return n;
                         });

TEST(FocusPause, OnTheTitleScreenTheFocusChangesNothing) {
    MazeGame rig;
    int titleAt = -1;
    rig.Run(
        [&](MazeGame& r, const PassProbe& p) {
            // Back to the title the player's way: Escape, then Y.
            if (titleAt < 0) {
                if (p.state == STATE_GET_READY) r.Hold(SC_ESCAPE);
                if (p.state == STATE_PAUSED) r.Hold(SC_Y);
                if (p.state == STATE_TITLE_HISCORES) {
                    titleAt = r.PassCount();
                    r.ReleaseKeys();
                    Headless_SetFocus(false);
                }
            }
            if (titleAt > 0 && r.PassCount() == titleAt + 900) r.Stop();
        },
        2000);
    ASSERT_GT(titleAt, 0) << "Escape and Y did not lead back to the title";
    const auto& passes = rig.Passes();
    bool turned = false;
    // Index titleAt is the pass after the one that reached the title, so passes[i - 1] exists from
    // the first round on.
    for (size_t i = static_cast<size_t>(titleAt); i < passes.size(); ++i) {
        // This relies on the order of the state values: a pause or a play state has to be greater
        // than STATE_TITLE_HISCORES.
        EXPECT_LE(passes[i].probe.state, STATE_TITLE_HISCORES) << "pass " << i + 1;
        turned = turned || passes[i].probe.state != STATE_TITLE_HISCORES;
        EXPECT_EQ(passes[i].probe.frame, passes[i - 1].probe.frame + 1) << "the clock runs on, pass " << i + 1;
    }
    EXPECT_TRUE(turned) << "the title pages turn by themselves while the window has no focus";
}

}  // namespace
