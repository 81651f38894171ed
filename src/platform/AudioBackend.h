#pragma once
// The sound output a backend gives the shared mixer (Mixer.cpp). The
// backend's Snd_Open makes its device with Snd_OpenWithOutput, so the mixer
// reaches the backend only through this table.
#include "platform/Audio.h"

struct SndOutput {
    // Starts the output; false when there is none. The output calls Snd_Mix
    // from its own thread whenever it wants samples.
    bool (*open)(PSoundDevice* device);
    void (*close)(PSoundDevice* device);
    // Guard buffer state against the output thread (no-ops when there is none).
    void (*lock)(PSoundDevice* device);
    void (*unlock)(PSoundDevice* device);
};

// A device on that output; null when the output does not open. The table
// must outlive the device.
PSoundDevice* Snd_OpenWithOutput(const SndOutput& output);

// True after Snd_SetMuted(true).
bool Snd_IsMuted();
// A device with no sound out, whatever Snd_SetMuted says: its play state is
// on the game's clock from the start (Snd_AdvanceClock), so a game without a
// sound device sees its sounds start, run out and stop as everywhere else.
PSoundDevice* Snd_OpenSilent(const SndOutput& output);

// Puts the device's play state (what the game sees: status, position, the
// end of a one-shot) on the game's clock: from now on only Snd_AdvanceClock
// moves it, and Snd_Mix plays a copy that follows each play, stop and seek.
// A replayed game then hears of its sounds what its recording did.
void Snd_UseGameClock(PSoundDevice* device);
// Moves the play state of a device on the game's clock on by `frames`
// device samples, exactly as mixing them would.
void Snd_AdvanceClock(PSoundDevice* device, uint64_t frames);
