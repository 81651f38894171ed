/*
 * Reads asset files into plain structures that tests can examine. A file that cannot be opened
 * reads as empty, and the little-endian readers return 0 past the end, so a short file shows up as
 * a broken rule. ReadBmp builds on them: it checks the header fields in turn and decodes pixels
 * only when the checks have passed, so callers must look at error before they use px.
 */
#pragma once
// Small readers of the generated data files, independent of the game's own
// loaders, so the asset checks say exactly which file breaks which rule.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // The stream is binary, so the CR of a CRLF line end is still there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Low byte first: the bytes 0x10, 0x27 give 0x2710, which is 10000.
inline uint32_t Le16(const Bytes& b, size_t at) { return at + 2 <= b.size() ? uint32_t(b[at] | b[at + 1] << 8) : 0; }
inline uint32_t Le32(const Bytes& b, size_t at) { return at + 4 <= b.size() ? Le16(b, at) | Le16(b, at + 2) << 16 : 0; }

// An image in the accepted BMP subset, decoded top row first; `error`
// names the first rule the file breaks.
struct Bmp {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::string error;
    // Does no range check: x and y must lie inside a decoded image.
    uint8_t At(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

inline Bmp ReadBmp(const std::string& path) {
    Bmp img;
    const Bytes b = ReadBytes(path);
    // The comma operator sets error first and then returns img.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return img.error = "not a BMP", img;
    if (Le32(b, 2) != b.size()) return img.error = "bfSize is not the file size", img;
    const uint32_t off = Le32(b, 10);
    if (Le32(b, 14) != 40) return img.error = "info header is not 40 bytes", img;
    img.w = int32_t(Le32(b, 18));
    img.h = int32_t(Le32(b, 22));
    if (img.w <= 0 || img.h <= 0) return img.error = "not a bottom-up image", img;
    if (Le16(b, 26) != 1 || Le16(b, 28) != 8) return img.error = "not 8 bits per pixel", img;
    if (Le32(b, 30) != 0) return img.error = "compressed", img;
    if (Le32(b, 46) > 256) return img.error = "more than 256 colours", img;
    // Rows are padded to a multiple of 4 bytes: a width of 21 gives a stride of 24.
    const size_t stride = (size_t(img.w) + 3) & ~size_t(3);
    if (off < 54 || off + stride * size_t(img.h) > b.size()) return img.error = "pixel data out of the file", img;
    img.px.resize(size_t(img.w) * size_t(img.h));
    // The file holds the bottom row first, so image row y comes from file row h - 1 - y.
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) img.px[size_t(y) * size_t(img.w) + size_t(x)] = b[off + size_t(img.h - 1 - y) * stride + size_t(x)];
    return img;
}

struct Rect {
    int x, y, w, h;
};
struct AnimDesc {
    bool loop;
    std::vector<Rect> frames;
    std::vector<int> delays;
};
