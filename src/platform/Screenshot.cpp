/*
 * Passes a frame to the hook set last; without hook, pixels or palette it returns SHOT_NOT_TAKEN.
 */
#include "platform/Screenshot.h"

namespace {
ScreenshotHook g_hook = nullptr;
}

void Shot_SetHook(ScreenshotHook hook) { g_hook = hook; }

ShotResult Shot_Take(const uint8_t* pixels, int pitch, const uint8_t rgb[768]) {
    if (!g_hook || !pixels || !rgb) return SHOT_NOT_TAKEN;
    return g_hook(pixels, pitch, rgb);
}
