// Sound output through waveOut: 22,050 Hz, 16-bit mono, in a few small
// blocks kept queued by a thread of its own that runs the shared mixer. No
// device that opens: the game plays silent.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/AudioBackend.h"
#include "platform/DesktopReplay.h"
#include "platform/DesktopSound.h"
#include "platform/win32/Wide.h"
#include "platform/win32/Win32Backend.h"

namespace {
// Small, so a sound starts within a frame or two of being played; enough of
// them that a late thread does not run the queue dry.
constexpr int kBlocks = 4;
constexpr int kBlockFrames = 512;

struct Output {
    PSoundDevice* device = nullptr;
    HWAVEOUT wave = nullptr;
    HANDLE event = nullptr;
    HANDLE thread = nullptr;
    volatile LONG stop = 0;
    CRITICAL_SECTION lock;
    bool lockMade = false;
    WAVEHDR headers[kBlocks] = {};
    int16_t samples[kBlocks][kBlockFrames] = {};
};
Output g_out;
// The device of a game without sound out (no device, or --mute), moved on
// the game's clock.
std::string g_noDevice;  // why no device opened

DWORD WINAPI Feed(void*) {
    while (!g_out.stop) {
        for (WAVEHDR& h : g_out.headers) {
            if (h.dwFlags & WHDR_INQUEUE) continue;
            EnterCriticalSection(&g_out.lock);
            Snd_Mix(g_out.device, reinterpret_cast<int16_t*>(h.lpData), kBlockFrames);
            LeaveCriticalSection(&g_out.lock);
            waveOutWrite(g_out.wave, &h, sizeof h);
        }
        WaitForSingleObject(g_out.event, 100);
    }
    return 0;
}

void Release() {
    if (g_out.wave) {
        waveOutReset(g_out.wave);
        for (WAVEHDR& h : g_out.headers)
            if (h.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(g_out.wave, &h, sizeof h);
        waveOutClose(g_out.wave);
    }
    if (g_out.event) CloseHandle(g_out.event);
    if (g_out.lockMade) DeleteCriticalSection(&g_out.lock);
    g_out.wave = nullptr;
    g_out.event = nullptr;
    g_out.lockMade = false;
    g_out.device = nullptr;
}

bool Open(PSoundDevice* device) {
    if (!device || g_out.device) return false;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = SND_DEVICE_RATE;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = SND_DEVICE_RATE * 2;
    g_out.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!g_out.event) return false;
    const MMRESULT opened = waveOutOpen(&g_out.wave, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(g_out.event),
                                        0, CALLBACK_EVENT);
    if (opened != MMSYSERR_NOERROR) {
        g_noDevice = "waveOut error " + std::to_string(static_cast<unsigned>(opened));
        g_out.wave = nullptr;
        Release();
        return false;
    }
    InitializeCriticalSection(&g_out.lock);
    g_out.lockMade = true;
    g_out.device = device;
    for (int i = 0; i < kBlocks; ++i) {
        WAVEHDR& h = g_out.headers[i];
        h = WAVEHDR{};
        h.lpData = reinterpret_cast<LPSTR>(g_out.samples[i]);
        h.dwBufferLength = sizeof g_out.samples[i];
        waveOutPrepareHeader(g_out.wave, &h, sizeof h);
    }
    if (Desktop_OnSteadyClock()) Snd_UseGameClock(device);
    g_out.stop = 0;
    g_out.thread = CreateThread(nullptr, 0, Feed, nullptr, 0, nullptr);
    if (!g_out.thread) {
        Release();
        return false;
    }
    SetThreadPriority(g_out.thread, THREAD_PRIORITY_ABOVE_NORMAL);
    return true;
}

void Close(PSoundDevice* device) {
    if (!device || device != g_out.device) return;
    // The thread is gone before the mixer's device is: nothing mixes after this.
    InterlockedExchange(&g_out.stop, 1);
    SetEvent(g_out.event);
    WaitForSingleObject(g_out.thread, INFINITE);
    CloseHandle(g_out.thread);
    g_out.thread = nullptr;
    Release();
}

void Lock(PSoundDevice* device) {
    if (device && device == g_out.device) EnterCriticalSection(&g_out.lock);
}

void Unlock(PSoundDevice* device) {
    if (device && device == g_out.device) LeaveCriticalSection(&g_out.lock);
}

constexpr SndOutput kOutput = {Open, Close, Lock, Unlock};
}  // namespace

PSoundDevice* Snd_Open(WindowHandle /*window*/) { return Desktop_OpenSound(kOutput, g_noDevice); }

void Win32_AdvanceSound(uint32_t ms) {
    static uint64_t s_totalMs = 0;
    const uint64_t before = s_totalMs * SND_DEVICE_RATE / 1000;
    s_totalMs += ms;
    const uint64_t frames = s_totalMs * SND_DEVICE_RATE / 1000 - before;
    if (g_out.device) Snd_AdvanceClock(g_out.device, frames);
    if (PSoundDevice* silent = Desktop_SilentDevice()) Snd_AdvanceClock(silent, frames);
}
