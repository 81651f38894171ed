#pragma once
// The boxes of the player and the ghosts: 20 x 20 pixels placed by their
// top-left corner, moving ACTOR_STEP pixels a step.
#include "platform/Types.h"

constexpr int ACTOR_STEP = 4;

// Inset by one pixel: what wall tests use.
inline RECT ActorBody(POINT p) { return {p.x + 1, p.y + 1, p.x + 19, p.y + 19}; }
// Where the player and a ghost touch.
inline RECT ActorContact(POINT p) { return {p.x + 5, p.y + 5, p.x + 15, p.y + 15}; }
