// Keyboard and mouse devices on SDL2. Both read SDL's own state (kept up to
// date by the event pump) and report "not read" while the window lacks focus.
#include <cmath>
#include <cstring>

#include "platform/InputDevice.h"
#include "platform/sdl/SdlBackend.h"

struct PInput {
    int devices = 0;
};

struct PKeyboard {
    SDL_Window* window = nullptr;
};

struct PMouse {
    SDL_Window* window = nullptr;
    // Sub-pixel remainders, so slow motion on a scaled screen is not lost.
    float restX = 0.0f;
    float restY = 0.0f;
    // Absolute fallback: the last logical position, valid when hasLast.
    float lastX = 0.0f;
    float lastY = 0.0f;
    bool hasLast = false;
};

namespace {
struct KeyMap {
    SDL_Scancode sdl;
    uint8_t set1;
};

// Every key the game's key table tracks, plus Scroll Lock (a real keyboard
// reports it; the game ignores it). F11 is missing on purpose: it toggles
// full screen inside the backend and never reaches the game.
constexpr KeyMap kKeys[] = {
    {SDL_SCANCODE_ESCAPE, SC_ESCAPE},
    {SDL_SCANCODE_1, SC_1}, {SDL_SCANCODE_2, SC_2}, {SDL_SCANCODE_3, SC_3}, {SDL_SCANCODE_4, SC_4},
    {SDL_SCANCODE_5, SC_5}, {SDL_SCANCODE_6, SC_6}, {SDL_SCANCODE_7, SC_7}, {SDL_SCANCODE_8, SC_8},
    {SDL_SCANCODE_9, SC_9}, {SDL_SCANCODE_0, SC_0},
    {SDL_SCANCODE_MINUS, SC_MINUS}, {SDL_SCANCODE_EQUALS, SC_EQUALS},
    {SDL_SCANCODE_BACKSPACE, SC_BACK}, {SDL_SCANCODE_TAB, SC_TAB},
    {SDL_SCANCODE_Q, SC_Q}, {SDL_SCANCODE_W, SC_W}, {SDL_SCANCODE_E, SC_E}, {SDL_SCANCODE_R, SC_R},
    {SDL_SCANCODE_T, SC_T}, {SDL_SCANCODE_Y, SC_Y}, {SDL_SCANCODE_U, SC_U}, {SDL_SCANCODE_I, SC_I},
    {SDL_SCANCODE_O, SC_O}, {SDL_SCANCODE_P, SC_P},
    {SDL_SCANCODE_LEFTBRACKET, SC_LBRACKET}, {SDL_SCANCODE_RIGHTBRACKET, SC_RBRACKET},
    {SDL_SCANCODE_RETURN, SC_RETURN}, {SDL_SCANCODE_LCTRL, SC_LCONTROL},
    {SDL_SCANCODE_A, SC_A}, {SDL_SCANCODE_S, SC_S}, {SDL_SCANCODE_D, SC_D}, {SDL_SCANCODE_F, SC_F},
    {SDL_SCANCODE_G, SC_G}, {SDL_SCANCODE_H, SC_H}, {SDL_SCANCODE_J, SC_J}, {SDL_SCANCODE_K, SC_K},
    {SDL_SCANCODE_L, SC_L},
    {SDL_SCANCODE_SEMICOLON, SC_SEMICOLON}, {SDL_SCANCODE_APOSTROPHE, SC_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, SC_GRAVE}, {SDL_SCANCODE_LSHIFT, SC_LSHIFT}, {SDL_SCANCODE_BACKSLASH, SC_BACKSLASH},
    {SDL_SCANCODE_Z, SC_Z}, {SDL_SCANCODE_X, SC_X}, {SDL_SCANCODE_C, SC_C}, {SDL_SCANCODE_V, SC_V},
    {SDL_SCANCODE_B, SC_B}, {SDL_SCANCODE_N, SC_N}, {SDL_SCANCODE_M, SC_M},
    {SDL_SCANCODE_COMMA, SC_COMMA}, {SDL_SCANCODE_PERIOD, SC_PERIOD}, {SDL_SCANCODE_SLASH, SC_SLASH},
    {SDL_SCANCODE_RSHIFT, SC_RSHIFT}, {SDL_SCANCODE_KP_MULTIPLY, SC_MULTIPLY}, {SDL_SCANCODE_LALT, SC_LMENU},
    {SDL_SCANCODE_SPACE, SC_SPACE}, {SDL_SCANCODE_CAPSLOCK, SC_CAPITAL},
    {SDL_SCANCODE_F1, SC_F1}, {SDL_SCANCODE_F2, SC_F2}, {SDL_SCANCODE_F3, SC_F3}, {SDL_SCANCODE_F4, SC_F4},
    {SDL_SCANCODE_F5, SC_F5}, {SDL_SCANCODE_F6, SC_F6}, {SDL_SCANCODE_F7, SC_F7}, {SDL_SCANCODE_F8, SC_F8},
    {SDL_SCANCODE_F9, SC_F9}, {SDL_SCANCODE_F10, SC_F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, SC_NUMLOCK}, {SDL_SCANCODE_SCROLLLOCK, SC_SCROLL},
    {SDL_SCANCODE_KP_7, SC_NUMPAD7}, {SDL_SCANCODE_KP_8, SC_NUMPAD8}, {SDL_SCANCODE_KP_9, SC_NUMPAD9},
    {SDL_SCANCODE_KP_MINUS, SC_SUBTRACT},
    {SDL_SCANCODE_KP_4, SC_NUMPAD4}, {SDL_SCANCODE_KP_5, SC_NUMPAD5}, {SDL_SCANCODE_KP_6, SC_NUMPAD6},
    {SDL_SCANCODE_KP_PLUS, SC_ADD},
    {SDL_SCANCODE_KP_1, SC_NUMPAD1}, {SDL_SCANCODE_KP_2, SC_NUMPAD2}, {SDL_SCANCODE_KP_3, SC_NUMPAD3},
    {SDL_SCANCODE_KP_0, SC_NUMPAD0}, {SDL_SCANCODE_KP_PERIOD, SC_DECIMAL},
    {SDL_SCANCODE_F12, SC_F12},
    {SDL_SCANCODE_KP_ENTER, SC_NUMPADENTER}, {SDL_SCANCODE_RCTRL, SC_RCONTROL},
    {SDL_SCANCODE_KP_DIVIDE, SC_DIVIDE}, {SDL_SCANCODE_PRINTSCREEN, SC_SYSRQ}, {SDL_SCANCODE_RALT, SC_RMENU},
    {SDL_SCANCODE_PAUSE, SC_PAUSE},
    {SDL_SCANCODE_HOME, SC_HOME}, {SDL_SCANCODE_UP, SC_UP}, {SDL_SCANCODE_PAGEUP, SC_PRIOR},
    {SDL_SCANCODE_LEFT, SC_LEFT}, {SDL_SCANCODE_RIGHT, SC_RIGHT}, {SDL_SCANCODE_END, SC_END},
    {SDL_SCANCODE_DOWN, SC_DOWN}, {SDL_SCANCODE_PAGEDOWN, SC_NEXT}, {SDL_SCANCODE_INSERT, SC_INSERT},
    {SDL_SCANCODE_DELETE, SC_DELETE},
    {SDL_SCANCODE_LGUI, SC_LWIN}, {SDL_SCANCODE_RGUI, SC_RWIN}, {SDL_SCANCODE_APPLICATION, SC_APPS},
    {SDL_SCANCODE_POWER, SC_POWER}, {SDL_SCANCODE_SLEEP, SC_SLEEP},
};

// Set when motion gathered so far must be thrown away (focus came back).
bool g_resyncMouse = true;

void ClearMouse(int32_t* dx, int32_t* dy, uint8_t buttons[4]) {
    if (dx) *dx = 0;
    if (dy) *dy = 0;
    if (buttons) std::memset(buttons, 0, 4);
}

// Whole logical pixels out of `delta` window pixels, keeping the fraction.
int32_t TakeWhole(float delta, float scale, float* rest) {
    *rest += delta / scale;
    const float whole = std::trunc(*rest);
    *rest -= whole;
    return static_cast<int32_t>(whole);
}
}  // namespace

void Sdl_UpdateMouseMode() {
    const SdlBackend& sdl = Sdl_State();
    const SDL_bool on = (sdl.wantRelativeMouse && Sdl_HasFocus()) ? SDL_TRUE : SDL_FALSE;
    // When the system has no relative mode, Mouse_Read falls back to the
    // absolute position.
    if (SDL_GetRelativeMouseMode() != on) SDL_SetRelativeMouseMode(on);
}

void Sdl_DiscardMouseMotion() {
    // Take in what the system has queued first: moving the window to full
    // screen shifts the pointer against it, which must not count as motion.
    SDL_PumpEvents();
    SDL_GetRelativeMouseState(nullptr, nullptr);
    g_resyncMouse = true;
}

void Sdl_GetPixelScale(float* sx, float* sy) {
    const SdlBackend& sdl = Sdl_State();
    float x = 1.0f, y = 1.0f;
    if (sdl.renderer) {
        SDL_RenderGetScale(sdl.renderer, &x, &y);
    } else if (sdl.window) {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl.window, &w, &h);
        x = y = SDL_min(w / 640.0f, h / 480.0f);
    }
    *sx = x > 0.0f ? x : 1.0f;
    *sy = y > 0.0f ? y : 1.0f;
}

PInput* Input_Create() { return new PInput; }

void Input_Destroy(PInput* input) { delete input; }

PKeyboard* Kbd_Create(PInput* input, WindowHandle window) {
    if (!input || !window) return nullptr;
    PKeyboard* k = new PKeyboard;
    k->window = static_cast<SDL_Window*>(window);
    ++input->devices;
    return k;
}

void Kbd_Destroy(PKeyboard* keyboard) { delete keyboard; }

bool Kbd_Read(PKeyboard* keyboard, uint8_t state[256]) {
    if (!keyboard || !state) return false;
    SDL_PumpEvents();
    if (!Sdl_HasFocus()) return false;
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    std::memset(state, 0, 256);
    for (const KeyMap& k : kKeys)
        if (k.sdl < count && keys[k.sdl]) state[k.set1] = 0x80;
    return true;
}

PMouse* Mouse_Create(PInput* input, WindowHandle window) {
    if (!input || !window) return nullptr;
    PMouse* m = new PMouse;
    m->window = static_cast<SDL_Window*>(window);
    ++input->devices;
    Sdl_State().wantRelativeMouse = true;
    Sdl_DiscardMouseMotion();
    Sdl_UpdateMouseMode();
    return m;
}

void Mouse_Destroy(PMouse* mouse) {
    if (!mouse) return;
    Sdl_State().wantRelativeMouse = false;
    Sdl_UpdateMouseMode();
    delete mouse;
}

bool Mouse_Read(PMouse* mouse, int32_t* dx, int32_t* dy, uint8_t buttons[4]) {
    ClearMouse(dx, dy, buttons);
    if (!mouse) return false;
    SDL_PumpEvents();
    if (!Sdl_HasFocus()) {
        Sdl_DiscardMouseMotion();
        return false;
    }
    Sdl_UpdateMouseMode();
    if (g_resyncMouse) {
        mouse->restX = mouse->restY = 0.0f;
        mouse->hasLast = false;
        g_resyncMouse = false;
    }

    int rx = 0, ry = 0;
    Uint32 mask = SDL_GetRelativeMouseState(&rx, &ry);
    int32_t mx = 0, my = 0;
    if (SDL_GetRelativeMouseMode()) {
        float sx, sy;
        Sdl_GetPixelScale(&sx, &sy);
        mx = TakeWhole(static_cast<float>(rx), sx, &mouse->restX);
        my = TakeWhole(static_cast<float>(ry), sy, &mouse->restY);
    } else {
        // No relative mode on this system: motion is the change of the
        // pointer's logical position.
        int wx = 0, wy = 0;
        mask = SDL_GetMouseState(&wx, &wy);
        float lx = static_cast<float>(wx), ly = static_cast<float>(wy);
        if (Sdl_State().renderer) SDL_RenderWindowToLogical(Sdl_State().renderer, wx, wy, &lx, &ly);
        if (mouse->hasLast) {
            mx = TakeWhole(lx - mouse->lastX, 1.0f, &mouse->restX);
            my = TakeWhole(ly - mouse->lastY, 1.0f, &mouse->restY);
        }
        mouse->lastX = lx;
        mouse->lastY = ly;
        mouse->hasLast = true;
    }
    if (dx) *dx = mx;
    if (dy) *dy = my;
    if (buttons) {
        buttons[0] = (mask & SDL_BUTTON_LMASK) ? 0x80 : 0;
        buttons[1] = (mask & SDL_BUTTON_RMASK) ? 0x80 : 0;
        buttons[2] = (mask & SDL_BUTTON_MMASK) ? 0x80 : 0;
        buttons[3] = (mask & SDL_BUTTON_X1MASK) ? 0x80 : 0;
    }
    return true;
}
