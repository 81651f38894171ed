// The headless display: a back buffer in memory; presenting copies it and the
// palette into the "presented" frame that shots and tests look at.
#include <cstring>

#include "platform/Video.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessInternal.h"

struct PVideo {
    PSurface* back;
    uint8_t palette[256 * 3];
};

namespace {
bool g_videoAvailable = true;
bool g_presented = false;
int g_presentCount = 0;
uint8_t g_frame[VIDEO_WIDTH * VIDEO_HEIGHT];
uint8_t g_framePalette[256 * 3];
}  // namespace

void Headless_SetVideoAvailable(bool available) { g_videoAvailable = available; }

void Headless_ResetVideo() {
    g_videoAvailable = true;
    g_presented = false;
    g_presentCount = 0;
    std::memset(g_frame, 0, sizeof g_frame);
    std::memset(g_framePalette, 0, sizeof g_framePalette);
}

const uint8_t* Headless_GetPresentedPixels() { return g_presented ? g_frame : nullptr; }
const uint8_t* Headless_GetPalette() { return g_presented ? g_framePalette : nullptr; }
int Headless_GetPresentCount() { return g_presentCount; }

PVideo* Video_Open(WindowHandle /*window*/) {
    if (!g_videoAvailable) return nullptr;
    PSurface* back = Surf_Create(VIDEO_WIDTH, VIDEO_HEIGHT);
    if (!back) return nullptr;
    PVideo* video = new PVideo;
    video->back = back;
    std::memset(video->palette, 0, sizeof video->palette);
    return video;
}

void Video_Close(PVideo* video) {
    if (!video) return;
    Surf_Destroy(video->back);
    delete video;
}

PSurface* Video_GetBackBuffer(PVideo* video) { return video ? video->back : nullptr; }

bool Video_SetPalette(PVideo* video, const uint8_t rgb[256 * 3]) {
    if (!video || !rgb) return false;
    std::memcpy(video->palette, rgb, sizeof video->palette);
    return true;
}

bool Video_Present(PVideo* video) {
    if (!video) return false;
    const PSurface* back = video->back;
    if (back->pitch == VIDEO_WIDTH) {
        // Rows without padding: one copy, which the C library does faster
        // than 480 short ones.
        std::memcpy(g_frame, back->pixels, size_t(VIDEO_WIDTH) * VIDEO_HEIGHT);
    } else {
        for (int y = 0; y < VIDEO_HEIGHT; ++y)
            std::memcpy(g_frame + y * VIDEO_WIDTH, back->pixels + static_cast<size_t>(y) * back->pitch, VIDEO_WIDTH);
    }
    std::memcpy(g_framePalette, video->palette, sizeof g_framePalette);
    g_presented = true;
    ++g_presentCount;
    return true;
}
