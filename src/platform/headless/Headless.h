#pragma once
// Controls of the headless backend for tests and the driver. Without
// Sys_Startup the backend runs with no script: devices work, input is what
// the test sets here, the clock is virtual (every tick-count read advances it
// by 1 ms, Sys_Sleep by its argument), and no pass count ends the run (only
// Headless_RequestClose does). Sys_PassEnd mixes the sound of the virtual
// time since the last pass, so sounds play and end on that clock.
#include <cstdint>

struct PSurface;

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

// The clock.
uint32_t Headless_PeekTicks();  // without advancing
void Headless_SetTicks(uint32_t ticks);  // a jump: no sound is mixed for it

// The last presented frame (palette indices, 640 x 480, pitch 640) and the
// palette in use (256 x rgb); null before the first present.
const uint8_t* Headless_GetPresentedPixels();
const uint8_t* Headless_GetPalette();
int Headless_GetPresentCount();
// Message boxes shown so far (the last text), and how many.
const char* Headless_GetLastMessage();
int Headless_GetMessageCount();

// Writes an 8-bit indexed image as PNG (own encoder, no library). True on
// success.
bool Headless_WritePng(const char* path, const uint8_t* pixels, int width, int height, int pitch,
                       const uint8_t* rgb);

// In-process tests drive the game from here: called at the end of every
// pass with what the game showed and the sounds of that pass (in order);
// set keys for the next pass or request the close. Null removes it.
struct PassProbe;
struct HeadlessSound {
    int32_t index;
    int32_t event;  // SoundEvent: 0 start, 1 resume, 2 stop
};
using HeadlessPassHook = void (*)(const PassProbe& probe, const HeadlessSound* sounds, int soundCount,
                                  void* context);
void Headless_SetPassHook(HeadlessPassHook hook, void* context);

// Restores the defaults above (between tests) and forgets what Sys_Startup
// set up; a fatal hook stays set.
void Headless_Reset();
