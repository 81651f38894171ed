#pragma once
// 8-bit palettised video: off-screen software surfaces (shared by both
// backends) and the display device (one per backend).
#include <cstdint>

#include "platform/Platform.h"
#include "platform/Types.h"

constexpr int VIDEO_WIDTH = 640;
constexpr int VIDEO_HEIGHT = 480;

// Where a surface's pixels were written since they were last a whole copy
// of another surface. An unkeyed blit of a whole surface onto another of its
// size copies only what either of them had written since the last such copy
// between the same two: the screens that begin each pass with one copy of a
// kept screen then copy only what the last drawing over it covered and what
// changed in the kept screen meanwhile. Pixels are written only through the
// Surf_ calls (or between Surf_Lock and Surf_Unlock), so the log sees all.
constexpr int SURF_LOG_RECTS = 256;
struct PWriteLog {
    uint64_t id = 0;      // this history of pixels; 0 for none (a surface not made by Surf_Create)
    uint32_t writes = 0;  // rectangles logged so far; the last SURF_LOG_RECTS are kept
    RECT rects[SURF_LOG_RECTS] = {};
    uint64_t copyOf = 0;        // the history these pixels were last a whole copy of
    uint32_t copyOfWrites = 0;  // how far that one's log had come then
    uint32_t ownWrites = 0;     // and this one's
};

// One 8-bit surface. Pixels are palette indices; rows are `pitch` bytes apart.
struct PSurface {
    int width = 0;
    int height = 0;
    int pitch = 0;
    uint8_t* pixels = nullptr;
    int locks = 0;
    bool hasKey = false;
    uint8_t key = 0;  // source colour key: pixels of this value are not copied
    // Set while the surface's pixels are elsewhere: a display that swapped
    // its back buffer's pixels away at a present instead of copying them.
    // The first use copies them back from here, unless it covers the whole
    // surface anyway (a clear). Null on every other surface.
    const uint8_t* restoreFrom = nullptr;
    // logs[log] is the log of `pixels`; the other one belongs to the pixels a
    // display traded away at a present (and trades back at the next).
    PWriteLog logs[2];
    int log = 0;
};

// Null when the size is not positive or too large (over 16384 on a side).
PSurface* Surf_Create(int width, int height);
void Surf_Destroy(PSurface* surface);
bool Surf_Lock(PSurface* surface, uint8_t** pixels, int* pitch);
bool Surf_Unlock(PSurface* surface);
bool Surf_SetColorKey(PSurface* surface, uint8_t key);
// Fills rect (null: the whole surface). Refuses (false) a rect not inside.
bool Surf_Fill(PSurface* dst, const RECT* rect, uint8_t color);
// Copies src rect of `src` to (x, y) on dst, skipping key pixels when `keyed`
// and src has a key. Never clips: refuses (false) anything not wholly inside
// both surfaces. An empty rect copies nothing and succeeds.
bool Surf_BltFast(PSurface* dst, int x, int y, const PSurface* src, const RECT& srcRect, bool keyed);

// A keyed blit of one rectangle of a surface, cut once into runs of rows:
// a run with no key pixel is copied as it stands, a run of key pixels only
// is skipped, and only the rest is blended. For a mostly opaque image drawn
// every frame (the composed maze) that is most of the blend saved.
constexpr int SURF_MAX_KEY_RUNS = 512;
struct PKeyRun {
    RECT rect;  // in the source surface
    int kind;   // 0 key only, 1 opaque only, 2 mixed
};
struct PKeyRuns {
    RECT rect = {0, 0, 0, 0};  // what the runs cover
    bool whole = true;         // no runs: one keyed blit of rect
    int count = 0;
    PKeyRun runs[SURF_MAX_KEY_RUNS];
};
// Cuts rect of src (inside it, src keyed) into runs; where it would take
// more runs than fit, or src has no key, the runs are the whole rect.
void Surf_FindKeyRuns(const PSurface* src, const RECT& rect, PKeyRuns* runs);
// Draws the rect the runs cover to (x, y) on dst, exactly as Surf_BltFast
// with `keyed` would; refuses (false) what Surf_BltFast refuses.
bool Surf_BltKeyRuns(PSurface* dst, int x, int y, const PSurface* src, const PKeyRuns& runs);

// The display device: a 640 x 480 x 8 mode with a visible and a back buffer.
struct PVideo;
// Null when the mode cannot be set.
PVideo* Video_Open(WindowHandle window);
void Video_Close(PVideo* video);
PSurface* Video_GetBackBuffer(PVideo* video);
// rgb: 256 entries of red, green, blue.
bool Video_SetPalette(PVideo* video, const uint8_t rgb[256 * 3]);
// Shows the back buffer. The back buffer keeps its pixels (the game clears
// it every pass anyway).
bool Video_Present(PVideo* video);
