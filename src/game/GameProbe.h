#pragma once
// What the game shows about itself after a pass: the record behind the
// headless driver's trace, filled by CGame::FillProbe. Fields the game
// cannot fill stay PROBE_NULL.
#include <cstdint>

constexpr int32_t PROBE_NULL = INT32_MIN;

struct ActorProbe {
    int32_t x = PROBE_NULL;
    int32_t y = PROBE_NULL;
    int32_t dir = PROBE_NULL;
    int32_t anim = PROBE_NULL;
    int32_t frightened = PROBE_NULL;  // ghosts only
    int32_t flashing = PROBE_NULL;    // ghosts only
};

struct PassProbe {
    int32_t frame = PROBE_NULL;
    int32_t state = PROBE_NULL;
    int32_t level = PROBE_NULL;
    int32_t levelIndex = PROBE_NULL;
    int32_t score = PROBE_NULL;
    int32_t lives = PROBE_NULL;
    int32_t pillsLeft = PROBE_NULL;
    int32_t bonus = PROBE_NULL;
    ActorProbe player;
    ActorProbe ghosts[4];
    int32_t mouseX = PROBE_NULL;
    int32_t mouseY = PROBE_NULL;
};
