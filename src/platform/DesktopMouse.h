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
