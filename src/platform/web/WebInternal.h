#pragma once
// Inside of the web backend: what its files share, and the page's own
// functions (WebPage.js) they call. Not for the game or the entry.
#include <cstddef>
#include <cstdint>

extern "C" {
// The page (WebPage.js). Strings are UTF-8, NUL-terminated.
double vxNow();                      // performance.now(), in milliseconds
void vxWaitFrame(double dueMs);      // sleeps to an animation frame at or after dueMs
void vxYield();                      // sleeps until the browser has had a turn
void vxPageStart(int scripted);      // events, canvas, buttons
int vxScriptSize();                  // bytes of the fetched script; -1 for a normal game
void vxScriptCopy(char* out);        // the script's bytes
void vxPresent(const uint8_t* rgba, int firstRow, int rows);  // rows of the 640 x 480 RGBA frame onto the canvas
int vxReadKeys(uint8_t* state);      // the held keys; 0 when the page has no focus
uint32_t vxReadPads();               // the gamepads' held buttons (1 << PadButton, PAD_STICK_ bits)
int vxReadMouse(int32_t* motion, uint8_t* buttons);  // dx, dy since the last read
int vxAudioOpen(int rate);
void vxAudioClose();
void vxScoresLoad(const char* path);  // stored table -> file, before the game reads it
void vxScoresStore(const char* path); // file -> storage
void vxShowMessage(const char* caption, const char* text);
void vxEnded(int status, int fatal);
void vxPublishShot(const char* name, const uint8_t* png, size_t size);
void vxDownload(const char* name, const uint8_t* bytes, size_t size);
void vxPublishTrace(const char* line, size_t length, double passMs);
void vxRunDone(int status);
}

// True when the page plays a script on the virtual clock (index.html?script=).
bool Web_Scripted();
// The first device read of a pass opens it (scripted runs apply their
// events then); Sys_PassEnd opens a pass that read no device.
void Web_OpenPass();
// Uploads the last presented frame to the canvas if it changed.
void Web_UploadFrame();
// Scripted runs: mixes `ms` more milliseconds of virtual time.
void Web_AdvanceAudio(uint64_t ms);

