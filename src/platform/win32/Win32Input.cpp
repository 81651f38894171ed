// Keyboard and mouse devices on the Windows API. Both read the state the
// window's messages keep (key messages by scan code; the pointer's place in
// a window, raw mouse motion in full screen) and report "not read" while the
// window lacks the focus.
#include <cstring>

#include "platform/DesktopMouse.h"
#include "platform/DesktopReplay.h"
#include "platform/InputDevice.h"
#include "platform/Replay.h"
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
    DesktopPointer pointer;  // where the motion given so far put the game's pointer
};

namespace {
bool g_trackingLeave = false;  // a WM_MOUSELEAVE is asked for

// The game has the mouse: a device reads it, the window has the focus and
// no message box waits.
bool OwnsPointer() {
    const Win32Backend& w = Win32_State();
    return w.window && w.wantMouse && w.focused && !w.inMessageBox;
}

// A client position in the picture's pixels, as the last present placed it.
void ClientToPicture(int cx, int cy, float* x, float* y) {
    const Win32Backend& w = Win32_State();
    Mouse_WindowToPicture(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(w.pictureX),
                          static_cast<float>(w.pictureY), w.pictureW / 640.0f, w.pictureH / 480.0f, x, y);
}

// The system's pointer in client coordinates, when it is over the client
// area of the window (not its frame, nor a window above it).
bool PointerOnClient(WINPOINT* at) {
    const Win32Backend& w = Win32_State();
    WINRECT client;
    if (!w.window || !GetCursorPos(at) || WindowFromPoint(*at) != w.window) return false;
    return ScreenToClient(w.window, at) && GetClientRect(w.window, &client) && PtInRect(&client, *at);
}

void TrackLeave() {
    if (g_trackingLeave) return;
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, Win32_State().window, 0};
    g_trackingLeave = TrackMouseEvent(&track) != FALSE;
}

// The window moved or changed under a still pointer: where it is now.
void TakePointerPlace() {
    Win32Backend& w = Win32_State();
    WINPOINT at;
    w.pointerInside = PointerOnClient(&at);
    if (!w.pointerInside) return;
    w.pointerX = at.x;
    w.pointerY = at.y;
    TrackLeave();
}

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

void Win32_OnPointerMessage(UINT msg, LPARAM lParam) {
    Win32Backend& w = Win32_State();
    if (msg == WM_MOUSELEAVE) {
        g_trackingLeave = false;
        w.pointerInside = false;
        return;
    }
    w.pointerInside = true;
    w.pointerX = static_cast<short>(LOWORD(lParam));
    w.pointerY = static_cast<short>(HIWORD(lParam));
    TrackLeave();
}

void Win32_OnRawMouse(const RAWMOUSE& m) {
    Win32Backend& w = Win32_State();
    if (!(m.usFlags & MOUSE_MOVE_ABSOLUTE)) {
        w.mouseDx += m.lLastX;
        w.mouseDy += m.lLastY;
    }
    // In a window a press is the game's only over the client area (one on
    // the frame is the system's); a release counts anywhere, so no button
    // stays held when it ends outside.
    const USHORT f = m.usButtonFlags;
    constexpr USHORT kDowns = RI_MOUSE_LEFT_BUTTON_DOWN | RI_MOUSE_RIGHT_BUTTON_DOWN | RI_MOUSE_MIDDLE_BUTTON_DOWN |
                              RI_MOUSE_BUTTON_4_DOWN;
    WINPOINT at;
    const bool presses = (f & kDowns) && (w.fullscreen || PointerOnClient(&at));
    auto button = [&](int index, USHORT downFlag, USHORT upFlag) {
        if (presses && (f & downFlag)) w.buttons[index] = 0x80;
        if (f & upFlag) w.buttons[index] = 0;
    };
    button(0, RI_MOUSE_LEFT_BUTTON_DOWN, RI_MOUSE_LEFT_BUTTON_UP);
    button(1, RI_MOUSE_RIGHT_BUTTON_DOWN, RI_MOUSE_RIGHT_BUTTON_UP);
    button(2, RI_MOUSE_MIDDLE_BUTTON_DOWN, RI_MOUSE_MIDDLE_BUTTON_UP);
    button(3, RI_MOUSE_BUTTON_4_DOWN, RI_MOUSE_BUTTON_4_UP);
}

bool Win32_HidesPointer() {
    if (!OwnsPointer()) return false;
    if (Win32_State().fullscreen) return true;
    WINPOINT at;
    if (!PointerOnClient(&at)) return false;
    float x = 0.0f, y = 0.0f;
    ClientToPicture(at.x, at.y, &x, &y);
    return Mouse_OverPicture(x, y);
}

void Win32_UpdatePointer() {
    Win32Backend& w = Win32_State();
    if (!w.window) return;
    TakePointerPlace();
    if (OwnsPointer() && w.fullscreen) {
        // Held on the monitor, so a click never lands on another window.
        WINRECT client;
        GetClientRect(w.window, &client);
        WINPOINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
        MapWindowPoints(w.window, nullptr, corners, 2);
        WINRECT clip = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        ClipCursor(&clip);
    } else {
        ClipCursor(nullptr);
    }
    // Shown or hidden at once, not at the pointer's next move.
    if (w.pointerInside)
        SetCursor(Win32_HidesPointer() ? nullptr : LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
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
    // A pass whose keyboard found no focus reads no mouse either, though the
    // focus came in between: it is recorded as a pass without focus, whose
    // replay moves nothing (a click that gives the focus back is such a
    // pass, and in a window it puts the game's pointer under it).
    if (!w.focused || Sys_GetPassInput().unfocused) {
        mouse->restX = mouse->restY = 0.0f;
        Desktop_NoteMouse(0, 0, nullptr);
        return false;
    }
    int32_t mx = 0, my = 0;
    if (w.fullscreen) {
        // Raw motion is in screen pixels; the game's pointer moves in picture pixels.
        const float sx = w.pictureW > 0 ? w.pictureW / 640.0f : 1.0f;
        const float sy = w.pictureH > 0 ? w.pictureH / 480.0f : 1.0f;
        mx = Mouse_TakeWhole(static_cast<float>(w.mouseDx), sx, &mouse->restX);
        my = Mouse_TakeWhole(static_cast<float>(w.mouseDy), sy, &mouse->restY);
    } else if (w.pointerInside) {
        // The motion that takes the game's pointer to the system's; outside
        // the window nothing moves.
        float x = 0.0f, y = 0.0f;
        ClientToPicture(w.pointerX, w.pointerY, &x, &y);
        Mouse_MotionTo(mouse->pointer, x, y, &mx, &my);
    }
    w.mouseDx = w.mouseDy = 0;
    Mouse_MovePointer(&mouse->pointer, mx, my);
    if (dx) *dx = mx;
    if (dy) *dy = my;
    if (buttons) std::memcpy(buttons, w.buttons, 4);
    Desktop_NoteMouse(mx, my, w.buttons);
    return true;
}

void Mouse_SetArea(PMouse* mouse, int32_t x, int32_t y, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
    if (mouse) Mouse_SetPointerArea(&mouse->pointer, x, y, minX, minY, maxX, maxY);
}
