// The web display: a back buffer in memory; each present turns it through
// the palette into one RGBA frame, which goes to the canvas once per
// animation frame (the last one presented wins).
#include "platform/FrameCopy.h"
#include "platform/MemoryDisplay.h"
#include "platform/Palette32.h"
#include "platform/Video.h"
#include "platform/web/Web.h"
#include "platform/web/WebInternal.h"

// Its palette table turns indices into RGBA bytes (Pal32_BuildTableRGBA).
struct PVideo : PMemoryDisplay {};

namespace {
uint32_t g_rgba[VIDEO_WIDTH * VIDEO_HEIGHT];
bool g_frameDirty = false;
// What a scripted run's shots show: the indices and the palette presented.
PPresentedFrame g_frame = {};
}  // namespace

PVideo* Video_Open(WindowHandle window) { return window ? MemDisplay_Open<PVideo>() : nullptr; }
void Video_Close(PVideo* video) { MemDisplay_Close(video); }
PSurface* Video_GetBackBuffer(PVideo* video) { return video ? video->back : nullptr; }
bool Video_SetPalette(PVideo* video, const uint8_t rgb[256 * 3]) { return video && Pal32_SetPalette(video->palette, rgb); }

bool Video_Present(PVideo* video) {
    if (!video) return false;
    const PSurface* back = video->back;
    const uint32_t* table = Pal32_Table(video->palette, Pal32_BuildTableRGBA);
    Pal32_Convert(back->pixels, back->pitch, table, g_rgba, VIDEO_WIDTH * 4, VIDEO_WIDTH, VIDEO_HEIGHT);
    g_frameDirty = true;
    if (Web_Scripted()) Frame_Keep(g_frame, back, video->palette.rgb);
    return true;
}

void Web_UploadFrame() {
    if (!g_frameDirty) return;
    g_frameDirty = false;
    vxPresent(reinterpret_cast<const uint8_t*>(g_rgba));
}

const uint8_t* Web_GetPresentedPixels() { return g_frame.presented ? g_frame.pixels : nullptr; }
const uint8_t* Web_GetPalette() { return g_frame.presented ? g_frame.palette : nullptr; }
