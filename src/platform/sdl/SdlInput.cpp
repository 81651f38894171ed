// Keyboard and mouse devices on SDL2. Both read SDL's own state (kept up to
// date by the event pump) and report "not read" while the window lacks focus.
#include <cstring>

#include "platform/DesktopMouse.h"
#include "platform/DesktopReplay.h"
#include "platform/InputDevice.h"
#include "platform/KeyTable.h"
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
    DesktopPointer pointer;  // where the motion given so far put the game's pointer
    bool cursorHidden = false;
};

namespace {
struct KeyMap {
    SDL_Scancode sdl;
    uint8_t set1;
};

// Every key of the key table, plus Scroll Lock (a real keyboard reports it;
// the game ignores it).
constexpr KeyMap kKeys[] = {
#define VX_SDL_KEY(NAME, SC, SDL, DOM) {SDL_SCANCODE_##SDL, SC},
    VX_KEY_TABLE(VX_SDL_KEY)
#undef VX_SDL_KEY
    {SDL_SCANCODE_SCROLLLOCK, SC_SCROLL},
};

// Set when motion gathered so far must be thrown away (focus came back).
bool g_resyncMouse = true;
}  // namespace

void Sdl_UpdateMouseMode() {
    const SdlBackend& sdl = Sdl_State();
    // Full screen holds the pointer (relative motion); a window leaves it
    // free, and the game's pointer follows the system's over the picture.
    const SDL_bool on = (sdl.wantRelativeMouse && sdl.fullscreen && Sdl_HasFocus()) ? SDL_TRUE : SDL_FALSE;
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

void Sdl_WindowToPicture(int wx, int wy, float* x, float* y) {
    float sx, sy;
    Sdl_GetPixelScale(&sx, &sy);
    const SdlBackend& sdl = Sdl_State();
    int ww = 0, wh = 0, ow = 0, oh = 0;
    float left = static_cast<float>(sdl.picture.x), top = static_cast<float>(sdl.picture.y);
    if (sdl.renderer && sdl.window && SDL_GetRendererOutputSize(sdl.renderer, &ow, &oh) == 0 && ow > 0 && oh > 0) {
        SDL_GetWindowSize(sdl.window, &ww, &wh);
        left = left * ww / ow;
        top = top * wh / oh;
    }
    Mouse_WindowToPicture(static_cast<float>(wx), static_cast<float>(wy), left, top, sx, sy, x, y);
}

void Sdl_GetPixelScale(float* sx, float* sy) {
    const SdlBackend& sdl = Sdl_State();
    float x = 1.0f, y = 1.0f;
    int ww = 0, wh = 0, ow = 0, oh = 0;
    if (sdl.renderer && sdl.window && SDL_GetRendererOutputSize(sdl.renderer, &ow, &oh) == 0 && ow > 0 && oh > 0) {
        // Picture pixels are output pixels; the mouse moves in window pixels.
        SDL_GetWindowSize(sdl.window, &ww, &wh);
        x = sdl.picture.w / 640.0f * ww / ow;
        y = sdl.picture.h / 480.0f * wh / oh;
    } else if (sdl.window) {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl.window, &w, &h);
        x = y = SDL_min(w / 640.0f, h / 480.0f);
    }
    *sx = x > 0.0f ? x : 1.0f;
    *sy = y > 0.0f ? y : 1.0f;
}

namespace {
void ShowCursor(PMouse* mouse, bool show);
}  // namespace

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

namespace {
bool ReadKeyboard(PKeyboard* keyboard, uint8_t state[256]) {
    if (!keyboard || !state) return false;
    SDL_PumpEvents();
    if (!Sdl_HasFocus()) return false;
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    std::memset(state, 0, 256);
    for (const KeyMap& k : kKeys) {
        // F11 toggles full screen inside the backend and never reaches the game.
        if (k.set1 == SC_F11) continue;
        if (k.sdl < count && keys[k.sdl]) state[k.set1] = 0x80;
    }
    Sdl_ReadControllers(state);
    return true;
}
}  // namespace

bool Kbd_Read(PKeyboard* keyboard, uint8_t state[256]) {
    if (!keyboard || !state) return false;
    Desktop_OpenPass();
    bool read = false;
    if (Desktop_ReplayingInput()) {
        // A replay reads its recording; the real keyboard only stops it.
        SDL_PumpEvents();
        if (Sdl_HasFocus() && SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_ESCAPE]) Sdl_State().quitRequested = true;
        read = Desktop_ReplayFocused();
        if (read) Desktop_ReadReplayKeys(state);
    } else {
        read = ReadKeyboard(keyboard, state);
    }
    Desktop_NoteKeys(read ? state : nullptr);
    return read;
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
    ShowCursor(mouse, true);
    Sdl_State().wantRelativeMouse = false;
    Sdl_UpdateMouseMode();
    delete mouse;
}

namespace {
void ShowCursor(PMouse* mouse, bool show) {
    if (mouse->cursorHidden != show) return;
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    mouse->cursorHidden = !show;
}

// In a window: the motion that takes the game's pointer to the system
// pointer's place in the picture (held in the game's area); the system
// pointer is hidden while it is over the picture. Outside the window
// nothing moves. Gives the button mask.
Uint32 FollowPointer(PMouse* mouse, int32_t* mx, int32_t* my) {
    int wx = 0, wy = 0;
    const Uint32 mask = SDL_GetMouseState(&wx, &wy);
    if (SDL_GetMouseFocus() != mouse->window) {
        ShowCursor(mouse, true);
        return mask;
    }
    float lx = static_cast<float>(wx), ly = static_cast<float>(wy);
    Sdl_WindowToPicture(wx, wy, &lx, &ly);
    ShowCursor(mouse, !Mouse_OverPicture(lx, ly));
    Mouse_MotionTo(mouse->pointer, lx, ly, mx, my);
    return mask;
}

bool ReadMouse(PMouse* mouse, int32_t* dx, int32_t* dy, uint8_t buttons[4]) {
    Mouse_Clear(dx, dy, buttons);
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
    if (!Sdl_State().fullscreen) {
        mask = FollowPointer(mouse, &mx, &my);
    } else if (SDL_GetRelativeMouseMode()) {
        float sx, sy;
        Sdl_GetPixelScale(&sx, &sy);
        mx = Mouse_TakeWhole(static_cast<float>(rx), sx, &mouse->restX);
        my = Mouse_TakeWhole(static_cast<float>(ry), sy, &mouse->restY);
    } else {
        // No relative mode on this system: motion is the change of the
        // pointer's logical position.
        int wx = 0, wy = 0;
        mask = SDL_GetMouseState(&wx, &wy);
        float lx = static_cast<float>(wx), ly = static_cast<float>(wy);
        if (Sdl_State().renderer) Sdl_WindowToPicture(wx, wy, &lx, &ly);
        if (mouse->hasLast) {
            mx = Mouse_TakeWhole(lx - mouse->lastX, 1.0f, &mouse->restX);
            my = Mouse_TakeWhole(ly - mouse->lastY, 1.0f, &mouse->restY);
        }
        mouse->lastX = lx;
        mouse->lastY = ly;
        mouse->hasLast = true;
    }
    if (Sdl_State().fullscreen) ShowCursor(mouse, true);
    // The game's pointer, moved and held in its area as the game does.
    Mouse_MovePointer(&mouse->pointer, mx, my);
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
}  // namespace

bool Mouse_Read(PMouse* mouse, int32_t* dx, int32_t* dy, uint8_t buttons[4]) {
    if (!mouse) return ReadMouse(mouse, dx, dy, buttons);
    Desktop_OpenPass();
    if (Desktop_ReplayingInput()) {
        SDL_PumpEvents();
        Sdl_DiscardMouseMotion();
        return Desktop_ReadReplayedMouse(dx, dy, buttons);
    }
    int32_t mx = 0, my = 0;
    uint8_t held[4] = {};
    const bool read = ReadMouse(mouse, &mx, &my, held);
    if (dx) *dx = mx;
    if (dy) *dy = my;
    if (buttons) std::memcpy(buttons, held, 4);
    Desktop_NoteMouse(read ? mx : 0, read ? my : 0, read ? held : nullptr);
    return read;
}

void Mouse_SetArea(PMouse* mouse, int32_t x, int32_t y, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
    if (mouse) Mouse_SetPointerArea(&mouse->pointer, x, y, minX, minY, maxX, maxY);
}
