// The headless display: a back buffer in memory; presenting copies it and the
// palette into the "presented" frame that shots and tests look at.
#include <cstring>

#include "platform/FrameCopy.h"
#include "platform/MemoryDisplay.h"
#include "platform/Video.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessInternal.h"

// Lets the game draw with no window, keeping the last presented picture for inspection. The frame,
// its counter and the availability switch are shared by the whole process rather than held per
// display, so closing a display leaves them as they were.
struct PVideo : PMemoryDisplay {};

namespace {
bool g_videoAvailable = true;
int g_presentCount = 0;
PPresentedFrame g_frame;
}  // namespace

// Checked only in Video_Open, so a display that is already open keeps presenting.
void Headless_SetVideoAvailable(bool available) { g_videoAvailable = available; }

void Headless_ResetVideo() {
    g_videoAvailable = true;
    g_presentCount = 0;
    // Zeroing also clears the presented flag, so both getters return null again.
    std::memset(&g_frame, 0, sizeof g_frame);
}

const uint8_t* Headless_GetPresentedPixels() { return g_frame.presented ? g_frame.pixels : nullptr; }
const uint8_t* Headless_GetPalette() { return g_frame.presented ? g_frame.palette : nullptr; }
int Headless_GetPresentCount() { return g_presentCount; }

PVideo* Video_Open(WindowHandle /*window*/) { return g_videoAvailable ? MemDisplay_Open<PVideo>() : nullptr; }
void Video_Close(PVideo* video) { MemDisplay_Close(video); }
PSurface* Video_GetBackBuffer(PVideo* video) { return video ? video->back : nullptr; }
bool Video_SetPalette(PVideo* video, const uint8_t rgb[256 * 3]) { return video && Pal32_SetPalette(video->palette, rgb); }

bool Video_Present(PVideo* video) {
    if (!video) return false;
    Frame_Keep(g_frame, video->back, video->palette.rgb);
    // A present on a null display returns earlier and is not counted.
    ++g_presentCount;
    return true;
}
