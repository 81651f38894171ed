// The web display: a back buffer in memory. A present only marks the frame;
// once per animation frame the last one presented goes to the canvas, and
// only its rows that differ from what the canvas shows are turned through
// the palette into RGBA and uploaded (up to four passes run per animation
// frame, and the maze mostly stands still). A scripted run keeps each
// presented frame for its shots as the headless machine does: the back
// buffer's pixels are swapped with a second buffer instead of copied, and
// get back (Surface8.cpp) only if the next pass draws without first clearing
// all of it.
#include <cstdlib>
#include <cstring>

#include "platform/FrameCopy.h"
#include "platform/MemoryDisplay.h"
#include "platform/Palette32.h"
#include "platform/Video.h"
#include "platform/web/Web.h"
#include "platform/web/WebInternal.h"

// Its palette table turns indices into RGBA bytes (Pal32_BuildTableRGBA).
struct PVideo : PMemoryDisplay {
    uint8_t* kept = nullptr;  // a scripted run's presented frame: the pixels last swapped out
};

namespace {
uint32_t g_rgba[VIDEO_WIDTH * VIDEO_HEIGHT];
// What the canvas shows, as palette indices and the palette.
uint8_t g_shown[VIDEO_WIDTH * VIDEO_HEIGHT];
uint8_t g_shownPalette[256 * 3];
bool g_shownValid = false;
// The display whose back buffer holds the frame last presented and not yet
// uploaded (the game draws the next one only after the pass's end).
PVideo* g_pending = nullptr;
// What a scripted run's shots show: the palette presented, and the pixels
// where the display copied them (a padded back buffer, or the last frame
// kept when the display closed).
PPresentedFrame g_frame = {};
const uint8_t* g_kept = nullptr;  // the presented pixels of a scripted run

const uint8_t* Row(const uint8_t* pixels, int pitch, int y) { return pixels + static_cast<size_t>(y) * pitch; }

// The first and last rows (inclusive) where `pixels` differs from what the
// canvas shows; false when none does.
bool ChangedRows(const uint8_t* pixels, int pitch, const uint8_t* shown, int* first, int* last) {
    int top = 0;
    while (top < VIDEO_HEIGHT && std::memcmp(Row(pixels, pitch, top), Row(shown, VIDEO_WIDTH, top), VIDEO_WIDTH) == 0)
        ++top;
    if (top == VIDEO_HEIGHT) return false;
    int bottom = VIDEO_HEIGHT - 1;
    while (bottom > top &&
           std::memcmp(Row(pixels, pitch, bottom), Row(shown, VIDEO_WIDTH, bottom), VIDEO_WIDTH) == 0)
        --bottom;
    *first = top;
    *last = bottom;
    return true;
}
}  // namespace

PVideo* Video_Open(WindowHandle window) {
    g_shownValid = false;
    PVideo* video = window ? MemDisplay_Open<PVideo>() : nullptr;
    // Only an unpadded back buffer can trade its pixels with a frame.
    if (video && Web_Scripted() && video->back->pitch == VIDEO_WIDTH)
        video->kept = static_cast<uint8_t*>(std::calloc(size_t(VIDEO_WIDTH) * VIDEO_HEIGHT, 1));
    return video;
}

void Video_Close(PVideo* video) {
    if (!video) return;
    if (video == g_pending) g_pending = nullptr;
    // What was presented stays there to be looked at.
    if (g_frame.presented && video->kept && g_kept == video->kept) {
        std::memcpy(g_frame.pixels, video->kept, sizeof g_frame.pixels);
        g_kept = g_frame.pixels;
    }
    video->back->restoreFrom = nullptr;
    std::free(video->kept);
    MemDisplay_Close(video);
}

PSurface* Video_GetBackBuffer(PVideo* video) { return video ? video->back : nullptr; }
bool Video_SetPalette(PVideo* video, const uint8_t rgb[256 * 3]) { return video && Pal32_SetPalette(video->palette, rgb); }

bool Video_Present(PVideo* video) {
    if (!video) return false;
    g_pending = video;
    if (!Web_Scripted()) return true;
    PSurface* back = video->back;
    if (!video->kept) {
        Frame_Keep(g_frame, back, video->palette.rgb);
        g_kept = g_frame.pixels;
        return true;
    }
    Frame_Trade(g_frame, back, video->kept, g_kept, video->palette.rgb);
    return true;
}

void Web_UploadFrame() {
    PVideo* video = g_pending;
    if (!video) return;
    g_pending = nullptr;
    // A scripted run shows the frame its shots show; a game, the back buffer
    // as it was presented.
    const bool kept = Web_Scripted() && g_frame.presented && g_kept;
    const uint8_t* pixels = kept ? g_kept : video->back->pixels;
    const int pitch = kept ? VIDEO_WIDTH : video->back->pitch;
    int first = 0, last = VIDEO_HEIGHT - 1;
    const bool newPalette = !g_shownValid || std::memcmp(g_shownPalette, video->palette.rgb, sizeof g_shownPalette) != 0;
    if (!newPalette && !ChangedRows(pixels, pitch, g_shown, &first, &last)) return;
    const uint32_t* table = Pal32_Table(video->palette, Pal32_BuildTableRGBA);
    const int rows = last - first + 1;
    Pal32_Convert(Row(pixels, pitch, first), pitch, table, g_rgba + static_cast<size_t>(first) * VIDEO_WIDTH,
                  VIDEO_WIDTH * 4, VIDEO_WIDTH, rows);
    for (int y = first; y <= last; ++y)
        std::memcpy(g_shown + static_cast<size_t>(y) * VIDEO_WIDTH, Row(pixels, pitch, y), VIDEO_WIDTH);
    std::memcpy(g_shownPalette, video->palette.rgb, sizeof g_shownPalette);
    g_shownValid = true;
    vxPresent(reinterpret_cast<const uint8_t*>(g_rgba), first, rows);
}

const uint8_t* Web_GetPresentedPixels() { return g_frame.presented ? g_kept : nullptr; }
const uint8_t* Web_GetPalette() { return g_frame.presented ? g_frame.palette : nullptr; }
