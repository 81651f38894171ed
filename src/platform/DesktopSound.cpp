/*
 * Opens the backend's output or, when muted or when that fails, a silent device that
 * Desktop_AdvanceSilentSound moves on by elapsed time. OpenSilent and CloseSilent keep g_silent on
 * the one open silent device, so a second open is refused.
 */
#include "platform/DesktopSound.h"

#include <cstdio>

#include "platform/Audio.h"

namespace {
PSoundDevice* g_silent = nullptr;

bool OpenSilent(PSoundDevice* device) {
    if (g_silent) return false;
    g_silent = device;
    return true;
}

void CloseSilent(PSoundDevice* device) {
    if (device == g_silent) g_silent = nullptr;
}

// No output thread: nothing to guard against.
void NoLock(PSoundDevice*) {}

constexpr SndOutput kSilentOutput = {OpenSilent, CloseSilent, NoLock, NoLock};
}  // namespace

PSoundDevice* Desktop_OpenSound(const SndOutput& output, const std::string& noDevice) {
    if (!Snd_IsMuted())
        if (PSoundDevice* device = Snd_OpenWithOutput(output)) return device;
    if (Snd_IsMuted())
        std::fprintf(stderr, "Vornix: sound is off (--mute)\n");
    else
        std::fprintf(stderr, "Vornix: no sound device (%s); playing without sound\n", noDevice.c_str());
    return Snd_OpenSilent(kSilentOutput);
}

PSoundDevice* Desktop_SilentDevice() { return g_silent; }

void Desktop_AdvanceSilentSound(uint32_t ms) {
    static uint64_t s_totalMs = 0;
    // Subtracting two rounded-down totals loses no fraction over time: at a rate of 44100, steps
    // of 1 ms would give 44 frames nine times, then 45.
    const uint64_t before = s_totalMs * SND_DEVICE_RATE / 1000;
    s_totalMs += ms;
    if (g_silent) Snd_AdvanceClock(g_silent, s_totalMs * SND_DEVICE_RATE / 1000 - before);
}
