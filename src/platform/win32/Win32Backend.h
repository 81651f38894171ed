#pragma once
// State the Windows backend's files share: the one main window, its focus
// and mode, the input gathered from its messages, and the clock.
#include <cstdint>

#include "platform/win32/WinApi.h"

struct Win32Backend {
    HWND window = nullptr;
    bool quitRequested = false;
    bool focused = false;
    bool fullscreen = false;
    // The mode the display opens in, and the window's size in multiples of
    // 640 x 480 (0: the largest that fits).
    bool startFullscreen = true;
    int windowScale = 0;
    WINRECT windowedRect = {0, 0, 0, 0};  // where the window was before full screen
    // Keys by set-1 scan code (extended keys at 0x80 | code), from the
    // window's key messages; all up while the window has no focus.
    uint8_t keys[256] = {};
    // Raw mouse motion in screen pixels since the last read (full screen
    // moves the game's pointer by it), and the buttons.
    int32_t mouseDx = 0, mouseDy = 0;
    uint8_t buttons[4] = {};
    // Where the system's pointer is in the client area (WM_MOUSEMOVE), while
    // it is there: a window moves the game's pointer to it.
    bool pointerInside = false;
    int pointerX = 0, pointerY = 0;
    bool wantMouse = false;  // a mouse device exists: the pointer is the game's
    bool inMessageBox = false;
    bool displayOpen = false;  // a video device is open (the mode is set then)
    bool demoMark = false;     // a demo plays: the title and the bars say so
    // Where the last present put the picture, in client pixels.
    int pictureX = 0, pictureY = 0, pictureW = 640, pictureH = 480;
};

Win32Backend& Win32_State();

// Takes every pending window message.
bool Win32_Pump();
// Full screen as a borderless window over the monitor, or a window of the
// largest whole multiple of 640 x 480 that fits the work area.
void Win32_SetFullscreen(bool fullscreen);
// Called by the video device: repaint the last frame (WM_PAINT, a resize).
void Win32_SetRepaint(void (*repaint)());
// The system's pointer while the game has the mouse (Win32Input.cpp): in
// full screen held on the monitor and hidden, the game's pointer moved by
// raw motion; in a window free, hidden over the picture only, the game's
// pointer following it there. Called when the window's place, size, mode
// or focus changed.
void Win32_UpdatePointer();
// The window's WM_MOUSEMOVE and WM_MOUSELEAVE.
void Win32_OnPointerMessage(UINT msg, LPARAM lParam);
// A mouse's raw input (WM_INPUT), while the window has the focus.
void Win32_OnRawMouse(const RAWMOUSE& mouse);
// True when the system's pointer over the client area is to be hidden now
// (WM_SETCURSOR).
bool Win32_HidesPointer();

// Game controllers (Win32Controller.cpp), read into the keyboard snapshot.
constexpr int WIN32_STICK_DEAD_ZONE = 8000;
void Win32_ReadControllers(uint8_t state[256]);

// The clock (Win32Clock.cpp).
uint64_t Win32_Counter();
uint64_t Win32_CounterFrequency();
// Sleeps until the counter reaches `due` (a high-resolution timer where the
// system has one).
void Win32_SleepUntil(uint64_t due);

// The passes, the steady clock and replayed input: platform/DesktopReplay.h.
// Moves the sounds' play state on by `ms` of the steady clock (Win32Audio.cpp).
void Win32_AdvanceSound(uint32_t ms);
void Win32_ReleaseClock();
