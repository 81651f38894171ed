// A machine without a sound device: the game runs silent, through the
// title screen and a game, and ends normally.
#include <gtest/gtest.h>

#include "platform/InputDevice.h"
#include "scenario/Flow.h"
#include "support/GameRunner.h"
#include "platform/headless/Headless.h"

using namespace flow;

TEST(Silent, WithoutASoundDeviceTheGameRunsAndReportsNoSound) {
    REQUIRE_DATA();
    GameRunner run;
    run.WriteData("hiscores.dat", HighTable());
    Headless_SetSoundAvailable(false);
    // Return after pass 5 starts a game; Left from pass 160 eats two pills.
    run.Run(400, [](int pass, const PassProbe&) {
        Headless_SetKey(SC_RETURN, pass == 5);
        Headless_SetKey(SC_LEFT, pass >= kWalkPass);
    });
    ASSERT_EQ(run.Passes().size(), 400u);
    EXPECT_EQ(run.LastState(), STATE_QUIT);
    int sounds = 0, played = 0;
    for (const PassRecord& p : run.Passes()) {
        sounds += static_cast<int>(p.sounds.size());
        played += p.probe.state == STATE_PLAYING;
    }
    EXPECT_EQ(sounds, 0);
    EXPECT_GT(played, 150);
    EXPECT_EQ(run.Passes().back().probe.score, kWalkScore) << "the pills were not eaten";
    EXPECT_EQ(run.ReadData("hiscores.dat"), HighTable()) << "a game that added no row writes nothing";
}

TEST(Silent, TheSameGameWithASoundDeviceReportsItsSounds) {
    REQUIRE_DATA();
    // The silent run above counts for something only if this one is heard.
    GameRunner run;
    run.Run(400, [](int pass, const PassProbe&) {
        Headless_SetKey(SC_RETURN, pass == 5);
        Headless_SetKey(SC_LEFT, pass >= kWalkPass);
    });
    ASSERT_EQ(run.Passes().size(), 400u);
    bool music = false, click = false, pill = false;
    for (const PassRecord& p : run.Passes())
        for (const PassSound& snd : p.sounds) {
            music |= snd.index == SND_MUSIC1 && snd.event == 0;
            click |= snd.index == SND_BONUS_EAT && snd.event == 0;
            pill |= snd.index == SND_REG_PILL && snd.event == 0;
        }
    EXPECT_TRUE(music && click && pill);
    EXPECT_EQ(run.Passes().back().probe.score, kWalkScore);
}
