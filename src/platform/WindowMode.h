#pragma once
// The window mode of a desktop program, told by its entry to a backend with
// a real window (SDL): the mode to start in, and who hears of a switch.

// Full screen or a window of windowScale x 640 x 480 (0: the largest whole
// multiple that fits the desktop). Takes effect when the display opens.
void Sys_SetWindowMode(bool fullscreen, int windowScale);
// Switches a window that is open now (the options screen); before the
// display opens, as Sys_SetWindowMode.
void Sys_SwitchWindowMode(bool fullscreen, int windowScale);
// Called on the main thread after the player switched with F11.
using WindowModeHook = void (*)(bool fullscreen);
void Sys_SetWindowModeHook(WindowModeHook hook);
