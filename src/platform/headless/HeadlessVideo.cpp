// The headless display: a back buffer in memory; presenting copies it and the
// palette into the "presented" frame that shots and tests look at.
#include <cstring>

#include "platform/FrameCopy.h"
#include "platform/Video.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessInternal.h"

struct PVideo {
    PSurface* back;
    uint8_t palette[256 * 3];
};

namespace {
bool g_videoAvailable = true;
int g_presentCount = 0;
PPresentedFrame g_frame;
}  // namespace

void Headless_SetVideoAvailable(bool available) { g_videoAvailable = available; }

void Headless_ResetVideo() {
    g_videoAvailable = true;
    g_presentCount = 0;
    std::memset(&g_frame, 0, sizeof g_frame);
}

const uint8_t* Headless_GetPresentedPixels() { return g_frame.presented ? g_frame.pixels : nullptr; }
const uint8_t* Headless_GetPalette() { return g_frame.presented ? g_frame.palette : nullptr; }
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
    Frame_Keep(g_frame, video->back, video->palette);
    ++g_presentCount;
    return true;
}
