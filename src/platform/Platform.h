#pragma once
// Window, process, time and the per-pass hook: everything the game needs from
// the machine apart from files, video, input devices and sound.
// Implemented once per backend (sdl/, headless/).
#include <cstdint>

using WindowHandle = void*;

// Called by main() before anything else. Returns -1 to go on, or an exit code
// to end at once (for example a bad command line of the headless driver).
int Sys_Startup(int argc, char** argv);
// Called by main() after the game has released everything.
void Sys_Shutdown();

// The main window. Creating it twice keeps the first one.
bool Sys_CreateMainWindow(const char* caption);
void Sys_SetWindowCaption(const char* caption);
void Sys_ShowMainWindow();
// Null when no main window exists.
WindowHandle Sys_GetMainWindow();

// Handles at most one pending window message. Returns true when one was
// handled. A close request is recorded, not acted on.
bool Sys_PeekAndDispatch();
// True once the window was closed (or, headless, the script ran out).
bool Sys_QuitRequested();

// A modal box with one OK button; returns when the user has pressed it.
// The text also goes to standard error.
void Sys_MessageBox(const char* caption, const char* text);
[[noreturn]] void Sys_Exit(int code);

// Milliseconds since some fixed start; wraps at 2^32.
uint32_t Sys_GetTickCount();
void Sys_Sleep(uint32_t ms);

// What the game shows about itself after a pass, for the headless trace.
// Fields the game cannot fill stay PROBE_NULL.
constexpr int32_t PROBE_NULL = INT32_MIN;

struct ActorProbe {
    int32_t x = PROBE_NULL;
    int32_t y = PROBE_NULL;
    int32_t dir = PROBE_NULL;
    int32_t anim = PROBE_NULL;
    int32_t frightened = PROBE_NULL;  // ghosts only
    int32_t flashing = PROBE_NULL;    // ghosts only
};

struct PassProbe {
    int32_t frame = PROBE_NULL;
    int32_t state = PROBE_NULL;
    int32_t level = PROBE_NULL;
    int32_t levelIndex = PROBE_NULL;
    int32_t score = PROBE_NULL;
    int32_t lives = PROBE_NULL;
    int32_t pillsLeft = PROBE_NULL;
    int32_t bonus = PROBE_NULL;
    ActorProbe player;
    ActorProbe ghosts[4];
    int32_t mouseX = PROBE_NULL;
    int32_t mouseY = PROBE_NULL;
};

// Called by the main loop at the end of every pass (after the frame was
// counted). The headless backend writes its trace line and shots here and
// records a quit request when the script or the pass limit is done.
void Sys_PassEnd(const PassProbe& probe);

// Fatal errors: when a hook is set, FatalError calls it instead of showing a
// box and ending the process. The hook must not return (tests and fuzz
// targets throw from it).
using FatalHook = void (*)(const char* message);
void Sys_SetFatalHook(FatalHook hook);
FatalHook Sys_GetFatalHook();
