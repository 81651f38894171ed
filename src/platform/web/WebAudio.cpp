// Sound output in the page: Web Audio at the mixer's 22,050 Hz, pulled in
// blocks by the page (WebPage.js) from the shared mixer, as SDL's callback
// does. The page has one thread and the blocks are pulled between tasks, so
// nothing needs a lock. The browser lets sound start only after the first
// key press or click; until then the context waits, suspended.
// A scripted run has a silent device mixed on the virtual clock instead.
#include <emscripten.h>

#include "platform/AudioBackend.h"
#include "platform/web/WebInternal.h"

namespace {
PSoundDevice* g_device = nullptr;
bool g_output = false;
// The largest block the page asks for (a ScriptProcessor buffer).
constexpr uint32_t kMaxBlock = 16384;
int16_t g_block[kMaxBlock];
uint64_t g_mixedMs = 0;

bool Open(PSoundDevice* device) {
    if (!device || g_device) return false;
    if (!Web_Scripted()) {
        if (!vxAudioOpen(static_cast<int>(SND_DEVICE_RATE))) return false;
        g_output = true;
    }
    g_device = device;
    return true;
}

void Close(PSoundDevice* device) {
    if (!device || device != g_device) return;
    if (g_output) vxAudioClose();
    g_output = false;
    g_device = nullptr;
}

// One thread: nothing to guard against.
void NoLock(PSoundDevice*) {}

constexpr SndOutput kOutput = {Open, Close, NoLock, NoLock};
}  // namespace

PSoundDevice* Snd_Open(WindowHandle /*window*/) { return Snd_OpenWithOutput(kOutput); }

// The page's output asks for the next `frames` samples.
extern "C" EMSCRIPTEN_KEEPALIVE const int16_t* Web_MixAudio(uint32_t frames) {
    if (frames > kMaxBlock) frames = kMaxBlock;
    if (g_device && g_output) {
        Snd_Mix(g_device, g_block, frames);
    } else {
        for (uint32_t i = 0; i < frames; ++i) g_block[i] = 0;
    }
    return g_block;
}

void Web_AdvanceAudio(uint64_t ms) {
    // Samples are due for the whole virtual time so far, so rounding never
    // accumulates.
    const uint64_t before = g_mixedMs * SND_DEVICE_RATE / 1000;
    g_mixedMs += ms;
    uint64_t n = g_mixedMs * SND_DEVICE_RATE / 1000 - before;
    while (n > 0 && g_device) {
        const uint32_t chunk = n < kMaxBlock ? static_cast<uint32_t>(n) : kMaxBlock;
        Snd_Mix(g_device, g_block, chunk);
        n -= chunk;
    }
}
