#pragma once
// The random seed of a machine that can be given a recorded game's: the
// seed given, or else the tick count. The clock is read either way, so a
// given seed changes nothing else.
#include <cstdint>

struct PSeedChoice {
    bool given = false;
    uint32_t seed = 0;
};

inline void Seed_Give(PSeedChoice& choice, uint32_t seed) {
    choice.given = true;
    choice.seed = seed;
}

inline uint32_t Seed_Take(const PSeedChoice& choice, uint32_t ticks) { return choice.given ? choice.seed : ticks; }
