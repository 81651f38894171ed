#pragma once
// Controls of a desktop machine (SDL) for a game that is recorded, traced
// or replayed (the desktop program's --record, --trace and --play-demo),
// told by its entry. The headless machine has its own (Headless.h).
//
// On the steady clock the game runs exactly as on the headless machine: its
// tick count advances 1 ms per read and Sleep by its argument, and each read
// waits until real time has caught up with it, so the game keeps its pace in
// real time; the sounds' play state runs on that clock (the output still
// plays in real time). The same input then gives the same passes, frame
// counts, random numbers and sound events as the headless replay.
#include <cstdint>

// Before Sys_Startup.
void Sys_UseSteadyClock();
// A demo (--play-demo): the window's title and a mark outside the game's
// frame say so and that Escape ends it; the frame itself is the game's.
void Sys_ShowDemoMark();
// The seed Sys_GetRandomSeed gives (a recorded game's); without it the seed
// is the wall clock's tick count.
void Sys_SetRandomSeed(uint32_t seed);
// The seed the game took, once it took one.
bool Sys_GetTakenSeed(uint32_t* seed);

// Passes, as on the headless machine: the first device read of a pass opens
// it (Sys_PassEnd opens one that read nothing); Sys_PassEnd ends it.
struct SysPassHooks {
    void (*open)(int32_t pass) = nullptr;  // before the pass reads its devices
    void (*end)(int32_t pass) = nullptr;   // after the pass
};
void Sys_SetPassHooks(const SysPassHooks& hooks);
// The hooks set now, for an entry that adds its own to them.
SysPassHooks Sys_GetPassHooks();

// What the open (or last) pass read: the key snapshot (all up when the
// keyboard was not read), the mouse motion and buttons, and whether the
// keyboard could not be read (the window had no focus).
struct SysPassInput {
    uint8_t keys[256];
    int32_t dx, dy;
    uint8_t buttons[4];
    bool unfocused;
};
const SysPassInput& Sys_GetPassInput();

// Replayed input: while on, the keyboard and mouse reads give this state
// (set from the open hook) instead of the devices', also without focus;
// the real keyboard only stops the replay with Escape (a close request).
void Sys_SetReplayInput(bool on);
void Sys_ReplayKey(int scanCode, bool down);
void Sys_ReplayMove(int32_t dx, int32_t dy);
void Sys_ReplayButton(int button, bool down);
void Sys_ReplayClose();
// A recorded focus change: while out, the replayed keyboard and mouse read
// nothing, as a window without focus does.
void Sys_ReplayFocus(bool focused);
