/*
 * Encodes pictures, sound samples and tables as the bytes of BMP, PNG and WAV files or as
 * descriptor text, all in memory. Numbers are written byte by byte, so the output does not depend
 * on the host's byte order: low byte first for BMP and WAV, high byte first for PNG. A PNG passes
 * through row filtering, a deflate compressor and a zlib wrapper before it is cut into checksummed
 * chunks. Sizes come from the arguments, so pixel buffers must match the width and height given
 * with them.
 */
#include "Formats.h"

#include <algorithm>
#include <cstddef>

namespace {

// Low byte first: 0x1234 is stored as 34 12. Bits above the sixteenth are dropped.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutBE32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
// Copies exactly four characters, without the terminator.
void PutTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

}  // namespace

Bytes EncodeBmp(const Canvas& cv, const PaletteTable& pal) {
    // BMP rows are padded to a multiple of four bytes: a width of 21 gives a stride of 24.
    const uint32_t stride = (uint32_t(cv.w) + 3) & ~3u;
    // File header, info header and 256 palette entries of four bytes: the pixels start at byte
    // 1078. This relies on pal holding 256 colours.
    const uint32_t offBits = 14 + 40 + 1024;
    const uint32_t imageSize = stride * uint32_t(cv.h);
    Bytes b;
    b.reserve(offBits + imageSize);
    b.push_back('B');
    b.push_back('M');
    Put32(b, offBits + imageSize);
    Put32(b, 0);
    Put32(b, offBits);
    Put32(b, 40);
    Put32(b, uint32_t(cv.w));
    Put32(b, uint32_t(cv.h));  // positive: rows stored bottom-up
    Put16(b, 1);
    Put16(b, 8);
    Put32(b, 0);  // BI_RGB
    Put32(b, imageSize);
    Put32(b, 2835);  // 72 dpi
    Put32(b, 2835);
    Put32(b, 256);
    Put32(b, 0);
    for (const RGB& c : pal) {
        b.push_back(c.b);
        b.push_back(c.g);
        b.push_back(c.r);
        // Palette entries are blue, green, red and a reserved zero byte.
        b.push_back(0);
    }
    for (int y = cv.h - 1; y >= 0; --y) {
        b.insert(b.end(), cv.px.begin() + std::ptrdiff_t(y) * cv.w, cv.px.begin() + std::ptrdiff_t(y + 1) * cv.w);
        b.insert(b.end(), stride - uint32_t(cv.w), 0);
    }
    return b;
}

// The crc argument is the result so far: 0 starts afresh, and passing an earlier result continues
// it over more data, because the inversions at entry and exit cancel out. The table is filled on
// the first call.
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Reducing at each byte keeps both sums below 65521, so they fit the two 16-bit halves. Empty
// input gives 1; the single byte 97 gives 0x00620062.
uint32_t Adler32(const uint8_t* data, size_t n) {
    uint32_t a = 1, s = 0;
    for (size_t i = 0; i < n; ++i) {
        a = (a + data[i]) % 65521;
        s = (s + a) % 65521;
    }
    return (s << 16) | a;
}

Bytes EncodePng(int w, int h, const std::vector<RGB>& pixels) {
    Bytes rgb;
    rgb.reserve(size_t(h) * size_t(w) * 3);
    for (const RGB& c : pixels) rgb.insert(rgb.end(), {c.r, c.g, c.b});
    return EncodePngBytes(w, h, 3, rgb);
}

namespace {

// Bits into a deflate stream: least significant first; Huffman codes go in
// from their most significant bit.
struct BitWriter {
    Bytes& out;
    uint32_t acc = 0;
    int count = 0;
    // Each bit goes into the lowest free place of acc, and a full byte is written out at once, so
    // count stays below 8 between calls.
    void Bits(uint32_t value, int n) {
        for (int i = 0; i < n; ++i) {
            acc |= ((value >> i) & 1u) << count;
            if (++count == 8) Flush();
        }
    }
    void Code(uint32_t code, int n) {
        for (int i = n - 1; i >= 0; --i) Bits((code >> i) & 1u, 1);
    }
    // The unused high bits of a last partial byte are zero. With nothing pending, no byte is
    // added.
    void Flush() {
        if (count == 0) return;
        out.push_back(uint8_t(acc));
        acc = 0;
        count = 0;
    }
};

// The fixed Huffman code of a literal (0-255), the end (256) or a length symbol.
void PutSymbol(BitWriter& bits, int sym) {
    // Four code ranges of the deflate standard: 65 becomes 0x71 in 8 bits, 144 becomes 0x190 in 9
    // bits, and the end symbol 256 is seven zero bits.
    if (sym < 144) bits.Code(uint32_t(0x30 + sym), 8);
    else if (sym < 256) bits.Code(uint32_t(0x190 + sym - 144), 9);
    else if (sym < 280) bits.Code(uint32_t(sym - 256), 7);
    else bits.Code(uint32_t(0xC0 + sym - 280), 8);
}

// Entry l is the shortest length of symbol 257 + l; the extra bits count up from there. Entry 8
// has one extra bit and covers 11 and 12.
constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                               193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void PutMatch(BitWriter& bits, int length, int distance) {
    // Length must be 3 to 258 and distance 1 to 32768, or the searches find no proper entry.
    // Length 14 at distance 10 gives symbol 266 with extra bit 1, then distance code 6 with 1 in
    // two extra bits.
    int l = 28;
    while (kLengthBase[l] > length) --l;
    PutSymbol(bits, 257 + l);
    bits.Bits(uint32_t(length - kLengthBase[l]), kLengthExtra[l]);
    int d = 29;
    while (kDistBase[d] > distance) --d;
    bits.Code(uint32_t(d), 5);
    bits.Bits(uint32_t(distance - kDistBase[d]), kDistExtra[d]);
}

// One fixed-Huffman deflate block: the longest earlier match of at least
// three bytes within the 32 KB window (hash chains, a bounded search), or
// a literal.
Bytes Deflate(const Bytes& in) {
    constexpr int kWindow = 32768, kMaxLength = 258, kChain = 128;
    constexpr uint32_t kHashSize = 1u << 15;
    // head holds the newest position for each hash and prev links it to the older ones; -1 ends a
    // chain.
    std::vector<int> head(kHashSize, -1), prev(in.size(), -1);
    auto hash = [&in](size_t i) {
        // Reads three bytes, so callers check that i + 2 is inside the input. Different bytes may
        // share a hash, which is harmless because the search compares the bytes themselves.
        return ((uint32_t(in[i]) << 10) ^ (uint32_t(in[i + 1]) << 5) ^ in[i + 2]) & (kHashSize - 1);
    };
    auto insert = [&](size_t i) {
        if (i + 2 >= in.size()) return;
        const uint32_t h = hash(i);
        prev[i] = head[h];
        head[h] = int(i);
    };
    Bytes out;
    BitWriter bits{out};
    bits.Bits(1, 1);  // the last block
    bits.Bits(1, 2);  // fixed codes
    size_t i = 0;
    while (i < in.size()) {
        int bestLength = 0, bestDistance = 0;
        if (i + 2 < in.size()) {
            const int limit = int(std::min<size_t>(kMaxLength, in.size() - i));
            int tries = kChain;
            // Positions in a chain only get older, so the first one outside the window ends the
            // search.
            for (int j = head[hash(i)]; j >= 0 && int(i) - j <= kWindow && tries-- > 0; j = prev[size_t(j)]) {
                // The match may run past i into the bytes it is producing: "aaaaaa" becomes one
                // literal and a match of length 5 at distance 1.
                int n = 0;
                while (n < limit && in[size_t(j) + size_t(n)] == in[i + size_t(n)]) ++n;
                // Only a longer match replaces the best, so among equals the nearest wins, which
                // never needs more extra bits.
                if (n > bestLength) {
                    bestLength = n;
                    bestDistance = int(i) - j;
                    if (n == limit) break;
                }
            }
        }
        if (bestLength >= 3) {
            PutMatch(bits, bestLength, bestDistance);
            // The bytes inside the match are entered too, so later matches can start at any of
            // them.
            for (int k = 0; k < bestLength; ++k) insert(i + size_t(k));
            i += size_t(bestLength);
        } else {
            PutSymbol(bits, in[i]);
            insert(i);
            ++i;
        }
    }
    // The end symbol is written even for empty input, which still gives a complete block.
    PutSymbol(bits, 256);
    bits.Flush();
    return out;
}

// Filters each row as PNG encoders commonly do: of None, Sub and Up the one
// whose bytes, read as signed, sum smallest.
Bytes FilterRows(int w, int h, int channels, const Bytes& pixels) {
    const size_t rowBytes = size_t(w) * size_t(channels);
    Bytes raw;
    raw.reserve(size_t(h) * (rowBytes + 1));
    Bytes candidate[3];
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = pixels.data() + size_t(y) * rowBytes;
        // The first row has zeros above it, so Up equals None there and the tie goes to None.
        const uint8_t* up = y > 0 ? row - rowBytes : nullptr;
        int best = 0;
        long bestCost = -1;
        for (int f = 0; f < 3; ++f) {
            Bytes& c = candidate[f];
            c.resize(rowBytes);
            long cost = 0;
            for (size_t x = 0; x < rowBytes; ++x) {
                // The same channel of the pixel to the left, hence a step of channels bytes rather
                // than one.
                const uint8_t left = x >= size_t(channels) ? row[x - size_t(channels)] : 0;
                const uint8_t above = up ? up[x] : 0;
                // The difference wraps modulo 256: 5 - 7 is stored as 254 and costs 2, as a small
                // negative step should.
                c[x] = uint8_t(row[x] - (f == 1 ? left : f == 2 ? above : 0));
                cost += c[x] < 128 ? c[x] : 256 - c[x];
            }
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                best = f;
            }
        }
        // Each row is preceded by its filter number, which the decoder needs to undo it.
        raw.push_back(uint8_t(best));
        raw.insert(raw.end(), candidate[best].begin(), candidate[best].end());
    }
    return raw;
}

}  // namespace

Bytes EncodePngBytes(int w, int h, int channels, const Bytes& pixels) {
    const Bytes raw = FilterRows(w, h, channels, pixels);
    // The zlib header for deflate with a 32 KB window. The checksum at the end covers the filtered
    // bytes before compression.
    Bytes z = {0x78, 0x9C};
    const Bytes body = Deflate(raw);
    z.insert(z.end(), body.begin(), body.end());
    PutBE32(z, Adler32(raw.data(), raw.size()));

    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The length counts the body alone, while the CRC covers tag and body; start marks where the
    // tag begins.
    auto chunk = [&png](const char* tag, const Bytes& body) {
        PutBE32(png, uint32_t(body.size()));
        size_t start = png.size();
        PutTag(png, tag);
        png.insert(png.end(), body.begin(), body.end());
        PutBE32(png, Crc32(png.data() + start, png.size() - start));
    };
    Bytes ihdr;
    PutBE32(ihdr, uint32_t(w));
    PutBE32(ihdr, uint32_t(h));
    // 8-bit truecolour (2) or truecolour with alpha (6), no interlace.
    ihdr.insert(ihdr.end(), {8, uint8_t(channels == 4 ? 6 : 2), 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", {});
    return png;
}

Bytes EncodeWav(const std::vector<int16_t>& samples) {
    const uint32_t rate = 22050, dataBytes = uint32_t(samples.size() * 2);
    Bytes b;
    PutTag(b, "RIFF");
    // Counts all that follows this field: the WAVE tag, the 24-byte format chunk, the data chunk's
    // header and the samples, 36 + dataBytes in all.
    Put32(b, 4 + 8 + 16 + 8 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, 1);  // mono
    Put32(b, rate);
    // Bytes per second, then bytes per sample frame and bits per sample, for one 16-bit channel.
    Put32(b, rate * 2);
    Put16(b, 2);
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, dataBytes);
    for (int16_t s : samples) Put16(b, uint16_t(s));
    return b;
}

std::string PaletteText(const PaletteTable& pal) {
    std::string t = "JASC-PAL\n0100\n256\n";
    for (const RGB& c : pal)
        t += std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\n";
    return t;
}

std::string FrameDat(const std::vector<Frame>& frames, const std::string* chars) {
    std::string t = "Frames=" + std::to_string(frames.size()) + "\nX\tY\tWidth\tHeight\n";
    for (const Frame& f : frames)
        t += std::to_string(f.x) + "\t" + std::to_string(f.y) + "\t" + std::to_string(f.w) + "\t" +
             std::to_string(f.h) + "\n";
    // A null chars leaves the line out, for sheets that are not fonts.
    if (chars) t += "Chars=" + *chars + "\n";
    return t;
}

std::string AnimDat(const std::vector<Anim>& anims) {
    std::string t = "Animations=" + std::to_string(anims.size()) + "\n";
    for (size_t i = 0; i < anims.size(); ++i) {
        const Anim& a = anims[i];
        // The heading carries index and name; the frame count that follows tells how many rows
        // belong to the animation.
        t += "\n[Animation " + std::to_string(i) + ": " + a.name + "]\n";
        t += std::string("Loop=") + (a.loop ? "1" : "0") + "\n";
        t += "Frames=" + std::to_string(a.frames.size()) + "\n";
        t += "X\tY\tWidth\tHeight\tDelay\n";
        for (const Frame& f : a.frames)
            t += std::to_string(f.x) + "\t" + std::to_string(f.y) + "\t" + std::to_string(f.w) + "\t" +
                 std::to_string(f.h) + "\t" + std::to_string(f.delay) + "\n";
    }
    return t;
}
