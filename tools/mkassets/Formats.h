#pragma once
// File layouts the game reads: 8-bit BMP, frame/animation/font descriptors,
// the palette text, 16-bit mono WAV; and the PNG of the preview sheet.
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Palette.h"

using Bytes = std::vector<uint8_t>;

// 8-bit, bottom-up, uncompressed, 40-byte info header, 256-colour table.
Bytes EncodeBmp(const Canvas& cv, const PaletteTable& pal);
// Truecolour PNG, filtered and deflated by our own compressor (LZ77 with
// the fixed Huffman codes; no compression library).
Bytes EncodePng(int w, int h, const std::vector<RGB>& pixels);
// The same from packed rows of 3 (RGB) or 4 (RGBA) bytes a pixel.
Bytes EncodePngBytes(int w, int h, int channels, const Bytes& pixels);
// 22050 Hz, 16-bit, mono PCM: "fmt " first, then "data".
Bytes EncodeWav(const std::vector<int16_t>& samples);

std::string PaletteText(const PaletteTable& pal);
// A frame sheet's descriptor; a font's adds its character line.
std::string FrameDat(const std::vector<Frame>& frames, const std::string* chars = nullptr);
std::string AnimDat(const std::vector<Anim>& anims);

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0);
uint32_t Adler32(const uint8_t* data, size_t n);
