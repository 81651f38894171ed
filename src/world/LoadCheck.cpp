/*
 * Checks a loaded sprite against the number of animations its user needs and ends in FatalPath
 * when it falls short.
 */
#include "world/LoadCheck.h"

#include <cstdio>

#include "core/FatalError.h"
#include "gfx/AnimSprite.h"

void RequireAnimations(const CAnimSprite& sprite, int count, const char* datPath) {
    bool ok = sprite.GetAnimationCount() >= count;
    // Entered only when the count suffices, so i is always an existing animation.
    for (int i = 0; ok && i < count; ++i) ok = sprite.GetFrameCount(i) >= 1;
    if (ok) return;
    char what[80];
    std::snprintf(what, sizeof what, ": needs %d animations with at least one frame each!", count);
    FatalPath(datPath, what);
}
