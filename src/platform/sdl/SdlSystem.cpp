// Window, process, time and message pump on SDL2.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/DemoMark.h"
#include "platform/File.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/WindowMode.h"

namespace {
SdlBackend g_sdl;
FatalHook g_fatalHook = nullptr;
WindowModeHook g_modeHook = nullptr;
std::string g_failure;       // told after the next message box's text
std::string g_startFailure;  // SDL's reason when its video start failed

#ifdef VX_WINDOW_ICON
const unsigned char kWindowIcon[64 * 64 * 4] = {
#include "window_icon.inc"
};

void SetWindowIcon(SDL_Window* w) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(kWindowIcon), 64, 64, 32,
                                                           64 * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(w, icon);
    SDL_FreeSurface(icon);
}
#else
void SetWindowIcon(SDL_Window*) {}
#endif

// While a message box waits for OK, SDL's own handlers would only queue a
// quit nobody reads: a request to end ends the game at once.
extern "C" void EndOnSignal(int) {
    File_RemoveScratchNow();
    _exit(1);
}

// A hang-up ends the game the orderly way, as SDL makes SIGTERM and SIGINT
// do: the main loop sees a quit request, the scores are saved, the files
// closed.
volatile sig_atomic_t g_hangUp = 0;
extern "C" void QuitOnHangUp(int) { g_hangUp = 1; }

// SIGQUIT keeps its core dump, but not the scratch table of a demo.
extern "C" void QuitWithCore(int sig) {
    File_RemoveScratchNow();
    signal(sig, SIG_DFL);
    raise(sig);
}

void InstallSignals() {
    struct sigaction act = {};
    sigemptyset(&act.sa_mask);
    act.sa_handler = QuitOnHangUp;
    sigaction(SIGHUP, &act, nullptr);
    act.sa_handler = QuitWithCore;
    sigaction(SIGQUIT, &act, nullptr);
    // A closed pipe on standard error (or a trace) is a failed write the game
    // reports, not the end of the game and its scores.
    act.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &act, nullptr);
}

// SDL shows the box from a forked child on X11; the box must not outlive the
// game that ended under it.
bool g_inMessageBox = false;
pid_t g_boxParent = 0;
extern "C" void BoxChildDiesWithParent() {
#ifdef __linux__
    if (!g_inMessageBox) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != g_boxParent) _exit(1);
#endif
}

void HandleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE:
            g_sdl.quitRequested = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // Motion made elsewhere must not jump the game's pointer.
            Sdl_DiscardMouseMotion();
            Sdl_UpdateMouseMode();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Sdl_UpdateMouseMode();
            break;
        default:
            // Resizes need nothing: every present places the picture anew.
            break;
    }
}
}  // namespace

SdlBackend& Sdl_State() { return g_sdl; }

bool Sdl_HasFocus() {
    return g_sdl.window && (SDL_GetWindowFlags(g_sdl.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void Sdl_SetFullscreen(bool fullscreen) {
    SDL_Window* w = g_sdl.window;
    if (!w) return;
    const int display = SDL_GetWindowDisplayIndex(w);
    if (fullscreen) {
        // Cover the desktop first: an X server without a window manager
        // ignores the full-screen request and would leave the window small.
        SDL_Rect bounds;
        if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
            SDL_SetWindowPosition(w, bounds.x, bounds.y);
            SDL_SetWindowSize(w, bounds.w, bounds.h);
        }
        if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) g_sdl.fullscreen = true;
        return;
    }
    SDL_SetWindowFullscreen(w, 0);
    g_sdl.fullscreen = false;
    int scale = 1;
    SDL_Rect usable;
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        // Leave room for the window frame so the whole picture stays visible.
        while ((scale + 1) * 640 <= usable.w - 32 && (scale + 1) * 480 <= usable.h - 64) ++scale;
    }
    // A chosen scale that fits wins over the largest.
    if (g_sdl.windowScale > 0 && g_sdl.windowScale < scale) scale = g_sdl.windowScale;
    // A demo's window has a strip below the picture for its mark.
    SDL_SetWindowSize(w, 640 * scale, (480 + (g_sdl.demoMark ? DEMO_MARK_STRIP : 0)) * scale);
    SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void Sys_SetWindowMode(bool fullscreen, int windowScale) {
    g_sdl.startFullscreen = fullscreen;
    g_sdl.windowScale = windowScale < 0 ? 0 : windowScale;
}

void Sys_SetWindowModeHook(WindowModeHook hook) { g_modeHook = hook; }

void Sys_SwitchWindowMode(bool fullscreen, int windowScale) {
    Sys_SetWindowMode(fullscreen, windowScale);
    if (g_sdl.window && g_sdl.renderer) Sdl_SetFullscreen(fullscreen);
}

void Sdl_SetFailure(const char* reason) { g_failure = reason ? reason : ""; }

const char* Sdl_StartFailure() { return g_startFailure.empty() ? nullptr : g_startFailure.c_str(); }

bool Sys_Startup() {
    // A video start that fails is not the end yet: the display then cannot
    // be opened, and the game says so in its own words, SDL's reason after.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) g_startFailure = SDL_GetError();
    // Without an audio driver the game still runs, silent; the sound device
    // then fails to open.
    Sdl_InitAudio();
    // Controllers are optional too; those present are reported as added.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    InstallSignals();
    return true;
}

void Sys_Shutdown() {
    Sdl_CloseControllers();
    if (g_sdl.window) {
        SDL_DestroyWindow(g_sdl.window);
        g_sdl.window = nullptr;
    }
    SDL_Quit();
}

namespace {
std::string Caption(const char* caption) {
    std::string text = caption ? caption : "";
    if (g_sdl.demoMark) text += DEMO_CAPTION;
    return text;
}
}  // namespace

void Sys_ShowDemoMark() { g_sdl.demoMark = true; }

void Sdl_DrawDemoMark(SDL_Renderer* renderer, const SDL_Rect& picture) {
    if (!g_sdl.demoMark || !renderer) return;
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer, &outW, &outH) != 0) return;
    DemoMarkDot dots[DEMO_MARK_DOTS];
    const int n = DemoMark_Dots(outH, picture.x, picture.y, picture.w, picture.h, dots);
    SDL_Rect squares[DEMO_MARK_DOTS];
    for (int i = 0; i < n; ++i) squares[i] = {dots[i].x, dots[i].y, dots[i].size, dots[i].size};
    SDL_SetRenderDrawColor(renderer, DEMO_MARK_GREY, DEMO_MARK_GREY, DEMO_MARK_GREY, 255);
    SDL_RenderFillRects(renderer, squares, n);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
}

bool Sys_CreateMainWindow(const char* caption) {
    if (g_sdl.window) return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;  // the display tells why
    g_sdl.window = SDL_CreateWindow(Caption(caption).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640,
                                    480, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!g_sdl.window) {
        std::fprintf(stderr, "The main window cannot be created: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(g_sdl.window, 640, 480);
    SetWindowIcon(g_sdl.window);
    return true;
}

void Sys_SetWindowCaption(const char* caption) {
    if (g_sdl.window) SDL_SetWindowTitle(g_sdl.window, Caption(caption).c_str());
}

void Sys_ShowMainWindow() {
    if (!g_sdl.window) return;
    SDL_ShowWindow(g_sdl.window);
    SDL_RaiseWindow(g_sdl.window);
}

WindowHandle Sys_GetMainWindow() { return g_sdl.window; }

bool Sys_PeekAndDispatch() {
    // Every pending event is taken: one per pass would let mouse motion and
    // key events pile up behind each other.
    bool handled = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        handled = true;
        switch (e.type) {
            case SDL_QUIT:
                g_sdl.quitRequested = true;
                break;
            case SDL_WINDOWEVENT:
                HandleWindowEvent(e.window);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                Sdl_OpenController(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                Sdl_CloseController(e.cdevice.which);
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) {
                    Sdl_SetFullscreen(!g_sdl.fullscreen);
                    if (g_modeHook) g_modeHook(g_sdl.fullscreen);
                }
                break;
            default:
                // Keys, motion and buttons are read as state by the devices.
                break;
        }
    }
    return handled;
}

bool Sys_QuitRequested() {
    if (g_hangUp) g_sdl.quitRequested = true;
    return g_sdl.quitRequested;
}

void Sys_MessageBox(const char* caption, const char* text) {
    caption = caption ? caption : "";
    text = text ? text : "";
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (!g_failure.empty()) std::fprintf(stderr, "%s\n", g_failure.c_str());
    g_failure.clear();
    std::fflush(stderr);
    static const bool atFork = pthread_atfork(nullptr, nullptr, BoxChildDiesWithParent) == 0;
    (void)atFork;
    g_boxParent = getpid();
    g_inMessageBox = true;
    struct sigaction end = {}, oldTerm = {}, oldInt = {}, oldHup = {};
    end.sa_handler = EndOnSignal;
    sigemptyset(&end.sa_mask);
    sigaction(SIGTERM, &end, &oldTerm);
    sigaction(SIGINT, &end, &oldInt);
    sigaction(SIGHUP, &end, &oldHup);

    // The player needs a pointer to press OK. The box is made a child of the
    // main window, so it shows above it even in full screen.
    const bool hadRelative = g_sdl.wantRelativeMouse;
    g_sdl.wantRelativeMouse = false;
    Sdl_UpdateMouseMode();
    const int cursor = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);

    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, g_sdl.window);
    sigaction(SIGTERM, &oldTerm, nullptr);
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGHUP, &oldHup, nullptr);
    g_inMessageBox = false;

    SDL_ShowCursor(cursor);
    g_sdl.wantRelativeMouse = hadRelative;
    Sdl_DiscardMouseMotion();
    Sdl_UpdateMouseMode();
}

void Sys_Exit(int code) {
    File_DropScoresApart();  // a fatal error leaves no scratch table behind
    std::fflush(nullptr);
    SDL_Quit();
    std::_Exit(code);
}

// Sys_GetTickCount, Sys_Sleep, Sys_GetRandomSeed and Sys_PassEnd: SdlReplay.cpp.

void Sys_SetFatalHook(FatalHook hook) { g_fatalHook = hook; }

FatalHook Sys_GetFatalHook() { return g_fatalHook; }
