#pragma once
// What the headless backend's files share. Not for game code or tests: the
// controls are in Headless.h.
#include <cstdint>

// The first device read of a pass opens it: counts the pass and calls the
// open hook. Further reads of the same pass do nothing.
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
void Headless_ResetInput();

// Mixes the samples of `ms` more milliseconds of virtual time, so sounds
// play on the virtual clock; with the capture on they are kept.
void Headless_AdvanceAudio(uint64_t ms);
void Headless_ResetAudio();  // the capture, the device and its availability

void Headless_ResetVideo();
