#pragma once
// Inside of the headless backend: the script reader, the trace formatter, the
// PNG encoder and the state the backend's files share. Not for game code;
// the platform tests call these directly.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Audio.h"
#include "platform/Platform.h"

// Script ------------------------------------------------------------------

enum ScriptOp { SCRIPT_DOWN, SCRIPT_UP, SCRIPT_MOVE, SCRIPT_PRESS, SCRIPT_RELEASE, SCRIPT_SHOT, SCRIPT_CLOSE };

constexpr int32_t SCRIPT_MAX_PASS = 1000000000;
constexpr int32_t SCRIPT_MAX_MOVE = 1000000;
constexpr size_t SCRIPT_MAX_NAME = 64;  // shot names, without ".png"

struct ScriptEvent {
    int32_t pass;
    ScriptOp op;
    int32_t a;  // scan code, dx or button
    int32_t b;  // dy
    int32_t line;
    char name[SCRIPT_MAX_NAME + 1];  // shot name
};

// Parses a whole script. On success `out` holds the events sorted by pass,
// in file order within a pass. On failure returns false and writes
// "line N: ..." into error.
bool Headless_ParseScript(const char* text, size_t size, std::vector<ScriptEvent>* out, char* error,
                          size_t errorSize);

// Letters, digits, '-', '_' and '.', not "." or "..", at most SCRIPT_MAX_NAME
// characters: safe as one path component.
bool Headless_IsPlainFileName(const char* name, size_t length);

// Trace -------------------------------------------------------------------

struct SoundRecord {
    int32_t index;
    SoundEvent event;
};

// Formats one trace line (with its '\n') into out like snprintf: returns the
// length the whole line needs; writes at most cap - 1 characters and a NUL.
size_t Headless_FormatTraceLine(char* out, size_t cap, int32_t pass, const PassProbe& probe,
                                const SoundRecord* sounds, size_t soundCount);

// PNG ---------------------------------------------------------------------

uint32_t Headless_Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t Headless_Adler32(const uint8_t* data, size_t size, uint32_t adler = 1);
// The whole file in memory; false on bad arguments.
bool Headless_EncodePng(std::vector<uint8_t>* out, const uint8_t* pixels, int width, int height, int pitch,
                        const uint8_t* rgb);

// Shared between the backend's files ----------------------------------------

// The first device read of a pass opens it: counts the pass and applies the
// script events of that pass. Further reads of the same pass do nothing.
void Headless_OpenPass();
// The keyboard, mouse and focus state the input devices read.
struct HeadlessInputState {
    uint8_t keys[256];
    int32_t mouseDx;
    int32_t mouseDy;
    uint8_t buttons[4];
    bool focused;
    bool available;
};
HeadlessInputState& Headless_Input();
void Headless_ResetInput();

// Mixes the samples of `ms` more milliseconds of virtual time, so sounds
// play on the virtual clock; with `keep` (--audio) they are appended to the
// capture (silence without a device).
void Headless_AdvanceAudio(uint64_t ms, bool keep);
void Headless_ResetCapture();  // the samples and the time mixed
void Headless_ResetAudio();    // that, the device and its availability
// Writes the captured samples as a 22050 Hz 16-bit mono WAV file.
bool Headless_WriteWav(const char* path);
size_t Headless_CapturedSamples();

void Headless_ResetVideo();
