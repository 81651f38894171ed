#pragma once
// The screenshot key: the game hands its frame to what the program's entry
// hooked in (the desktop writes a PNG into the player's pictures, the page
// offers it as a download). Without a hook (the headless machine) nothing is
// kept and nothing is said.
#include <cstdint>

enum ShotResult { SHOT_NOT_TAKEN, SHOT_SAVED, SHOT_FAILED };

// pixels: 640 x 480 palette indices, `pitch` bytes a row; rgb: 256 colours.
using ScreenshotHook = ShotResult (*)(const uint8_t* pixels, int pitch, const uint8_t rgb[768]);
void Shot_SetHook(ScreenshotHook hook);
ShotResult Shot_Take(const uint8_t* pixels, int pitch, const uint8_t rgb[768]);
