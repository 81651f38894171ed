/*
 * Builds the 44-byte header field by field and streams the samples after it through a small block,
 * with each number split into bytes by shifts.
 */
#include "driver/Wav.h"

#include <cstdio>
#include <cstring>

#include "platform/Audio.h"

namespace {
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, static_cast<uint16_t>(v));
    Put16(p + 2, static_cast<uint16_t>(v >> 16));
}
}  // namespace

void Wav_Header(uint8_t h[WAV_HEADER_BYTES], size_t samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples * 2);
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first eight bytes: 44 - 8 = 36, plus the data. For 1000
    // samples dataBytes is 2000 and this field 2036.
    Put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    Put32(h + 16, 16);
    Put16(h + 20, 1);  // PCM
    Put16(h + 22, 1);  // mono
    Put32(h + 24, SND_DEVICE_RATE);
    // Bytes per second; it must agree with the 2 bytes per sample frame and 16 bits per sample
    // below.
    Put32(h + 28, SND_DEVICE_RATE * 2);
    Put16(h + 32, 2);
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
}

bool Wav_WriteFile(const char* path, const int16_t* samples, size_t count) {
    if (!path || (!samples && count)) return false;
    uint8_t h[WAV_HEADER_BYTES];
    Wav_Header(h, count);
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h;
    // Samples go out little-endian whatever the host order.
    uint8_t block[4096];
    size_t fill = 0;
    for (size_t i = 0; ok && i < count; ++i) {
        Put16(block + fill, static_cast<uint16_t>(samples[i]));
        fill += 2;
        // fill moves by two and 4096 is even, so the block is exactly full after 2048 samples and
        // is never overrun.
        if (fill == sizeof block) {
            ok = std::fwrite(block, 1, fill, f) == fill;
            fill = 0;
        }
    }
    if (ok && fill) ok = std::fwrite(block, 1, fill, f) == fill;
    // fclose is called first so the file is closed even after a failed write, and its own failure
    // counts too.
    return std::fclose(f) == 0 && ok;
}
