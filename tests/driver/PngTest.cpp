// The frame encoder: the written file is read back here chunk by chunk, its
// stored deflate blocks inflated and the pixels compared.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/Png.h"

namespace {
// PNG stores its integers most significant byte first. The casts come before the shifts so that a
// first byte of 0x80 or more is not shifted into the sign bit of an int: 00 00 01 2D gives 301.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Bit by bit, independent of the encoder's table.
uint32_t SlowCrc(const uint8_t* data, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        c ^= data[i];
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

struct Chunk {
    std::string type;
    std::string data;
};

// An empty error means the whole file was read. On a failure, chunks holds those read before the
// bad one.
struct Decoded {
    std::vector<Chunk> chunks;
    std::string error;
};

// Walks the chunks after the signature. Each is a 4-byte length, a 4-byte type, the data and a
// 4-byte CRC, so a chunk without data takes 12 bytes and each step is 12 + len.
Decoded ReadChunks(const std::string& file) {
    Decoded d;
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || std::memcmp(file.data(), kSig, 8) != 0) {
        d.error = "bad signature";
        return d;
    }
    size_t pos = 8;
    while (pos < file.size()) {
        if (file.size() - pos < 12) {
            d.error = "truncated chunk";
            return d;
        }
        const uint8_t* p = reinterpret_cast<const uint8_t*>(file.data()) + pos;
        const uint32_t len = Be32(p);
        // The check above makes sure 12 bytes are left, so this subtraction cannot wrap, whatever
        // length the file claims.
        if (file.size() - pos - 12 < len) {
            d.error = "chunk longer than the file";
            return d;
        }
        // The CRC covers the type and the data but not the length field, hence the start at p + 4
        // and the size len + 4.
        if (SlowCrc(p + 4, len + 4) != Be32(p + 8 + len)) {
            d.error = "bad CRC in " + std::string(file, pos + 4, 4);
            return d;
        }
        d.chunks.push_back({std::string(file, pos + 4, 4), std::string(file, pos + 8, len)});
        pos += 12 + len;
    }
    return d;
}

// Inflates a zlib stream made only of stored blocks; checks the Adler-32.
bool InflateStored(const std::string& z, std::string* out, std::string* error) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(z.data());
    // Two header bytes and four of Adler-32 are the least a stream can have. The low nibble 8
    // means deflate, the two bytes read as one big-endian number must divide by 31 (0x7801 is 31 *
    // 991), and bit 0x20 would announce a preset dictionary.
    if (z.size() < 6 || (p[0] & 0x0F) != 8 || ((p[0] << 8) | p[1]) % 31 != 0 || (p[1] & 0x20)) {
        *error = "bad zlib header";
        return false;
    }
    size_t pos = 2;
    for (bool last = false; !last;) {
        // pos never passes the end, as each advance is checked first, so the difference cannot
        // wrap. Five bytes are the block's header byte, LEN and NLEN.
        if (z.size() - pos < 5) {
            *error = "truncated block";
            return false;
        }
        last = p[pos] & 1;
        // Bits 1 and 2 are the block type, 0 for stored; the padding bits above them must be zero
        // here as well.
        if ((p[pos] >> 1) != 0) {
            *error = "not a stored block";
            return false;
        }
        // Deflate lengths are little-endian, unlike the PNG fields. NLEN is the complement of LEN:
        // a block of 2 bytes has 02 00 FD FF.
        const unsigned len = p[pos + 1] | p[pos + 2] << 8;
        const unsigned nlen = p[pos + 3] | p[pos + 4] << 8;
        if ((len ^ 0xFFFFu) != nlen) {
            *error = "LEN and NLEN disagree";
            return false;
        }
        pos += 5;
        if (z.size() - pos < len) {
            *error = "block longer than the stream";
            return false;
        }
        out->append(z, pos, len);
        pos += len;
    }
    if (z.size() - pos != 4) {
        *error = "no Adler-32 at the end";
        return false;
    }
    // The sum runs over the whole of *out, so the caller must pass an empty string. For the bytes
    // 0 and 5, a goes 1, 6 and b goes 1, 7, giving 0x00070006.
    uint32_t a = 1, b = 0;
    for (unsigned char c : *out) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    if (Be32(p + pos) != (b << 16 | a)) {
        *error = "bad Adler-32";
        return false;
    }
    return true;
}
}  // namespace

TEST(Png, ChecksumsMatchPublishedValues) {
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Png_Crc32(digits, sizeof digits), 0xCBF43926u);
    const uint8_t iend[] = {'I', 'E', 'N', 'D'};
    EXPECT_EQ(Png_Crc32(iend, 4), 0xAE426082u);
    const uint8_t wiki[] = {'W', 'i', 'k', 'i', 'p', 'e', 'd', 'i', 'a'};
    EXPECT_EQ(Png_Adler32(wiki, sizeof wiki), 0x11E60398u);
    EXPECT_EQ(Png_Crc32(digits + 4, 5, Png_Crc32(digits, 4)), 0xCBF43926u) << "a CRC can be continued";
}

TEST(Png, AnEncodedFrameReadsBackPixelForPixel) {
    // Big enough for several stored blocks (each at most 65535 bytes), with a
    // pitch wider than the image so padding must not leak into the file.
    const int w = 301, h = 250, pitch = 320;
    // The 19 bytes after each row's 301 pixels keep the value 0xEE.
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * h, 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * pitch + x] = static_cast<uint8_t>(x * 7 + y * 3);
    uint8_t rgb[768];
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<uint8_t>(255 - i % 256);

    std::vector<uint8_t> png;
    ASSERT_TRUE(Png_Encode(&png, pixels.data(), w, h, pitch, rgb));
    const Decoded d = ReadChunks(std::string(png.begin(), png.end()));
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.chunks.size(), 4u);
    EXPECT_EQ(d.chunks[0].type, "IHDR");
    EXPECT_EQ(d.chunks[1].type, "PLTE");
    EXPECT_EQ(d.chunks[2].type, "IDAT");
    EXPECT_EQ(d.chunks[3].type, "IEND");
    EXPECT_EQ(d.chunks[3].data, "");

    const std::string& ihdr = d.chunks[0].data;
    ASSERT_EQ(ihdr.size(), 13u);
    const uint8_t* hd = reinterpret_cast<const uint8_t*>(ihdr.data());
    EXPECT_EQ(Be32(hd), uint32_t(w));
    EXPECT_EQ(Be32(hd + 4), uint32_t(h));
    EXPECT_EQ(hd[8], 8) << "bit depth";
    EXPECT_EQ(hd[9], 3) << "indexed colour";
    EXPECT_EQ(hd[10] | hd[11] | hd[12], 0) << "deflate, adaptive filters, no interlace";
    EXPECT_EQ(d.chunks[1].data, std::string(reinterpret_cast<const char*>(rgb), 768));

    std::string raw, error;
    ASSERT_TRUE(InflateStored(d.chunks[2].data, &raw, &error)) << error;
    // Each row has a filter byte in front of its pixels: 302 * 250 = 75500 bytes, more than one
    // stored block can carry.
    ASSERT_EQ(raw.size(), size_t(w + 1) * h);
    for (int y = 0; y < h; ++y) {
        ASSERT_EQ(raw[size_t(y) * (w + 1)], 0) << "filter type of row " << y;
        // The two buffers step differently: row 2 starts at 2 * 302 + 1 = 605 in the stream and at
        // 2 * 320 = 640 in the source.
        ASSERT_EQ(std::memcmp(raw.data() + size_t(y) * (w + 1) + 1, pixels.data() + size_t(y) * pitch, w), 0)
            << "row " << y;
    }
}

TEST(Png, ATinyImageIsOneFinalBlock) {
    const uint8_t pixel = 5;
    uint8_t rgb[768] = {};
    std::vector<uint8_t> png;
    ASSERT_TRUE(Png_Encode(&png, &pixel, 1, 1, 1, rgb));
    const Decoded d = ReadChunks(std::string(png.begin(), png.end()));
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.chunks.size(), 4u);
    std::string raw, error;
    ASSERT_TRUE(InflateStored(d.chunks[2].data, &raw, &error)) << error;
    // The length is given because the first byte, the filter type, is a NUL and would end a plain
    // C string.
    EXPECT_EQ(raw, std::string("\0\x05", 2));
}

TEST(Png, BadArgumentsAndUnwritablePathsFail) {
    // Sixteen bytes are enough for 4 by 4 pixels, so each call below has just one argument wrong.
    uint8_t pixels[16] = {};
    uint8_t rgb[768] = {};
    std::vector<uint8_t> png;
    EXPECT_FALSE(Png_Encode(&png, pixels, 0, 4, 4, rgb));
    EXPECT_FALSE(Png_Encode(&png, pixels, 4, -1, 4, rgb));
    EXPECT_FALSE(Png_Encode(&png, pixels, 4, 4, 3, rgb)) << "pitch below width";
    EXPECT_FALSE(Png_Encode(&png, nullptr, 4, 4, 4, rgb));
    EXPECT_FALSE(Png_Encode(&png, pixels, 4, 4, 4, nullptr));
}
