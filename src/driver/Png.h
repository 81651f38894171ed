#pragma once
// A small PNG encoder for captured frames: 8-bit indexed with a full
// palette, into memory.
#include <cstddef>
#include <cstdint>
#include <vector>

uint32_t Png_Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t Png_Adler32(const uint8_t* data, size_t size, uint32_t adler = 1);
// The whole file in `out`; false on bad arguments.
bool Png_Encode(std::vector<uint8_t>* out, const uint8_t* pixels, int width, int height, int pitch,
                const uint8_t* rgb);
