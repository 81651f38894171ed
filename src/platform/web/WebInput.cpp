// Keyboard and mouse of the web backend. In a normal game they read what the
// page's events left (WebPage.js); a page without focus reads as "not read".
// A scripted run reads its script's input instead.
#include <emscripten.h>

#include <cstring>

#include "platform/Bindings.h"
#include "platform/HeldInput.h"
#include "platform/InputDevice.h"
#include "platform/KeyTable.h"
#include "platform/web/Web.h"
#include "platform/web/WebInternal.h"

struct PInput {
    int devices = 0;
};
struct PKeyboard {
    PInput* input;
};
struct PMouse {
    PInput* input;
};

namespace {
// A scripted run's input.
struct ScriptInput {
    uint8_t keys[256];
    int32_t mouseDx;
    int32_t mouseDy;
    uint8_t buttons[4];
    bool focused;
};
ScriptInput g_script = {{}, 0, 0, {}, true};
}  // namespace

void Web_SetKey(int scanCode, bool down) { Held_SetKey(g_script.keys, scanCode, down); }
void Web_MoveMouse(int32_t dx, int32_t dy) { Held_Move(&g_script.mouseDx, &g_script.mouseDy, dx, dy); }
void Web_SetButton(int button, bool down) { Held_SetButton(g_script.buttons, button, down); }
void Web_SetFocus(bool focused) { g_script.focused = focused; }

PInput* Input_Create() { return new PInput; }
void Input_Destroy(PInput* input) { delete input; }

PKeyboard* Kbd_Create(PInput* input, WindowHandle window) {
    if (!input || !window) return nullptr;
    ++input->devices;
    return new PKeyboard{input};
}

void Kbd_Destroy(PKeyboard* keyboard) { delete keyboard; }

bool Kbd_Read(PKeyboard* keyboard, uint8_t state[256]) {
    if (!keyboard || !state) return false;
    if (Web_Scripted()) {
        Web_OpenPass();
        if (!g_script.focused) return false;
        std::memcpy(state, g_script.keys, 256);
        return true;
    }
    std::memset(state, 0, 256);
    if (vxReadKeys(state) == 0) return false;
    // Gamepads through the player's button table, as on the desktop.
    const uint32_t held = vxReadPads();
    if (held) Bind_PadKeys(Bind_Get(), held, state);
    return true;
}

PMouse* Mouse_Create(PInput* input, WindowHandle window) {
    if (!input || !window) return nullptr;
    ++input->devices;
    return new PMouse{input};
}

void Mouse_Destroy(PMouse* mouse) { delete mouse; }

bool Mouse_Read(PMouse* mouse, int32_t* dx, int32_t* dy, uint8_t buttons[4]) {
    if (!mouse || !dx || !dy || !buttons) return false;
    if (Web_Scripted()) {
        Web_OpenPass();
        if (!g_script.focused) return false;
        Held_TakeMouse(&g_script.mouseDx, &g_script.mouseDy, g_script.buttons, dx, dy, buttons);
        return true;
    }
    int32_t motion[2] = {0, 0};
    std::memset(buttons, 0, 4);
    const bool read = vxReadMouse(motion, buttons) != 0;
    *dx = read ? motion[0] : 0;
    *dy = read ? motion[1] : 0;
    return read;
}

// The page's key events name keys by KeyboardEvent.code; 0 for keys the
// game does not track (F11 is the page's: it never reaches the game).
namespace {
// The page writes the name into this buffer first.
char g_domCode[64];
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE char* Web_DomCodeBuffer() { return g_domCode; }

extern "C" EMSCRIPTEN_KEEPALIVE int Web_ScanCodeFromDomCode() {
    g_domCode[sizeof g_domCode - 1] = '\0';
    const int sc = KeyTable_Find(&KeyTableText::domCode, g_domCode);
    return sc < 0 || sc == SC_F11 ? 0 : sc;
}

// Motion is given as it is: nothing here follows a system pointer.
void Mouse_SetArea(PMouse*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
