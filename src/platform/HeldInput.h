#pragma once
// Input set from outside the machine and held until read: key states by
// scan code, mouse motion summed until the next read, button states. What a
// script or a test drives (the headless machine, the scripted page).
#include <cstdint>
#include <cstring>

// Motion saturates rather than wrapping when it is moved far without reads.
inline int32_t Held_AddClamped(int32_t a, int32_t b) {
    const int64_t s = static_cast<int64_t>(a) + b;
    if (s > INT32_MAX) return INT32_MAX;
    if (s < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(s);
}

inline void Held_SetKey(uint8_t keys[256], int scanCode, bool down) {
    if (scanCode < 0 || scanCode > 255) return;
    keys[scanCode] = down ? 0x80 : 0;
}

inline void Held_Move(int32_t* dx, int32_t* dy, int32_t mx, int32_t my) {
    *dx = Held_AddClamped(*dx, mx);
    *dy = Held_AddClamped(*dy, my);
}

inline void Held_SetButton(uint8_t buttons[4], int button, bool down) {
    if (button < 0 || button > 3) return;
    buttons[button] = down ? 0x80 : 0;
}

// A mouse read: the motion since the last read (then zero) and the buttons.
inline void Held_TakeMouse(int32_t* heldDx, int32_t* heldDy, const uint8_t heldButtons[4], int32_t* dx, int32_t* dy,
                           uint8_t buttons[4]) {
    *dx = *heldDx;
    *dy = *heldDy;
    *heldDx = *heldDy = 0;
    std::memcpy(buttons, heldButtons, 4);
}
