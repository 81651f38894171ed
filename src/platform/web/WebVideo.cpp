// The web display: a back buffer in memory; each present turns it through
// the palette into one RGBA frame, which goes to the canvas once per
// animation frame (the last one presented wins).
#include <cstring>

#include "platform/Palette32.h"
#include "platform/Video.h"
#include "platform/web/Web.h"
#include "platform/web/WebInternal.h"

struct PVideo {
    PSurface* back = nullptr;
    uint8_t palette[256 * 3] = {};
    uint32_t lut[256] = {};  // palette index -> RGBA as bytes in memory
    bool lutDirty = true;
};

namespace {
uint32_t g_rgba[VIDEO_WIDTH * VIDEO_HEIGHT];
bool g_frameDirty = false;
// What a scripted run's shots show: the indices and the palette presented.
bool g_presented = false;
uint8_t g_frame[VIDEO_WIDTH * VIDEO_HEIGHT];
uint8_t g_framePalette[256 * 3];

void RebuildLut(PVideo* v) {
    for (int i = 0; i < 256; ++i) {
        const uint8_t* c = v->palette + i * 3;
        // As bytes in (little-endian) memory: R, G, B, A, the order of ImageData.
        v->lut[i] = 0xFF000000u | (uint32_t{c[2]} << 16) | (uint32_t{c[1]} << 8) | uint32_t{c[0]};
    }
    v->lutDirty = false;
}
}  // namespace

PVideo* Video_Open(WindowHandle window) {
    if (!window) return nullptr;
    PSurface* back = Surf_Create(VIDEO_WIDTH, VIDEO_HEIGHT);
    if (!back) return nullptr;
    PVideo* v = new PVideo;
    v->back = back;
    return v;
}

void Video_Close(PVideo* video) {
    if (!video) return;
    Surf_Destroy(video->back);
    delete video;
}

PSurface* Video_GetBackBuffer(PVideo* video) { return video ? video->back : nullptr; }

bool Video_SetPalette(PVideo* video, const uint8_t rgb[256 * 3]) {
    if (!video || !rgb) return false;
    if (std::memcmp(video->palette, rgb, sizeof video->palette) != 0) {
        std::memcpy(video->palette, rgb, sizeof video->palette);
        video->lutDirty = true;
    }
    return true;
}

bool Video_Present(PVideo* video) {
    if (!video) return false;
    if (video->lutDirty) RebuildLut(video);
    const PSurface* back = video->back;
    Pal32_Convert(back->pixels, back->pitch, video->lut, g_rgba, VIDEO_WIDTH * 4, VIDEO_WIDTH, VIDEO_HEIGHT);
    g_frameDirty = true;
    if (Web_Scripted()) {
        for (int y = 0; y < VIDEO_HEIGHT; ++y)
            std::memcpy(g_frame + y * VIDEO_WIDTH, back->pixels + static_cast<size_t>(y) * back->pitch, VIDEO_WIDTH);
        std::memcpy(g_framePalette, video->palette, sizeof g_framePalette);
        g_presented = true;
    }
    return true;
}

void Web_UploadFrame() {
    if (!g_frameDirty) return;
    g_frameDirty = false;
    vxPresent(reinterpret_cast<const uint8_t*>(g_rgba));
}

const uint8_t* Web_GetPresentedPixels() { return g_presented ? g_frame : nullptr; }
const uint8_t* Web_GetPalette() { return g_presented ? g_framePalette : nullptr; }
