#pragma once
// The mouse arithmetic of the desktop backends (SDL, Windows).
#include <cmath>
#include <cstdint>
#include <cstring>

// Nothing moved, nothing held (each argument may be null).
inline void Mouse_Clear(int32_t* dx, int32_t* dy, uint8_t buttons[4]) {
    if (dx) *dx = 0;
    if (dy) *dy = 0;
    if (buttons) std::memset(buttons, 0, 4);
}

// Whole logical pixels out of `delta` window pixels at `scale` window pixels
// a logical one, keeping the fraction in *rest, so slow motion on a scaled
// picture is not lost.
inline int32_t Mouse_TakeWhole(float delta, float scale, float* rest) {
    *rest += delta / scale;
    const float whole = std::trunc(*rest);
    *rest -= whole;
    return static_cast<int32_t>(whole);
}

// The game's pointer as the motion given to it so far put it, held in the
// area the game last set: a backend that follows the system's pointer gives
// the motion from here to there.
struct DesktopPointer {
    int32_t x = 320, y = 240;
    int32_t minX = 0, minY = 0, maxX = 639, maxY = 479;
};

inline int32_t Mouse_Hold(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }

// The game's Mouse_SetArea: an area (one with its far edge before its near
// one is its near edge) and the pointer put inside it.
inline void Mouse_SetPointerArea(DesktopPointer* p, int32_t x, int32_t y, int32_t minX, int32_t minY, int32_t maxX,
                                 int32_t maxY) {
    p->minX = minX;
    p->minY = minY;
    p->maxX = maxX < minX ? minX : maxX;
    p->maxY = maxY < minY ? minY : maxY;
    p->x = Mouse_Hold(x, p->minX, p->maxX);
    p->y = Mouse_Hold(y, p->minY, p->maxY);
}

// Motion given to the game moves its pointer as the game moves it.
inline void Mouse_MovePointer(DesktopPointer* p, int32_t dx, int32_t dy) {
    p->x = Mouse_Hold(p->x + dx, p->minX, p->maxX);
    p->y = Mouse_Hold(p->y + dy, p->minY, p->maxY);
}

// A window position in the 640 x 480 picture's pixels, the picture's top
// left at (left, top) of the window, `sx` x `sy` window pixels a picture one.
inline void Mouse_WindowToPicture(float wx, float wy, float left, float top, float sx, float sy, float* x,
                                  float* y) {
    *x = (wx - left) / (sx > 0.0f ? sx : 1.0f);
    *y = (wy - top) / (sy > 0.0f ? sy : 1.0f);
}

// True when a position in picture pixels lies on the picture (not on the
// bars around it).
inline bool Mouse_OverPicture(float x, float y) { return x >= 0.0f && y >= 0.0f && x < 640.0f && y < 480.0f; }

// The motion that takes the game's pointer to the picture pixel under (x, y),
// or as near as its area lets it.
inline void Mouse_MotionTo(const DesktopPointer& p, float x, float y, int32_t* dx, int32_t* dy) {
    const int32_t px = Mouse_Hold(static_cast<int32_t>(std::floor(x)), p.minX, p.maxX);
    const int32_t py = Mouse_Hold(static_cast<int32_t>(std::floor(y)), p.minY, p.maxY);
    *dx = px - p.x;
    *dy = py - p.y;
}
