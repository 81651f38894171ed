// Keyboard and mouse of the headless backend: they read what the Headless_*
// controls set.
#include <cstring>
#include <new>

#include "platform/HeldInput.h"
#include "platform/InputDevice.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessInternal.h"

struct PInput {
    int unused;
};
// Holds no key state of its own: Kbd_Read copies from g_input, so every keyboard sees the same
// keys.
struct PKeyboard {
    PInput* input;
};
struct PMouse {
    PInput* input;
};

namespace {
// Constant-initialised, so it is valid before any constructor runs.
HeadlessInputState g_input = {{}, 0, 0, {}, true, true};

// Puts back the values g_input starts with: nothing held, no motion pending, focused and
// available.
void ClearInput() {
    std::memset(g_input.keys, 0, sizeof g_input.keys);
    g_input.mouseDx = g_input.mouseDy = 0;
    std::memset(g_input.buttons, 0, sizeof g_input.buttons);
    g_input.focused = true;
    g_input.available = true;
}

}  // namespace

void Headless_ResetInput() { ClearInput(); }

void Headless_SetKey(int scanCode, bool down) { Held_SetKey(g_input.keys, scanCode, down); }

void Headless_ReleaseAllKeys() { std::memset(g_input.keys, 0, sizeof g_input.keys); }

void Headless_MoveMouse(int32_t dx, int32_t dy) { Held_Move(&g_input.mouseDx, &g_input.mouseDy, dx, dy); }
void Headless_SetButton(int button, bool down) { Held_SetButton(g_input.buttons, button, down); }

void Headless_SetFocus(bool focused) { g_input.focused = focused; }
void Headless_SetInputAvailable(bool available) { g_input.available = available; }

// Availability is looked at only when a device is created; one that already exists goes on reading
// after it is switched off.
PInput* Input_Create() {
    if (!g_input.available) return nullptr;
    return new (std::nothrow) PInput{0};
}

void Input_Destroy(PInput* input) { delete input; }

PKeyboard* Kbd_Create(PInput* input, WindowHandle /*window*/) {
    if (!input || !g_input.available) return nullptr;
    return new (std::nothrow) PKeyboard{input};
}

void Kbd_Destroy(PKeyboard* keyboard) { delete keyboard; }

// The pass is opened before focus and keys are looked at, because its open hook may set both for
// this very read. A read without focus therefore still opens the pass, then fails and leaves
// `state` untouched.
bool Kbd_Read(PKeyboard* keyboard, uint8_t state[256]) {
    if (!keyboard || !state) return false;
    Headless_OpenPass();
    if (!g_input.focused) return false;
    std::memcpy(state, g_input.keys, 256);
    return true;
}

PMouse* Mouse_Create(PInput* input, WindowHandle /*window*/) {
    if (!input || !g_input.available) return nullptr;
    return new (std::nothrow) PMouse{input};
}

void Mouse_Destroy(PMouse* mouse) { delete mouse; }

// Opens the pass first for the same reason as Kbd_Read. Without focus it returns before
// Held_TakeMouse, so motion already gathered stays in g_input for the next read that has focus.
bool Mouse_Read(PMouse* mouse, int32_t* dx, int32_t* dy, uint8_t buttons[4]) {
    if (!mouse || !dx || !dy || !buttons) return false;
    Headless_OpenPass();
    if (!g_input.focused) return false;
    Held_TakeMouse(&g_input.mouseDx, &g_input.mouseDy, g_input.buttons, dx, dy, buttons);
    return true;
}

// Motion is given as it is: nothing here follows a system pointer.
void Mouse_SetArea(PMouse*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
