// Sound output on SDL2: one audio device whose callback runs the shared
// mixer. SDL holds the device lock while the callback runs, so the mixer's
// lock is SDL's device lock.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/AudioBackend.h"
#include "platform/DesktopReplay.h"
#include "platform/DesktopSound.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/Replay.h"

namespace {
// Small, so a sound starts within a frame or two of being played.
constexpr Uint16 kBufferFrames = 512;
constexpr int kMaxDevices = 4;

struct Output {
    PSoundDevice* device = nullptr;
    SDL_AudioDeviceID id = 0;
};
Output g_outputs[kMaxDevices];
// The device of a game without sound out (no device, or --mute), moved on
// the game's clock.
std::string g_noDevice;  // why no device opened

// The sound library's own messages (a machine without a sound card gets a
// screenful from the driver it tries) go nowhere while it starts; the game
// says in one line of its own what came of it.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

SDL_AudioDeviceID FindId(const PSoundDevice* device) {
    if (!device) return 0;
    for (const Output& o : g_outputs)
        if (o.device == device) return o.id;
    return 0;
}

void SDLCALL Fill(void* userdata, Uint8* stream, int len) {
    // The device format is exactly mono S16 (no changes allowed at open).
    Snd_Mix(static_cast<PSoundDevice*>(userdata), reinterpret_cast<int16_t*>(stream),
            static_cast<uint32_t>(len) / sizeof(int16_t));
}

bool Open(PSoundDevice* device) {
    if (!device || FindId(device)) return false;
    Output* slot = nullptr;
    for (Output& o : g_outputs)
        if (!o.device) {
            slot = &o;
            break;
        }
    if (!slot) return false;
    QuietStderr quiet;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        g_noDevice = std::string("no audio driver: ") + SDL_GetError();
        return false;
    }

    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = static_cast<int>(SND_DEVICE_RATE);
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferFrames;
    want.callback = Fill;
    want.userdata = device;
    SDL_AudioSpec have;
    // SDL converts to whatever the hardware wants, so the callback always
    // sees the device format.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        g_noDevice = SDL_GetError();
        return false;
    }
    slot->device = device;
    slot->id = id;
    if (Desktop_OnSteadyClock()) Snd_UseGameClock(device);
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void Close(PSoundDevice* device) {
    for (Output& o : g_outputs) {
        if (o.device != device || !device) continue;
        // Closing waits for a running callback, so the mixer is not touched
        // after this returns.
        SDL_CloseAudioDevice(o.id);
        o = Output{};
    }
}

void Lock(PSoundDevice* device) {
    if (const SDL_AudioDeviceID id = FindId(device)) SDL_LockAudioDevice(id);
}

void Unlock(PSoundDevice* device) {
    if (const SDL_AudioDeviceID id = FindId(device)) SDL_UnlockAudioDevice(id);
}

constexpr SndOutput kOutput = {Open, Close, Lock, Unlock};
}  // namespace

PSoundDevice* Snd_Open(WindowHandle /*window*/) { return Desktop_OpenSound(kOutput, g_noDevice); }

void Sdl_InitAudio() {
    QuietStderr quiet;
    SDL_InitSubSystem(SDL_INIT_AUDIO);
}

void Sdl_AdvanceSound(uint32_t ms) {
    // Samples are due for the whole time so far, so rounding never
    // accumulates (as on the headless machine).
    static uint64_t s_totalMs = 0;
    const uint64_t before = s_totalMs * SND_DEVICE_RATE / 1000;
    s_totalMs += ms;
    const uint64_t frames = s_totalMs * SND_DEVICE_RATE / 1000 - before;
    for (const Output& o : g_outputs)
        if (o.device) Snd_AdvanceClock(o.device, frames);
    if (PSoundDevice* silent = Desktop_SilentDevice()) Snd_AdvanceClock(silent, frames);
}
