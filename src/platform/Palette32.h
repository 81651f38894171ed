#pragma once
// The 8-bit frame as the desktop present shows it: each palette entry as
// one 32-bit ARGB8888 pixel, and a frame turned through that table. Inline,
// so the present's loop stays as fast as a hand-written one.
#include <cstdint>
#include <cstring>

inline void Pal32_BuildTable(const uint8_t rgb[256 * 3], uint32_t table[256]) {
    for (int i = 0; i < 256; ++i) {
        const uint8_t* c = rgb + i * 3;
        table[i] = 0xFF000000u | (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | uint32_t{c[2]};
    }
}

// The same table for a page's canvas: each entry's bytes in memory are red,
// green, blue, alpha (ImageData's order), on a little-endian machine.
inline void Pal32_BuildTableRGBA(const uint8_t rgb[256 * 3], uint32_t table[256]) {
    for (int i = 0; i < 256; ++i) {
        const uint8_t* c = rgb + i * 3;
        table[i] = 0xFF000000u | (uint32_t{c[2]} << 16) | (uint32_t{c[1]} << 8) | uint32_t{c[0]};
    }
}

// A display's palette and its table, built again only after the palette
// changed.
struct Pal32Cache {
    uint8_t rgb[256 * 3] = {};
    uint32_t table[256] = {};
    bool stale = true;
};

// Takes a new palette; false for none.
inline bool Pal32_SetPalette(Pal32Cache& cache, const uint8_t rgb[256 * 3]) {
    if (!rgb) return false;
    if (std::memcmp(cache.rgb, rgb, sizeof cache.rgb) != 0) {
        std::memcpy(cache.rgb, rgb, sizeof cache.rgb);
        cache.stale = true;
    }
    return true;
}

// The table, made by `build` (one of the two above) when it is stale.
inline const uint32_t* Pal32_Table(Pal32Cache& cache, void (*build)(const uint8_t*, uint32_t*)) {
    if (cache.stale) {
        build(cache.rgb, cache.table);
        cache.stale = false;
    }
    return cache.table;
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
