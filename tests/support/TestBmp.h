#pragma once
// Small, well-formed 8-bit bottom-up BMP files for fixtures: the game's
// accepted layout with a 256-entry grey colour table.
#include <cstdint>
#include <string>

namespace testbmp {
inline void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
}  // namespace testbmp

// pixel(x, y) gives the palette index of each pixel, y = 0 the top row.
template <class Pixel>
std::string MakeBmp8(int width, int height, Pixel pixel) {
    using testbmp::Put16;
    using testbmp::Put32;
    const uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
    const uint32_t bytes = stride * static_cast<uint32_t>(height);
    const uint32_t offset = 14 + 40 + 256 * 4;
    std::string s = "BM";
    Put32(s, offset + bytes);
    Put32(s, 0);
    Put32(s, offset);
    Put32(s, 40);
    Put32(s, static_cast<uint32_t>(width));
    Put32(s, static_cast<uint32_t>(height));
    Put16(s, 1);
    Put16(s, 8);
    Put32(s, 0);
    Put32(s, bytes);
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, 256);
    Put32(s, 0);
    for (uint32_t i = 0; i < 256; ++i) Put32(s, i * 0x010101u);
    for (int y = height - 1; y >= 0; --y)
        for (uint32_t x = 0; x < stride; ++x)
            s += static_cast<char>(x < static_cast<uint32_t>(width) ? pixel(static_cast<int>(x), y) : 0);
    return s;
}
