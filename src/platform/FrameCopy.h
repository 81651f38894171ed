#pragma once
// The presented frame kept for a look at it (shots, tests): the back
// buffer's 640 x 480 palette indices without the row padding, and the
// palette, as the machines that keep one (headless, the scripted page) copy
// them at each present.
#include <cstdint>
#include <cstring>

#include "platform/Video.h"

struct PPresentedFrame {
    uint8_t pixels[VIDEO_WIDTH * VIDEO_HEIGHT];
    uint8_t palette[256 * 3];
    bool presented;
};

inline void Frame_Keep(PPresentedFrame& frame, const PSurface* back, const uint8_t palette[256 * 3]) {
    if (back->pitch == VIDEO_WIDTH) {
        // Rows without padding: one copy, which the C library does faster
        // than 480 short ones.
        std::memcpy(frame.pixels, back->pixels, size_t(VIDEO_WIDTH) * VIDEO_HEIGHT);
    } else {
        for (int y = 0; y < VIDEO_HEIGHT; ++y)
            std::memcpy(frame.pixels + y * VIDEO_WIDTH, back->pixels + static_cast<size_t>(y) * back->pitch,
                        VIDEO_WIDTH);
    }
    std::memcpy(frame.palette, palette, sizeof frame.palette);
    frame.presented = true;
}

// Presents without a copy: the back buffer's pixels become the shown frame
// and the spare buffer becomes the back buffer, which takes the shown
// pixels back only at its first drawing that does not cover it all. A
// present with nothing drawn since the last one shows that frame again.
// `shown` is where the presented pixels are; `spare` must be frame-sized and
// the back buffer unpadded.
inline void Frame_Trade(PPresentedFrame& frame, PSurface* back, uint8_t*& spare, const uint8_t*& shown,
                        const uint8_t palette[256 * 3]) {
    if (!back->restoreFrom || shown != spare) {
        uint8_t* drawn = back->pixels;
        back->pixels = spare;
        spare = drawn;
        back->restoreFrom = drawn;
        back->log ^= 1;  // the log goes with its pixels
    }
    std::memcpy(frame.palette, palette, sizeof frame.palette);
    frame.presented = true;
    shown = spare;
}
