#pragma once
// Load-time check that an actor's or item's descriptor has every animation
// the game selects, each with at least one frame: an empty animation would
// leave the sprite without a frame to draw.
class CAnimSprite;

// Fatal, naming datPath, unless animations 0 .. count - 1 all have frames.
void RequireAnimations(const CAnimSprite& sprite, int count, const char* datPath);
