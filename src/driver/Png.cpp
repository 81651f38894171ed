// A small PNG writer for captured frames: 8-bit indexed with a full palette,
// the image data in stored (uncompressed) deflate blocks. Frames are a test
// artefact, so size does not matter and exactness is easy to check.
#include "driver/Png.h"

#include <cstring>

namespace {
// Turns a frame of palette indices into a PNG held in memory. Png_Encode checks its arguments,
// then appends the signature and the IHDR, PLTE, IDAT and IEND chunks in that order, each through
// Chunk, which adds the length and the CRC. The rows are first gathered in one raw buffer, then
// wrapped as a zlib stream of stored blocks that ends in the Adler-32 of the raw bytes. The CRC
// table is built once, on the first checksum.
struct CrcTable {
    uint32_t v[256];
    CrcTable() {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            v[n] = c;
        }
    }
};

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(static_cast<uint8_t>(v >> 24));
    out->push_back(static_cast<uint8_t>(v >> 16));
    out->push_back(static_cast<uint8_t>(v >> 8));
    out->push_back(static_cast<uint8_t>(v));
}

// Appends a chunk: length, type, data, CRC over type and data.
void Chunk(std::vector<uint8_t>* out, const char type[4], const uint8_t* data, size_t size) {
    Put32(out, static_cast<uint32_t>(size));
    // An offset, not a pointer, since the inserts below may move the buffer. The CRC runs from
    // here, so it leaves out the length field.
    const size_t start = out->size();
    out->insert(out->end(), type, type + 4);
    if (size) out->insert(out->end(), data, data + size);
    Put32(out, Png_Crc32(out->data() + start, size + 4));
}
}  // namespace

// The inversions at both ends cancel when one result is passed in as the next call's crc, so data
// can be summed in pieces.
uint32_t Png_Crc32(const uint8_t* data, size_t size, uint32_t crc) {
    static const CrcTable table;
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table.v[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Both sums stay below 65521, so 32 bits are enough. From the default 1, the single byte 97 gives
// a = 98 and b = 98, hence 0x00620062.
uint32_t Png_Adler32(const uint8_t* data, size_t size, uint32_t adler) {
    uint32_t a = adler & 0xFFFF;
    uint32_t b = adler >> 16;
    for (size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

bool Png_Encode(std::vector<uint8_t>* out, const uint8_t* pixels, int width, int height, int pitch,
                        const uint8_t* rgb) {
    // Bad arguments leave `out` untouched. The size limit keeps the raw image near 268 MB at most,
    // which fits the 32-bit chunk length.
    if (!out || !pixels || !rgb || width <= 0 || height <= 0 || pitch < width || width > 16384 || height > 16384)
        return false;
    out->clear();
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out->insert(out->end(), kSignature, kSignature + 8);

    const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    const uint8_t ihdr[13] = {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16),
                              static_cast<uint8_t>(w >> 8),  static_cast<uint8_t>(w),
                              static_cast<uint8_t>(h >> 24), static_cast<uint8_t>(h >> 16),
                              static_cast<uint8_t>(h >> 8),  static_cast<uint8_t>(h),
                              8,  // bit depth
                              3,  // colour type: palette
                              0, 0, 0};
    Chunk(out, "IHDR", ihdr, sizeof ihdr);
    Chunk(out, "PLTE", rgb, 256 * 3);

    // Raw scanlines: filter type 0, then the row.
    const size_t rowBytes = static_cast<size_t>(width) + 1;
    const size_t rawSize = rowBytes * static_cast<size_t>(height);
    std::vector<uint8_t> raw(rawSize);
    for (int y = 0; y < height; ++y) {
        raw[static_cast<size_t>(y) * rowBytes] = 0;
        std::memcpy(&raw[static_cast<size_t>(y) * rowBytes + 1], pixels + static_cast<size_t>(y) * pitch,
                    static_cast<size_t>(width));
    }

    std::vector<uint8_t> z;
    // Five header bytes per block; the 16 covers the last block's header, the two zlib bytes and
    // the checksum.
    z.reserve(rawSize + rawSize / 65535 * 5 + 16);
    z.push_back(0x78);  // deflate, 32 K window
    z.push_back(0x01);  // no preset dictionary; (0x78 << 8 | 0x01) % 31 == 0
    size_t done = 0;
    do {
        // A stored block's length has 16 bits. A 640x480 frame has 641 * 480 = 307680 raw bytes:
        // four full blocks and a last one of 45540.
        const size_t n = rawSize - done < 65535 ? rawSize - done : 65535;
        const bool last = done + n == rawSize;
        z.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(done),
                 raw.begin() + static_cast<std::ptrdiff_t>(done + n));
        done += n;
    } while (done < rawSize);
    const uint32_t adler = Png_Adler32(raw.data(), raw.size());
    Put32(&z, adler);
    Chunk(out, "IDAT", z.data(), z.size());
    Chunk(out, "IEND", nullptr, 0);
    return true;
}
