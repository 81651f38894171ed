// The headless sound output: a silent device with no thread. Sys_PassEnd
// mixes on the virtual clock after every pass; with the capture on, the
// samples are kept.
#include <cstdio>
#include <vector>

#include "platform/AudioBackend.h"
#include "platform/Bindings.h"
#include "platform/Prefs.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessInternal.h"

namespace {
bool g_soundAvailable = true;
PSoundDevice* g_device = nullptr;
// Capture: samples are due for the whole virtual time so far, so rounding
// never accumulates.
bool g_capture = false;
uint64_t g_capturedMs = 0;
std::vector<int16_t> g_samples;
// A WAV data chunk counts its bytes in 32 bits.
constexpr size_t kMaxSamples = 0x7FFFFFF0u / 2;
bool g_capFull = false;

bool Open(PSoundDevice* device) {
    if (!g_soundAvailable || !device) return false;
    g_device = device;
    return true;
}

void Close(PSoundDevice* device) {
    if (device == g_device) g_device = nullptr;
}

// No output thread: nothing to guard against.
void NoLock(PSoundDevice*) {}

constexpr SndOutput kOutput = {Open, Close, NoLock, NoLock};

void ResetCapture() {
    g_capturedMs = 0;
    g_samples.clear();
    g_samples.shrink_to_fit();
    g_capFull = false;
}
}  // namespace

PSoundDevice* Snd_Open(WindowHandle /*window*/) { return Snd_OpenWithOutput(kOutput); }

void Headless_SetSoundAvailable(bool available) { g_soundAvailable = available; }

void Headless_SetAudioCapture(bool on) {
    ResetCapture();
    g_capture = on;
}

const int16_t* Headless_GetCapturedSamples(size_t* count) {
    if (count) *count = g_samples.size();
    return g_samples.data();
}

void Headless_ResetAudio() {
    g_soundAvailable = true;
    g_device = nullptr;
    g_capture = false;
    ResetCapture();
    // A run's options screen may have changed the player's choices.
    Prefs_Init(PPrefs());
    Snd_SetVolumes(100, 100);
    Bind_Set(Bind_Defaults());
    Bind_SetPadCapture(false);
}

void Headless_AdvanceAudio(uint64_t ms) {
    const uint64_t before = g_capturedMs * SND_DEVICE_RATE / 1000;
    g_capturedMs += ms;
    uint64_t n = g_capturedMs * SND_DEVICE_RATE / 1000 - before;
    if (g_capture && n > 0) {
        const uint64_t room = kMaxSamples - g_samples.size();
        if (n > room && !g_capFull) {
            std::fprintf(stderr, "headless: the audio capture is full; the rest is not kept\n");
            g_capFull = true;
        }
        const size_t kept = static_cast<size_t>(n < room ? n : room);
        const size_t at = g_samples.size();
        g_samples.resize(at + kept, 0);
        if (g_device && kept) Snd_Mix(g_device, g_samples.data() + at, static_cast<uint32_t>(kept));
        n -= kept;
    }
    // The samples not kept are mixed all the same, so one-shots end and
    // positions advance exactly as in a run that keeps them.
    static int16_t scratch[4096];
    while (n > 0 && g_device) {
        const uint32_t chunk = n < 4096 ? static_cast<uint32_t>(n) : 4096u;
        Snd_Mix(g_device, scratch, chunk);
        n -= chunk;
    }
}
