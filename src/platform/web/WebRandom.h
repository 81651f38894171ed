#pragma once
// The C library's rand() as the desktop's (GNU) C library makes it: the
// additive generator with 31 words of state, seeded by a multiplicative
// generator, whose first 310 outputs are dropped. The page provides rand()
// and srand() from it, so a game seeded the same plays the same as on the
// desktop and in the headless driver (Emscripten's own C library has
// another generator).
#include <cstdint>

void WebRandom_Seed(uint32_t seed);
// 0 .. 2^31 - 1.
int32_t WebRandom_Next();
