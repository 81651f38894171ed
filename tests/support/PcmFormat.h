#pragma once
// A PCM format for sound buffers in tests: the device format by default.
#include <cstdint>

#include "platform/Audio.h"

inline PAudioFormat PcmFormat(uint16_t channels = 1, uint32_t rate = SND_DEVICE_RATE, uint16_t bits = 16) {
    PAudioFormat f;
    f.formatTag = 1;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = uint16_t(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}
