#pragma once
// The game's own random generator. It gives exactly the sequence the GNU C
// library's rand() gives after srand(seed): the additive generator with 31
// words of state, seeded by a multiplicative generator, whose first 310
// outputs are dropped. Owning it keeps a seed's game the same on every
// machine and C library (the recorded games and traces depend on it).
#include <cstdint>

// Restarts the sequence from a seed (0 counts as 1). Before the first call
// the generator is seeded with 1.
void Random_Seed(uint32_t seed);
// The next number, 0 .. 2^31 - 1.
int32_t Random_Next();

// Seeds the generator from the platform's seed (Sys_GetRandomSeed).
void SeedRandom();

// A random integer between the two bounds, both included. Equal bounds
// consume no random number.
int RandomRange(int a, int b);
// Replaces the draw RandomRange makes (null restores the generator), so a
// test can set one draw without disturbing the others.
using RandomDraw = int (*)(int a, int b);
void SetRandomDraw(RandomDraw draw);
