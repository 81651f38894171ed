#pragma once
// State the SDL backend's files share: the one main window, its focus and
// full-screen mode, and the renderer the video device made for it.
#include <SDL.h>

#include <cstdint>

struct SdlBackend {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // set while a video device is open
    bool quitRequested = false;
    bool fullscreen = false;
    // The mode the display opens in, and the window's size in multiples of
    // 640 x 480 (0: the largest that fits).
    bool startFullscreen = true;
    int windowScale = 0;
    // True while the mouse should be in relative mode (a mouse device exists).
    bool wantRelativeMouse = false;
    // A demo plays: the title and the letterbox say so.
    bool demoMark = false;
    // Where the last present put the 640 x 480 picture, in output pixels.
    SDL_Rect picture = {0, 0, 640, 480};
};

SdlBackend& Sdl_State();

// True while the main window has keyboard focus.
bool Sdl_HasFocus();
// Desktop full screen, or a window of the largest whole multiple of 640 x 480
// that fits the desktop.
void Sdl_SetFullscreen(bool fullscreen);
// Window pixels per logical (640 x 480) pixel, horizontally and vertically.
void Sdl_GetPixelScale(float* sx, float* sy);
// Relative mouse mode on or off, as wanted and as focus allows.
void Sdl_UpdateMouseMode();
// Why a device could not be opened; told after the game's own message.
void Sdl_SetFailure(const char* reason);
// SDL's reason when its video start failed, or null.
const char* Sdl_StartFailure();
// A window position in the 640 x 480 picture's coordinates.
void Sdl_WindowToPicture(int wx, int wy, float* x, float* y);
// Forgets mouse motion gathered so far (after focus came back).
void Sdl_DiscardMouseMotion();
// True when a GL renderer or vendor string names a software rasteriser
// (llvmpipe, softpipe, swrast): there the game presents without GL.
bool Sdl_NamesSoftwareRasteriser(const char* text);

// Draws the demo's mark into the letterbox around `picture` (output
// pixels), where there is room; nothing when no demo plays.
void Sdl_DrawDemoMark(SDL_Renderer* renderer, const SDL_Rect& picture);

// Game controllers (SdlController.cpp), read into the keyboard snapshot.
// The left stick counts only beyond this distance from the centre (of 32767).
constexpr int SDL_STICK_DEAD_ZONE = 8000;
// Opens the controller at a joystick device index (from a device-added
// event); a joystick SDL has no controller mapping for is left alone.
void Sdl_OpenController(int deviceIndex);
// Closes the controller with that joystick instance id (device removed).
void Sdl_CloseController(int instanceId);
void Sdl_CloseControllers();
// Marks the keys the open controllers hold as down in a key snapshot.
void Sdl_ReadControllers(uint8_t state[256]);

// The passes, the steady clock and replayed input: platform/DesktopReplay.h.
// Moves the sounds' play state on by `ms` of the steady clock (SdlAudio.cpp).
void Sdl_AdvanceSound(uint32_t ms);
// Starts SDL's audio with its driver's own messages kept off the terminal.
void Sdl_InitAudio();
