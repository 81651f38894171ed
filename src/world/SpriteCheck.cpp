/*
 * Reports a fatal error, with the descriptor path in its message, when a sprite lacks a required
 * animation or frame.
 */
#include "world/SpriteCheck.h"

#include <string>

#include "gfx/AnimSprite.h"
#include "gfx/FatalError.h"

void RequireAnimations(const CAnimSprite& sprite, int count, const char* datPath) {
    bool ok = sprite.GetAnimationCount() >= count;
    // ok ends the loop at the first animation without frames.
    for (int i = 0; ok && i < count; ++i) ok = sprite.GetFrameCount(i) >= 1;
    if (!ok) {
        const std::string message = std::string(datPath) + ": needs " + std::to_string(count) +
                                    " animations with at least one frame each!";
        FatalError(message.c_str());
    }
}
