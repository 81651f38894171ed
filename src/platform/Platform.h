#pragma once
// Window, process, time and the per-pass hook: everything the game needs from
// the machine apart from files, video, input devices and sound.
// Implemented once per backend (sdl/, headless/).
#include <cstdint>

using WindowHandle = void*;

// Called by main() before anything else: sets up the machine. False when
// it cannot be used (the reason went to standard error).
bool Sys_Startup();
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
// True once the window was closed.
bool Sys_QuitRequested();

// A modal box with one OK button; returns when the user has pressed it.
// The text also goes to standard error.
void Sys_MessageBox(const char* caption, const char* text);
[[noreturn]] void Sys_Exit(int code);

// Milliseconds since some fixed start; wraps at 2^32.
uint32_t Sys_GetTickCount();
void Sys_Sleep(uint32_t ms);
// The seed of the game's random numbers, taken once after loading: the tick
// count (read as Sys_GetTickCount reads it), unless the machine was given the
// seed of a recorded game to replay.
uint32_t Sys_GetRandomSeed();

// Called by the main loop at the end of every pass (after the frame was
// counted). The headless machine mixes the pass's sound here and calls its
// pass hook; on a desktop there is nothing to do.
void Sys_PassEnd();

// Fatal errors: when a hook is set, FatalError calls it instead of showing a
// box and ending the process. The hook must not return (tests and fuzz
// targets throw from it).
using FatalHook = void (*)(const char* message);
void Sys_SetFatalHook(FatalHook hook);
FatalHook Sys_GetFatalHook();
