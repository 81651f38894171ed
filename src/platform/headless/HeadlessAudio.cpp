// The headless sound output: a silent device with no thread. The driver
// mixes on the virtual clock after every pass; with --audio the samples are
// kept and written out as a WAV file.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/AudioBackend.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessRig.h"

namespace {
bool g_soundAvailable = true;
PSoundDevice* g_device = nullptr;
// Capture: samples are due for the whole virtual time so far, so rounding
// never accumulates.
uint64_t g_capturedMs = 0;
std::vector<int16_t> g_samples;
// A WAV data chunk counts its bytes in 32 bits.
constexpr size_t kMaxSamples = 0x7FFFFFF0u / 2;
bool g_capFull = false;

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, static_cast<uint16_t>(v));
    Put16(p + 2, static_cast<uint16_t>(v >> 16));
}
}  // namespace

void Headless_SetSoundAvailable(bool available) { g_soundAvailable = available; }

bool SndBackend_Open(PSoundDevice* device) {
    if (!g_soundAvailable || !device) return false;
    g_device = device;
    return true;
}

void SndBackend_Close(PSoundDevice* device) {
    if (device == g_device) g_device = nullptr;
}

void SndBackend_Lock(PSoundDevice*) {}
void SndBackend_Unlock(PSoundDevice*) {}

void Headless_ResetCapture() {
    g_capturedMs = 0;
    g_samples.clear();
    g_samples.shrink_to_fit();
    g_capFull = false;
}

void Headless_ResetAudio() {
    g_soundAvailable = true;
    g_device = nullptr;
    Headless_ResetCapture();
}

void Headless_AdvanceAudio(uint64_t ms, bool keep) {
    const uint64_t before = g_capturedMs * SND_DEVICE_RATE / 1000;
    g_capturedMs += ms;
    uint64_t n = g_capturedMs * SND_DEVICE_RATE / 1000 - before;
    if (keep && n > 0) {
        const uint64_t room = kMaxSamples - g_samples.size();
        if (n > room && !g_capFull) {
            std::fprintf(stderr, "vornix-headless: the audio capture is full; the rest is not recorded\n");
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

size_t Headless_CapturedSamples() { return g_samples.size(); }

bool Headless_WriteWav(const char* path) {
    if (!path) return false;
    const uint32_t dataBytes = static_cast<uint32_t>(g_samples.size() * 2);
    uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    Put32(h + 16, 16);
    Put16(h + 20, 1);  // PCM
    Put16(h + 22, 1);  // mono
    Put32(h + 24, SND_DEVICE_RATE);
    Put32(h + 28, SND_DEVICE_RATE * 2);
    Put16(h + 32, 2);
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h;
    // Samples go out little-endian whatever the host order.
    uint8_t block[4096];
    size_t fill = 0;
    for (size_t i = 0; ok && i < g_samples.size(); ++i) {
        Put16(block + fill, static_cast<uint16_t>(g_samples[i]));
        fill += 2;
        if (fill == sizeof block) {
            ok = std::fwrite(block, 1, fill, f) == fill;
            fill = 0;
        }
    }
    if (ok && fill) ok = std::fwrite(block, 1, fill, f) == fill;
    return std::fclose(f) == 0 && ok;
}
