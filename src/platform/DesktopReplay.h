#pragma once
// The passes, the seed, the steady clock's state and the replayed input of
// a machine with a real window (platform/Replay.h), shared by the SDL and
// the Windows backends: each keeps only its clock, its sleep and its sound.
#include <cstdint>

#include "platform/DesktopTicks.h"

struct DesktopSteady {
    bool on = false;
    bool hold = true;  // whether a sleep waits for real time
    PSteadyClock clock;
    uint32_t mixedTicks = 0;  // the clock when the sounds' play state last moved
};
// The steady clock (Sys_UseSteadyClock turns it on).
DesktopSteady& Desktop_Steady();
inline bool Desktop_OnSteadyClock() { return Desktop_Steady().on; }
// False: the steady clock's sleeps hold no real time, so passes follow each
// other as fast as they go (a test entry's long waits, which need no real
// time; the ticks are the same either way). True again: held as before.
void Desktop_HoldSteadyClock(bool hold);
// Sys_GetTickCount for a backend whose desktop tick is desktopTick().
uint32_t Desktop_TickCount(uint64_t (*desktopTick)());

// Sys_GetRandomSeed's end: the seed given, else the machine's, noted as
// the one the game took.
uint32_t Desktop_TakeSeed(uint32_t machineSeed);

// Opens the pass unless it is open: the first device read of a pass.
void Desktop_OpenPass();
// Sys_PassEnd: moves the sounds on (by the steady ticks since the last pass
// on the steady clock, else a game without sound out by real time:
// Desktop_AdvanceSilentSound), calls the end hook, and drops replayed
// motion the pass did not read.
void Desktop_PassEnd(void (*advanceSound)(uint32_t ms));
// What the devices gave the game this pass (null: not read).
void Desktop_NoteKeys(const uint8_t* state);
void Desktop_NoteMouse(int32_t dx, int32_t dy, const uint8_t* buttons);

bool Desktop_ReplayingInput();
// False while a replayed "focus out" holds: the devices then read nothing.
bool Desktop_ReplayFocused();
void Desktop_ReadReplayKeys(uint8_t state[256]);
// The mouse a replay gives this pass (nothing while its focus is out),
// noted as the pass's; false when nothing was read.
bool Desktop_ReadReplayedMouse(int32_t* dx, int32_t* dy, uint8_t buttons[4]);
