// The pause dialog: opened from the game, the frozen clock and effects, No
// going on where the game stood, Yes abandoning it.
#include <gtest/gtest.h>

#include "scenario/Flow.h"

using namespace flow;

namespace {
// The pill eaten in pass 167 is still sounding three passes later.
constexpr int kPausePass = 170;

// The dialog's buttons: Yes (240, 250)-(300, 274), No (340, 250)-(400, 274).
std::string ClickAt(int pass, int x, int y) {
    return Move(pass - 2, x - kPointerX, y - kPointerY) + Click(pass);
}

int Count(const RunResult& r, int state) {
    int n = 0;
    for (const TraceLine& t : r.trace) n += t.state == state;
    return n;
}

bool MusicStopped(const RunResult& r) {
    return SoundPass(r, SND_MUSIC1, "stop") > 0 || SoundPass(r, SND_MUSIC2, "stop") > 0;
}
}  // namespace

TEST(Pause, EscapeOrPOpensItFreezingTheClockAndTheEffects) {
    REQUIRE_DATA();
    for (const char* key : {"ESCAPE", "P"}) {
        SCOPED_TRACE(key);
        Scenario s;
        const RunResult r =
            s.Run(WalkLeftGame() + Snap(kPausePass - 1, "play") + Tap(kPausePass, key) + Snap(200, "paused") +
                      Tap(260, "N"),
                  Passes(300));
        ASSERT_EQ(r.trace.size(), 300u) << r.err;
        const TraceLine& opened = At(r, kPausePass);
        EXPECT_EQ(opened.state, STATE_PAUSE_ENTER);
        EXPECT_EQ(At(r, kPausePass + 1).state, STATE_PAUSED);
        EXPECT_EQ(Span(r, kPausePass + 1), 260 - kPausePass - 1);
        for (int pass = kPausePass + 1; pass < 260; ++pass) {
            const TraceLine& t = At(r, pass);
            ASSERT_EQ(t.frame, opened.frame) << "the clock ran in pass " << pass;
            ASSERT_EQ(t.player, opened.player) << "pass " << pass;
            ASSERT_EQ(t.ghosts, opened.ghosts) << "pass " << pass;
        }
        // The pill sound stops with the dialog and goes on after it.
        EXPECT_TRUE(At(r, kPausePass + 1).HasSound(SND_REG_PILL, "stop"));
        EXPECT_FALSE(MusicStopped(r)) << "the music stopped";
        EXPECT_EQ(At(r, 260).state, STATE_PLAYING);
        EXPECT_EQ(At(r, 260).frame, opened.frame + 1);
        EXPECT_TRUE(At(r, 260).HasSound(SND_REG_PILL, "resume"));
        EXPECT_NE(At(r, 299).player, opened.player) << "play did not go on";

        // The dialog over the frozen game; the HUD row stays as it was.
        const Shot play = ReadShot(s.ShotPath("play"));
        const Shot paused = ReadShot(s.ShotPath("paused"));
        ASSERT_TRUE(play.ok && paused.ok);
        EXPECT_GT(DiffCount(play, paused, 215, 170, 425, 290), 5000);
        EXPECT_EQ(DiffCount(play, paused, 0, 0, 640, 20), 0);
    }
}

TEST(Pause, NoResumesTheSavedStateWithItsDeadline) {
    REQUIRE_DATA();
    Scenario s;
    const RunResult plain = s.Run(WalkLeftGame(), Passes(1300));
    const int d = FirstPass(plain, STATE_PLAYER_DYING);
    const int respawn = FirstPass(plain, STATE_RESPAWN);
    ASSERT_GT(d, 0) << plain.err;
    ASSERT_GT(respawn, d);
    const struct {
        const char* name;
        int pausePass;
        int from;       // the state whose pass sees the key
        int saved;      // the state that goes on
        int nextState;  // the next timed change after it
        std::string no;
        int soundPaused;  // an effect playing when the dialog opened, or -1
        int passes;
    } cases[] = {
        {"get-ready, N", 50, STATE_GET_READY, STATE_GET_READY, STATE_PLAYING, Tap(100, "N"), -1, 300},
        {"get-ready, Space", 50, STATE_GET_READY, STATE_GET_READY, STATE_PLAYING, Tap(100, "SPACE"), -1, 300},
        // The title's click, the last effect of the set, still sounds.
        {"get-ready over the click, N", kFirstGetReadyPass + 2, STATE_GET_READY, STATE_GET_READY, STATE_PLAYING,
         Tap(100, "N"), SND_BONUS_EAT, 300},
        {"dying, N", d + 10, STATE_PLAYER_DYING, STATE_PLAYER_DYING, STATE_RESPAWN, Tap(d + 60, "N"), SND_PLAYER_DIE, d + 250},
        {"dying, click on No", d + 10, STATE_PLAYER_DYING, STATE_PLAYER_DYING, STATE_RESPAWN, ClickAt(d + 60, 370, 262), SND_PLAYER_DIE,
         d + 250},
        // P in the one pass of the resume state saves play; the next catch
        // comes at the same frame.
        {"resume, N", respawn + 2, STATE_RESUME, STATE_PLAYING, STATE_PLAYER_DYING, Tap(respawn + 40, "N"), -1, 1300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = s.Run(WalkLeftGame() + Tap(c.pausePass, "P") + c.no, Passes(c.passes));
        ASSERT_EQ(r.trace.size(), static_cast<size_t>(c.passes)) << r.err;
        ASSERT_EQ(At(r, c.pausePass - 1).state, c.from);
        ASSERT_EQ(At(r, c.pausePass).state, STATE_PAUSE_ENTER);
        const int paused = Count(r, STATE_PAUSED);
        ASSERT_GT(paused, 20);
        const int back = c.pausePass + 1 + paused;
        EXPECT_EQ(At(r, back).state, c.saved);
        EXPECT_EQ(At(r, back).frame, At(r, c.pausePass).frame + 1);
        // The paused frames did not count: the next change comes at the
        // same frame as without the pause.
        const int next = FirstPass(r, c.nextState, back);
        const int plainNext = FirstPass(plain, c.nextState, c.pausePass);
        ASSERT_GT(next, 0);
        ASSERT_GT(plainNext, 0);
        EXPECT_EQ(At(r, next).frame, At(plain, plainNext).frame);
        EXPECT_EQ(next - plainNext, paused);
        if (c.soundPaused >= 0) {
            EXPECT_TRUE(At(r, c.pausePass + 1).HasSound(c.soundPaused, "stop"));
            EXPECT_TRUE(At(r, back).HasSound(c.soundPaused, "resume"));
        }
        EXPECT_FALSE(MusicStopped(r));
    }
}

TEST(Pause, YesAbandonsTheGameForTheHighScorePage) {
    REQUIRE_DATA();
    const struct {
        const char* name;
        std::string yes;
    } cases[] = {
        {"Y", Tap(220, "Y")},
        {"Escape pressed again", Tap(220, "ESCAPE")},
        {"click on Yes", ClickAt(220, 270, 262)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        // The game's 20 points would enter this table: abandoning must not
        // offer them.
        s.WriteData("hiscores.dat", LowTable());
        const RunResult r = s.Run(WalkLeftGame() + Tap(kPausePass, "ESCAPE") + c.yes, Passes(630));
        ASSERT_EQ(r.trace.size(), 630u) << r.err;
        EXPECT_EQ(At(r, 219).state, STATE_PAUSED);
        EXPECT_EQ(At(r, 220).state, STATE_TITLE_HISCORES);
        EXPECT_EQ(At(r, 220).frame, At(r, kPausePass).frame + 1) << "the clock did not start again";
        EXPECT_EQ(Span(r, 220), 400);
        EXPECT_EQ(At(r, 620).state, STATE_TITLE_CREDITS);
        EXPECT_EQ(SoundPass(r, SND_REG_PILL, "resume"), -1) << "a paused effect went on";
        EXPECT_EQ(FirstPass(r, STATE_NAME_ENTRY), -1);
        EXPECT_EQ(s.ReadData("hiscores.dat"), LowTable()) << "a game that added no row writes nothing";
    }
}

TEST(Pause, NeitherAHeldEscapeNorAClickBesideTheButtonsEndsIt) {
    REQUIRE_DATA();
    Scenario s;
    // Escape goes down in play and stays down into the dialog; a click
    // between the buttons and one on the dialog's title; then a new press.
    const std::string script = WalkLeftGame() + Down(kPausePass, "ESCAPE") + Up(200, "ESCAPE") +
                               ClickAt(205, 320, 262) + ClickAt(215, 320, 180) + Down(230, "ESCAPE");
    const RunResult r = s.Run(script, Passes(240));
    ASSERT_EQ(r.trace.size(), 240u) << r.err;
    EXPECT_EQ(At(r, kPausePass).state, STATE_PAUSE_ENTER);
    EXPECT_EQ(At(r, 205).mouse[0], 320);
    EXPECT_EQ(Span(r, kPausePass + 1), 230 - kPausePass - 1);
    EXPECT_EQ(At(r, 230).state, STATE_TITLE_HISCORES);
}

// A window that loses the focus during a game opens the dialog as Escape
// does; N resumes once the focus is back. On the title it changes nothing.
TEST(Pause, AWindowLosingTheFocusOpensItInPlayButNotOnTheTitle) {
    REQUIRE_DATA();
    Scenario s;
    const RunResult r = s.Run(WalkLeftGame() + Line(kPausePass, "focus out") + Line(230, "focus in") + Tap(240, "N"),
                              Passes(300));
    ASSERT_EQ(r.trace.size(), 300u) << r.err;
    const TraceLine& opened = At(r, kPausePass);
    EXPECT_EQ(At(r, kPausePass - 1).state, STATE_PLAYING);
    EXPECT_EQ(opened.state, STATE_PAUSE_ENTER);
    EXPECT_EQ(At(r, kPausePass + 1).state, STATE_PAUSED);
    EXPECT_EQ(Span(r, kPausePass + 1), 240 - kPausePass - 1) << "paused until N";
    EXPECT_EQ(At(r, 239).frame, opened.frame) << "the clock stopped";
    EXPECT_EQ(At(r, 240).state, STATE_PLAYING);

    Scenario title;
    const RunResult t = title.Run(Line(10, "focus out") + Line(900, "focus in"), Passes(1000));
    ASSERT_EQ(t.trace.size(), 1000u) << t.err;
    bool turned = false;
    for (const TraceLine& line : t.trace) {
        ASSERT_LE(line.state, STATE_TITLE_HISCORES) << "pass " << line.pass;
        ASSERT_EQ(line.frame, line.pass + 1) << "the clock stopped in pass " << line.pass;
        turned = turned || line.state != t.trace.front().state;
    }
    EXPECT_TRUE(turned) << "the title pages turn without the focus too";
}
