#pragma once
// Watches a game that runs in-process on the headless machine: after every
// pass, calls back with what the game showed and what the sounds did in that
// pass. Allocates nothing per pass.
#include <cstdint>

#include "game/GameProbe.h"

class CGame;

struct PassSound {
    int32_t index;
    int32_t event;  // SoundEvent: 0 start, 1 resume, 2 stop
};

using PassCallback = void (*)(const PassProbe& probe, const PassSound* sounds, int soundCount, void* context);

// From now on (sounds of start-up included) until PassWatch_Stop.
void PassWatch_Start(const CGame* game, PassCallback callback, void* context);
void PassWatch_Stop();
