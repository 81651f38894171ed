// The sound system on a machine without a sound device.
#include "audio/SoundSystem.h"

#include "AudioTestUtil.h"

namespace audiotest {
namespace {

TEST(SoundSystemTest, NoDeviceLeavesTheGameSilentWithoutAMessage) {
    Headless_Reset();
    Sys_SetFatalHook(ThrowFatal);
    Headless_SetSoundAvailable(false);
    CSoundSystem system;
    EXPECT_NO_THROW(system.Init());
    EXPECT_EQ(system.GetDirectSound(), nullptr);
    EXPECT_EQ(Headless_GetMessageCount(), 0);
    // A later device is not "already initialized": there never was one.
    Headless_SetSoundAvailable(true);
    EXPECT_NO_THROW(system.Init());
    EXPECT_NE(system.GetDirectSound(), nullptr);
    system.Release();
    system.Release();
    EXPECT_EQ(system.GetDirectSound(), nullptr);
    Sys_SetFatalHook(nullptr);
    Headless_Reset();
}

}  // namespace
}  // namespace audiotest
