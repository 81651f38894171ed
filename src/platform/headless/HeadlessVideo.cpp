// The headless display: a back buffer in memory; presenting hands its pixels
// and the palette to the "presented" frame that shots and tests look at.
// The back buffer's pixels are swapped with a second buffer instead of
// copied: the presented frame is the one just drawn, and the back buffer gets
// its pixels back (Surface8.cpp) only if the next pass draws without first
// clearing the whole of it, which the game's passes do. A pass that drew
// nothing presents the last frame again.
#include <cstdlib>
#include <cstring>

#include "platform/FrameCopy.h"
#include "platform/MemoryDisplay.h"
#include "platform/Video.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessInternal.h"

struct PVideo : PMemoryDisplay {
    uint8_t* shown = nullptr;  // the presented frame: the pixels last swapped out
};

namespace {
bool g_videoAvailable = true;
int g_presentCount = 0;
// The presented palette, and the pixels where the display copied them (a
// padded back buffer, or the last frame kept when the display closed).
PPresentedFrame g_frame;
const uint8_t* g_shown = nullptr;  // the presented pixels
PVideo* g_open = nullptr;          // the display whose `shown` that may be
}  // namespace

// Checked only in Video_Open, so a display that is already open keeps presenting.
void Headless_SetVideoAvailable(bool available) { g_videoAvailable = available; }

void Headless_ResetVideo() {
    g_videoAvailable = true;
    g_presentCount = 0;
    std::memset(&g_frame, 0, sizeof g_frame);
    g_shown = nullptr;
}

const uint8_t* Headless_GetPresentedPixels() { return g_frame.presented ? g_shown : nullptr; }
const uint8_t* Headless_GetPalette() { return g_frame.presented ? g_frame.palette : nullptr; }
int Headless_GetPresentCount() { return g_presentCount; }

PVideo* Video_Open(WindowHandle /*window*/) {
    if (!g_videoAvailable) return nullptr;
    PVideo* video = MemDisplay_Open<PVideo>();
    if (!video) return nullptr;
    // Only an unpadded back buffer can trade its pixels with a frame.
    if (video->back->pitch == VIDEO_WIDTH)
        video->shown = static_cast<uint8_t*>(std::calloc(size_t(VIDEO_WIDTH) * VIDEO_HEIGHT, 1));
    g_open = video;
    return video;
}

void Video_Close(PVideo* video) {
    if (!video) return;
    if (g_open == video) {
        // What was presented stays there to be looked at.
        if (g_frame.presented && g_shown == video->shown) {
            std::memcpy(g_frame.pixels, video->shown, sizeof g_frame.pixels);
            g_shown = g_frame.pixels;
        }
        g_open = nullptr;
    }
    // The back buffer may point at either buffer; nothing restores from
    // the other once it is gone.
    video->back->restoreFrom = nullptr;
    std::free(video->shown);
    MemDisplay_Close(video);
}

PSurface* Video_GetBackBuffer(PVideo* video) { return video ? video->back : nullptr; }
bool Video_SetPalette(PVideo* video, const uint8_t rgb[256 * 3]) { return video && Pal32_SetPalette(video->palette, rgb); }

bool Video_Present(PVideo* video) {
    if (!video) return false;
    PSurface* back = video->back;
    if (!video->shown) {
        Frame_Keep(g_frame, back, video->palette.rgb);
        g_shown = g_frame.pixels;
    } else {
        Frame_Trade(g_frame, back, video->shown, g_shown, video->palette.rgb);
    }
    ++g_presentCount;
    return true;
}
