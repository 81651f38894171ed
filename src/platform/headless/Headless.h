#pragma once
// Controls of the headless machine: the in-memory backend with a virtual
// clock (every tick-count read advances it by 1 ms, Sys_Sleep by its
// argument), devices whose input is set here, a silent sound device mixed on
// that clock, and the presented frame kept for inspection. Nothing ends a
// run by itself: only Headless_RequestClose does.
#include <cstddef>
#include <cstdint>

// Input the next reads will see.
void Headless_SetKey(int scanCode, bool down);
void Headless_ReleaseAllKeys();
void Headless_MoveMouse(int32_t dx, int32_t dy);  // accumulates until read
void Headless_SetButton(int button, bool down);   // 0 left, 1 right
// A window without focus: keyboard and mouse reads fail ("not read").
void Headless_SetFocus(bool focused);
// Window close request (as if the user closed the window).
void Headless_RequestClose();
void Headless_ClearQuit();

// Device availability, for failure tests (all available by default).
void Headless_SetSoundAvailable(bool available);
void Headless_SetVideoAvailable(bool available);
void Headless_SetInputAvailable(bool available);

// The seed Sys_GetRandomSeed gives from now on (a recorded game's).
void Headless_SetRandomSeed(uint32_t seed);

// The clock.
uint32_t Headless_PeekTicks();  // without advancing
uint32_t Headless_GetSleptMs();  // what Sys_Sleep added to the clock in all
uint32_t Headless_GetSleeps();   // and how many times it was called
void Headless_SetTicks(uint32_t ticks);  // a jump: no sound is mixed for it

// The last presented frame (palette indices, 640 x 480, pitch 640) and the
// palette in use (256 x rgb); null before the first present.
const uint8_t* Headless_GetPresentedPixels();
const uint8_t* Headless_GetPalette();
int Headless_GetPresentCount();
// Message boxes shown so far (the last text), and how many.
const char* Headless_GetLastMessage();
int Headless_GetMessageCount();

// Passes: a pass is one main-loop iteration, counted from 1. The first
// device read of a pass opens it (Sys_PassEnd opens a pass that read no
// device); Sys_PassEnd mixes the sound of the virtual time since the last
// pass and then ends it.
struct HeadlessPassHooks {
    // When the pass opens, before its devices are read: set its input here.
    void (*open)(int32_t pass, void* context) = nullptr;
    // When the pass ends, after its sound was mixed.
    void (*end)(int32_t pass, void* context) = nullptr;
    void* context = nullptr;
};
void Headless_SetPassHooks(const HeadlessPassHooks& hooks);  // {} removes them
int32_t Headless_GetPass();  // the number of the open or last pass, 0 before the first

// Sound capture: while on, the mixed output of the virtual time is kept
// (silence while no device is open). Switching it on starts a new capture.
void Headless_SetAudioCapture(bool on);
const int16_t* Headless_GetCapturedSamples(size_t* count);

// Called by Sys_Exit before the process ends (to finish files). Null removes it.
void Headless_SetExitHook(void (*hook)());

// Restores the defaults above (between tests), removes the hooks and the
// sound event hook; a fatal hook stays set.
void Headless_Reset();
