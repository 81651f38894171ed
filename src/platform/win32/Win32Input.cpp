// Keyboard and mouse devices on the Windows API. Both read the state the
// window's messages keep (key messages by scan code, raw mouse input) and
// report "not read" while the window lacks the focus.
#include <cmath>
#include <cstring>

#include "platform/DesktopMouse.h"
#include "platform/DesktopReplay.h"
#include "platform/InputDevice.h"
#include "platform/win32/Win32Backend.h"

struct PInput {
    int devices = 0;
};
struct PKeyboard {
    HWND window = nullptr;
};
struct PMouse {
    HWND window = nullptr;
    // Sub-pixel remainders, so slow motion on a scaled picture is not lost.
    float restX = 0.0f;
    float restY = 0.0f;
};

namespace {
bool ReadKeyboard(uint8_t state[256]) {
    Win32_Pump();
    const Win32Backend& w = Win32_State();
    if (!w.focused) return false;
    std::memcpy(state, w.keys, 256);
    Win32_ReadControllers(state);
    return true;
}
}  // namespace

PInput* Input_Create() { return new PInput; }
void Input_Destroy(PInput* input) { delete input; }

PKeyboard* Kbd_Create(PInput* input, WindowHandle window) {
    if (!input || !window) return nullptr;
    PKeyboard* k = new PKeyboard;
    k->window = static_cast<HWND>(window);
    ++input->devices;
    return k;
}

void Kbd_Destroy(PKeyboard* keyboard) { delete keyboard; }

bool Kbd_Read(PKeyboard* keyboard, uint8_t state[256]) {
    if (!keyboard || !state) return false;
    Desktop_OpenPass();
    bool read = false;
    if (Desktop_ReplayingInput()) {
        // A replay reads its recording; the real keyboard only stops it.
        Win32_Pump();
        const Win32Backend& w = Win32_State();
        if (w.focused && w.keys[SC_ESCAPE]) Win32_State().quitRequested = true;
        read = Desktop_ReplayFocused();
        if (read) Desktop_ReadReplayKeys(state);
    } else {
        read = ReadKeyboard(state);
    }
    Desktop_NoteKeys(read ? state : nullptr);
    return read;
}

PMouse* Mouse_Create(PInput* input, WindowHandle window) {
    if (!input || !window) return nullptr;
    PMouse* m = new PMouse;
    m->window = static_cast<HWND>(window);
    ++input->devices;
    Win32Backend& w = Win32_State();
    w.wantMouse = true;
    w.mouseDx = w.mouseDy = 0;
    Win32_UpdatePointer();
    return m;
}

void Mouse_Destroy(PMouse* mouse) {
    if (!mouse) return;
    Win32_State().wantMouse = false;
    Win32_UpdatePointer();
    delete mouse;
}

bool Mouse_Read(PMouse* mouse, int32_t* dx, int32_t* dy, uint8_t buttons[4]) {
    Mouse_Clear(dx, dy, buttons);
    if (!mouse) return false;
    Desktop_OpenPass();
    Win32_Pump();
    Win32Backend& w = Win32_State();
    if (Desktop_ReplayingInput()) {
        w.mouseDx = w.mouseDy = 0;
        return Desktop_ReadReplayedMouse(dx, dy, buttons);
    }
    if (!w.focused) {
        mouse->restX = mouse->restY = 0.0f;
        Desktop_NoteMouse(0, 0, nullptr);
        return false;
    }
    // Raw motion is in screen pixels; the game's pointer moves in picture pixels.
    const float sx = w.pictureW > 0 ? w.pictureW / 640.0f : 1.0f;
    const float sy = w.pictureH > 0 ? w.pictureH / 480.0f : 1.0f;
    const int32_t mx = Mouse_TakeWhole(static_cast<float>(w.mouseDx), sx, &mouse->restX);
    const int32_t my = Mouse_TakeWhole(static_cast<float>(w.mouseDy), sy, &mouse->restY);
    w.mouseDx = w.mouseDy = 0;
    if (dx) *dx = mx;
    if (dy) *dy = my;
    if (buttons) std::memcpy(buttons, w.buttons, 4);
    Desktop_NoteMouse(mx, my, w.buttons);
    return true;
}

// The pointer moves by raw motion, in a window as in full screen: nothing
// here follows the system's pointer.
void Mouse_SetArea(PMouse*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
