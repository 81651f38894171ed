#pragma once
// The desktop's tick count: whole milliseconds of the high-resolution
// counter, every tick exactly 1 ms long. No SDL in this header, so the
// arithmetic can be tested on its own.
#include <cstdint>

// The tick reached `elapsed` counts after the clock's origin, at `freq`
// counts a second (rounded down; no overflow for any run length).
uint64_t Ticks_At(uint64_t elapsed, uint64_t freq);
// The first count (after the origin) at which `tick` has begun.
uint64_t Ticks_Start(uint64_t tick, uint64_t freq);
