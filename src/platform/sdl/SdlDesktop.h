#pragma once
// What the desktop program's entry tells the SDL backend about the window,
// without SDL types: the mode to start in and who hears of a switch.

// Full screen or a window of windowScale x 640 x 480 (0: the largest whole
// multiple that fits the desktop). Takes effect when the display opens.
void Sdl_SetWindowMode(bool fullscreen, int windowScale);
// Called on the main thread after the player switched with F11.
using SdlModeHook = void (*)(bool fullscreen);
void Sdl_SetModeHook(SdlModeHook hook);
