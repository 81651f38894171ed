// Window, process and message pump on the Windows API.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/DemoMark.h"
#include "platform/File.h"
#include "platform/InputDevice.h"
#include "platform/Platform.h"
#include "platform/Replay.h"
#include "platform/WindowMode.h"
#include "platform/win32/Wide.h"
#include "platform/win32/Win32Backend.h"

namespace {
Win32Backend g_win;
FatalHook g_fatalHook = nullptr;
WindowModeHook g_modeHook = nullptr;
void (*g_repaint)() = nullptr;
const wchar_t kClassName[] = L"VornixWindow";
constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kFullscreenStyle = WS_POPUP;
// An end asked for from outside the window (the console's Ctrl+C or close,
// a log-off, a shutdown), set by the console's handler thread.
volatile LONG g_endRequested = 0;
// How long the console's close, a log-off or a shutdown waits for the
// orderly end before it ends the game itself: the system gives a console
// program five seconds.
constexpr DWORD kEndGraceMs = 4000;

// The console's events come on a thread of their own. Ctrl+C and Ctrl+Break
// end the game the orderly way, as a closed window does: the main loop sees
// the request, the scores are saved, the files closed. For the console's
// close, a log-off or a shutdown the system ends the process once this
// returns, so it waits for that end first. While a message box waits for
// OK nobody reads the request: the game ends at once, without its scratch
// table, as a signal ends the desktop's.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    InterlockedExchange(&g_endRequested, 1);
    const bool inBox = *static_cast<volatile bool*>(&g_win.inMessageBox);
    if (!inBox && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)) return TRUE;
    if (!inBox) Sleep(kEndGraceMs);  // the main thread's end ends the process meanwhile
    File_RemoveScratchNow();
    std::fflush(nullptr);
    ClipCursor(nullptr);
    std::_Exit(1);
}

// A demo says so in the window's title (the frame itself is the game's).
std::wstring Caption(const char* caption) {
    std::string text = caption ? caption : "";
    if (g_win.demoMark) text += DEMO_CAPTION;
    return Wide(text);
}

void ReleaseAllKeys() {
    std::memset(g_win.keys, 0, sizeof g_win.keys);
    std::memset(g_win.buttons, 0, sizeof g_win.buttons);
    g_win.mouseDx = g_win.mouseDy = 0;
}

// The key message's set-1 code: the scan code, with 0x80 for the extended
// keys (the arrows, right Ctrl, the keypad's Enter and so on).
int ScanCodeOf(LPARAM lParam) {
    const int scan = static_cast<int>((lParam >> 16) & 0x7F);
    const bool extended = (lParam >> 24) & 1;
    return scan | (extended ? 0x80 : 0);
}

void OnKey(LPARAM lParam, bool down) {
    const int code = ScanCodeOf(lParam);
    if (code == 0) return;
    const bool repeat = down && ((lParam >> 30) & 1);
    if (code == SC_F11) {
        // F11 switches the mode inside the backend and never reaches the game.
        if (down && !repeat) {
            Win32_SetFullscreen(!g_win.fullscreen);
            if (g_modeHook) g_modeHook(g_win.fullscreen);
        }
        return;
    }
    g_win.keys[code] = down ? 0x80 : 0;
}

void OnRawInput(HRAWINPUT handle) {
    RAWINPUT raw;
    UINT size = sizeof raw;
    if (GetRawInputData(handle, RID_INPUT, &raw, &size, sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1)) return;
    if (raw.header.dwType != RIM_TYPEMOUSE || !g_win.focused || !g_win.wantMouse) return;
    Win32_OnRawMouse(raw.data.mouse);
}

void OnFocus(bool focused) {
    g_win.focused = focused;
    // Keys released elsewhere never send their key-up here: a window that
    // loses the focus reads as all keys up, and motion made elsewhere must
    // not jump the game's pointer.
    ReleaseAllKeys();
    Win32_UpdatePointer();
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CLOSE:
            g_win.quitRequested = true;  // recorded, not acted on
            return 0;
        case WM_QUERYENDSESSION:
            // A log-off or shutdown: the game asks to end.
            InterlockedExchange(&g_endRequested, 1);
            return TRUE;
        case WM_ENDSESSION:
            // The session ends, and the process with it once this returns:
            // the game's loop, beneath this call, cannot end first. What is
            // left is done here: the scratch table goes, the recording and
            // trace reach their files. (The scores were saved as entered.)
            if (wParam) {
                File_RemoveScratchNow();
                std::fflush(nullptr);
            }
            return 0;
        case WM_SETFOCUS:
            OnFocus(true);
            return 0;
        case WM_KILLFOCUS:
            OnFocus(false);
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP: {
            const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
            OnKey(lParam, down);
            // Alt + F4 closes the window as anywhere else; Alt and F10 must
            // not open the window menu (that would stop the game's loop).
            if (msg == WM_SYSKEYDOWN && wParam == VK_F4) return DefWindowProcW(hwnd, msg, wParam, lParam);
            return 0;
        }
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
            break;
        case WM_INPUT:
            OnRawInput(reinterpret_cast<HRAWINPUT>(lParam));
            break;  // DefWindowProc cleans up after the raw input
        case WM_MOUSEMOVE:
        case WM_MOUSELEAVE:
            Win32_OnPointerMessage(msg, lParam);
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT && Win32_HidesPointer()) {
                SetCursor(nullptr);  // the game draws its own pointer
                return TRUE;
            }
            break;
        case WM_GETMINMAXINFO: {
            // The client area is at least 640 x 480.
            WINRECT r = {0, 0, 640, 480};
            AdjustWindowRect(&r, kWindowedStyle, FALSE);
            MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
            if (!g_win.fullscreen) {
                info->ptMinTrackSize.x = r.right - r.left;
                info->ptMinTrackSize.y = r.bottom - r.top;
            }
            return 0;
        }
        case WM_SIZE:
        case WM_MOVE:
            Win32_UpdatePointer();
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the present paints the bars
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            if (g_repaint) g_repaint();
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void CenterOnWorkArea(int width, int height) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(g_win.window, MONITOR_DEFAULTTOPRIMARY), &info);
    const WINRECT& work = info.rcWork;
    const int x = work.left + ((work.right - work.left) - width) / 2;
    const int y = work.top + ((work.bottom - work.top) - height) / 2;
    SetWindowPos(g_win.window, nullptr, x > work.left ? x : work.left, y > work.top ? y : work.top, width, height,
                 SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
}
}  // namespace

Win32Backend& Win32_State() { return g_win; }

void Win32_SetRepaint(void (*repaint)()) { g_repaint = repaint; }

void Win32_SetFullscreen(bool fullscreen) {
    HWND w = g_win.window;
    if (!w) return;
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &info);
    if (fullscreen) {
        // A borderless window over the whole monitor, above the task bar.
        SetWindowLongPtrW(w, GWL_STYLE, kFullscreenStyle | WS_VISIBLE);
        const WINRECT& m = info.rcMonitor;
        SetWindowPos(w, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top, SWP_FRAMECHANGED);
        g_win.fullscreen = true;
    } else {
        g_win.fullscreen = false;
        SetWindowLongPtrW(w, GWL_STYLE, kWindowedStyle | (IsWindowVisible(w) ? WS_VISIBLE : 0));
        const WINRECT& work = info.rcWork;
        // A demo's window has a strip below the picture for its mark.
        const int height = 480 + (g_win.demoMark ? DEMO_MARK_STRIP : 0);
        int scale = 1;
        // The largest whole multiple whose window, frame and all, fits.
        for (;;) {
            WINRECT r = {0, 0, 640 * (scale + 1), height * (scale + 1)};
            AdjustWindowRect(&r, kWindowedStyle, FALSE);
            if (r.right - r.left > work.right - work.left || r.bottom - r.top > work.bottom - work.top) break;
            ++scale;
        }
        if (g_win.windowScale > 0 && g_win.windowScale < scale) scale = g_win.windowScale;
        WINRECT r = {0, 0, 640 * scale, height * scale};
        AdjustWindowRect(&r, kWindowedStyle, FALSE);
        CenterOnWorkArea(r.right - r.left, r.bottom - r.top);
    }
    InvalidateRect(w, nullptr, FALSE);
    Win32_UpdatePointer();
}

void Sys_SetWindowMode(bool fullscreen, int windowScale) {
    g_win.startFullscreen = fullscreen;
    g_win.windowScale = windowScale < 0 ? 0 : windowScale;
}

void Sys_SwitchWindowMode(bool fullscreen, int windowScale) {
    Sys_SetWindowMode(fullscreen, windowScale);
    if (g_win.window && g_win.displayOpen) Win32_SetFullscreen(fullscreen);
}

void Sys_SetWindowModeHook(WindowModeHook hook) { g_modeHook = hook; }

bool Sys_Startup() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    // The picture is drawn at the monitor's own pixels, not scaled again
    // by the system.
    if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
        using SetAware = BOOL(WINAPI*)();
        if (auto aware = reinterpret_cast<SetAware>(reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDPIAware"))))
            aware();
    }
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    wc.hIconSm = wc.hIcon;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = nullptr;
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc)) {
        std::fprintf(stderr, "The window class cannot be registered: %s\n", Win32_ErrorText(GetLastError()).c_str());
        return false;
    }
    return true;
}

void Sys_Shutdown() {
    ClipCursor(nullptr);
    if (g_win.window) DestroyWindow(g_win.window);
    g_win.window = nullptr;
    Win32_ReleaseClock();
}

bool Sys_CreateMainWindow(const char* caption) {
    if (g_win.window) return true;
    WINRECT r = {0, 0, 640, 480};
    AdjustWindowRect(&r, kWindowedStyle, FALSE);
    g_win.window = CreateWindowExW(0, kClassName, Caption(caption).c_str(), kWindowedStyle,
                                   CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, nullptr,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!g_win.window) {
        std::fprintf(stderr, "The main window cannot be created: %s\n", Win32_ErrorText(GetLastError()).c_str());
        return false;
    }
    // Relative mouse motion, also where the pointer stops at the screen's edge.
    RAWINPUTDEVICE mouse = {0x01, 0x02, 0, g_win.window};
    if (!RegisterRawInputDevices(&mouse, 1, sizeof mouse))
        std::fprintf(stderr, "Vornix: no raw mouse input: %s\n", Win32_ErrorText(GetLastError()).c_str());
    return true;
}

void Sys_SetWindowCaption(const char* caption) {
    if (g_win.window) SetWindowTextW(g_win.window, Caption(caption).c_str());
}

void Sys_ShowMainWindow() {
    if (!g_win.window) return;
    ShowWindow(g_win.window, SW_SHOW);
    SetForegroundWindow(g_win.window);
    SetFocus(g_win.window);
    g_win.focused = GetForegroundWindow() == g_win.window || GetFocus() == g_win.window;
}

WindowHandle Sys_GetMainWindow() { return g_win.window; }

bool Win32_Pump() {
    bool handled = false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        handled = true;
        if (msg.message == WM_QUIT) {
            g_win.quitRequested = true;
            continue;
        }
        DispatchMessageW(&msg);
    }
    return handled;
}

// Every pending message is taken: one per pass would let motion and keys
// pile up behind each other.
bool Sys_PeekAndDispatch() { return Win32_Pump(); }

bool Sys_QuitRequested() { return g_win.quitRequested || g_endRequested; }

void Sys_MessageBox(const char* caption, const char* text) {
    caption = caption ? caption : "";
    text = text ? text : "";
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    // The player needs the system's pointer to press OK.
    g_win.inMessageBox = true;
    Win32_UpdatePointer();
    std::string lines(text);
    MessageBoxW(g_win.window, Wide(lines).c_str(), Wide(caption).c_str(), MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
    g_win.inMessageBox = false;
    ReleaseAllKeys();
    Win32_UpdatePointer();
}

void Sys_Exit(int code) {
    std::fflush(nullptr);
    ClipCursor(nullptr);
    Win32_ReleaseClock();
    std::_Exit(code);
}

void Sys_ShowDemoMark() { g_win.demoMark = true; }

void Sys_SetFatalHook(FatalHook hook) { g_fatalHook = hook; }
FatalHook Sys_GetFatalHook() { return g_fatalHook; }
