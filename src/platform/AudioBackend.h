#pragma once
// What the shared mixer (Mixer.cpp) needs from a backend.
#include "platform/Audio.h"

// Starts the output. Returns false when there is none. The backend calls
// Snd_Mix from its own output thread whenever it wants samples.
bool SndBackend_Open(PSoundDevice* device);
void SndBackend_Close(PSoundDevice* device);
// Guards buffer state against the output thread (no-ops when there is none).
void SndBackend_Lock(PSoundDevice* device);
void SndBackend_Unlock(PSoundDevice* device);
