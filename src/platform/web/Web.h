#pragma once
// Controls of the web machine for the web program's entry: the scripted
// run of index.html?script=NAME (the same script, virtual clock and trace as
// the headless driver) and its results, published to the page.
#include <cstddef>
#include <cstdint>

// The script the page was opened with, as the page fetched it; null for a
// normal game.
const char* Web_ScriptText(size_t* size);
// Tells the page the script cannot be used (shown in the page; the run ends).
void Web_ScriptError(const char* message);

// Passes of a scripted run, as on the headless machine: `open` runs before
// the pass's devices are read, `end` after its sound was mixed.
struct WebPassHooks {
    void (*open)(int32_t pass, void* context) = nullptr;
    void (*end)(int32_t pass, void* context) = nullptr;
    void* context = nullptr;
};
void Web_SetPassHooks(const WebPassHooks& hooks);

// Scripted input for the next reads.
void Web_SetKey(int scanCode, bool down);
void Web_MoveMouse(int32_t dx, int32_t dy);
void Web_SetButton(int button, bool down);
void Web_RequestClose();
// A page without focus: keyboard and mouse reads fail ("not read").
void Web_SetFocus(bool focused);
// The seed Sys_GetRandomSeed gives from now on (a recorded game's).
void Web_SetRandomSeed(uint32_t seed);

// The last presented frame (640 x 480 palette indices, pitch 640) and its
// palette; null before the first present.
const uint8_t* Web_GetPresentedPixels();
const uint8_t* Web_GetPalette();

// Page time in milliseconds (performance.now()).
double Web_Now();

// Results of a scripted run, for the page's window.vornixShots,
// window.vornixTrace (with window.vornixPassMs: what each pass took) and
// window.vornixDone.
void Web_PublishShot(const char* name, const uint8_t* png, size_t size);
void Web_PublishTraceLine(const char* line, size_t length, double passMs);
void Web_RunDone(int status);

// Offers the bytes to the player as a file of that name (the screenshot key).
void Web_Download(const char* name, const uint8_t* bytes, size_t size);

// What the page's on-screen buttons follow: the screen the game shows (its
// state; -1 before the game is there).
using WebScreenProbe = int (*)();
void Web_SetScreenProbe(WebScreenProbe probe);

// The end of a normal game: the page offers to play again.
void Web_GameEnded(int status);
