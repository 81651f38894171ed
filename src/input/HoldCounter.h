#pragma once
// The hold-counter rule shared by keys and mouse buttons: a counter holds the
// number of consecutive updates a key or button was seen down, 0 when up.
#include <cstdint>

// One update: one more while down (a key held for a year stays held), 0 up.
inline void CountHold(int32_t& held, bool down) {
    if (!down)
        held = 0;
    else if (held < INT32_MAX)
        ++held;
}

// True on the first held update and, for a repeat r > 0, again at held
// counts r, 2r, ...
inline int IsHoldPressed(int32_t held, int repeat) {
    if (held == 1) return 1;
    if (repeat <= 0) return 0;
    return held >= repeat && held % repeat == 0 ? 1 : 0;
}
