// Window, process, time and message pump on SDL2.
#include <cstdio>
#include <cstdlib>

#include "platform/Platform.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/WindowMode.h"

namespace {
SdlBackend g_sdl;
FatalHook g_fatalHook = nullptr;
WindowModeHook g_modeHook = nullptr;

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
            // Resizes need nothing: the renderer keeps the logical size.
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
    SDL_SetWindowSize(w, 640 * scale, 480 * scale);
    SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void Sys_SetWindowMode(bool fullscreen, int windowScale) {
    g_sdl.startFullscreen = fullscreen;
    g_sdl.windowScale = windowScale < 0 ? 0 : windowScale;
}

void Sys_SetWindowModeHook(WindowModeHook hook) { g_modeHook = hook; }

bool Sys_Startup() {
    // Nearest-neighbour scaling keeps the 8-bit art crisp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL cannot be initialized: %s\n", SDL_GetError());
        return false;
    }
    // Without an audio driver the game still runs, silent; the sound device
    // then fails to open.
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    // Controllers are optional too; those present are reported as added.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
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

bool Sys_CreateMainWindow(const char* caption) {
    if (g_sdl.window) return true;
    g_sdl.window = SDL_CreateWindow(caption ? caption : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640,
                                    480, SDL_WINDOW_HIDDEN);
    if (!g_sdl.window) {
        std::fprintf(stderr, "The main window cannot be created: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

void Sys_SetWindowCaption(const char* caption) {
    if (g_sdl.window) SDL_SetWindowTitle(g_sdl.window, caption ? caption : "");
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

bool Sys_QuitRequested() { return g_sdl.quitRequested; }

void Sys_MessageBox(const char* caption, const char* text) {
    caption = caption ? caption : "";
    text = text ? text : "";
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);

    // The player needs a pointer to press OK. The box is made a child of the
    // main window, so it shows above it even in full screen.
    const bool hadRelative = g_sdl.wantRelativeMouse;
    g_sdl.wantRelativeMouse = false;
    Sdl_UpdateMouseMode();
    const int cursor = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);

    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, g_sdl.window);

    SDL_ShowCursor(cursor);
    g_sdl.wantRelativeMouse = hadRelative;
    Sdl_DiscardMouseMotion();
    Sdl_UpdateMouseMode();
}

void Sys_Exit(int code) {
    std::fflush(nullptr);
    SDL_Quit();
    std::_Exit(code);
}

// Sys_GetTickCount, Sys_Sleep, Sys_GetRandomSeed and Sys_PassEnd: SdlReplay.cpp.

void Sys_SetFatalHook(FatalHook hook) { g_fatalHook = hook; }

FatalHook Sys_GetFatalHook() { return g_fatalHook; }
