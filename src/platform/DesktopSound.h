#pragma once
// What the desktop backends' sound shares (SDL, Windows): the choice
// between the backend's output and the silent device of a game without
// sound out, which runs the mixer on the game's clock.
#include <cstdint>
#include <string>

#include "platform/AudioBackend.h"

// Snd_Open: the backend's output unless muted; else, or when it cannot
// open (`noDevice` then says why), the silent device, said in one line.
PSoundDevice* Desktop_OpenSound(const SndOutput& output, const std::string& noDevice);
// The silent device when it is open, else null.
PSoundDevice* Desktop_SilentDevice();
// Off the steady clock: moves a game without sound out on by `ms` of real
// time.
void Desktop_AdvanceSilentSound(uint32_t ms);
