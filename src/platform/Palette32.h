#pragma once
// The 8-bit frame as the desktop present shows it: each palette entry as
// one 32-bit ARGB8888 pixel, and a frame turned through that table. Inline,
// so the present's loop stays as fast as a hand-written one.
#include <cstdint>

inline void Pal32_BuildTable(const uint8_t rgb[256 * 3], uint32_t table[256]) {
    for (int i = 0; i < 256; ++i) {
        const uint8_t* c = rgb + i * 3;
        table[i] = 0xFF000000u | (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | uint32_t{c[2]};
    }
}

// width x height palette indices (srcPitch bytes a row) into 32-bit pixels
// (dstPitch bytes a row), row by row.
inline void Pal32_Convert(const uint8_t* src, int srcPitch, const uint32_t table[256], void* dst, int dstPitch,
                          int width, int height) {
    uint8_t* dstRow = static_cast<uint8_t*>(dst);
    for (int y = 0; y < height; ++y, src += srcPitch, dstRow += dstPitch) {
        uint32_t* out = reinterpret_cast<uint32_t*>(dstRow);
        for (int x = 0; x < width; ++x) out[x] = table[src[x]];
    }
}
