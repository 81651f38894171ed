/*
 * Turns images, sound samples and frame lists into complete file contents, returned as byte
 * vectors or strings. The binary encoders append fields through the small Put helpers, so the
 * order of the calls is the file layout, and each size has to be worked out before the data it
 * describes. BMP and WAV numbers go out low byte first, PNG chunk fields high byte first.
 * EncodePng only flattens its colours to bytes and leaves the rest to EncodePngBytes, which needs
 * both checksums.
 */
#include "Formats.h"

#include <algorithm>
#include <cstddef>

namespace {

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
void PutTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

}  // namespace

Bytes EncodeBmp(const Canvas& cv, const PaletteTable& pal) {
    // BMP rows are padded to a multiple of four bytes: a width of 50 gives 53 & ~3 = 52, so two
    // zero bytes follow each row.
    const uint32_t stride = (uint32_t(cv.w) + 3) & ~3u;
    // File header, info header and 256 table entries of four bytes: the pixels start at byte 1078.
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
    // Table entries are stored blue first and end in a reserved zero byte.
    for (const RGB& c : pal) {
        b.push_back(c.b);
        b.push_back(c.g);
        b.push_back(c.r);
        b.push_back(0);
    }
    for (int y = cv.h - 1; y >= 0; --y) {
        b.insert(b.end(), cv.px.begin() + std::ptrdiff_t(y) * cv.w, cv.px.begin() + std::ptrdiff_t(y + 1) * cv.w);
        b.insert(b.end(), stride - uint32_t(cv.w), 0);
    }
    return b;
}

// The table is filled on the first call. Because the value is inverted on entry and again on exit,
// passing an earlier result as crc continues that checksum over the next piece of data, while 0
// starts a new one.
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

// Both sums are reduced after each byte, so they cannot overflow. The single byte 97 gives a = 98
// and s = 98, hence 0x00620062; empty input gives 1.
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

// The pixels must hold w * h * channels bytes with no row padding, since rows are found by offset
// alone.
Bytes EncodePngBytes(int w, int h, int channels, const Bytes& pixels) {
    const size_t rowBytes = size_t(w) * size_t(channels);
    Bytes raw;
    raw.reserve(size_t(h) * (rowBytes + 1));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // filter: none
        const auto row = pixels.begin() + std::ptrdiff_t(size_t(y) * rowBytes);
        raw.insert(raw.end(), row, row + std::ptrdiff_t(rowBytes));
    }
    // Zlib header. Read as one number, 0x7801 must be a multiple of 31, so neither byte can be
    // changed alone.
    Bytes z = {0x78, 0x01};
    // A stored block's length has 16 bits, so 100000 raw bytes become blocks of 65535 and 34465.
    // The pos == 0 test lets empty data through once, because the stream still needs a final
    // block.
    for (size_t pos = 0; pos < raw.size() || pos == 0;) {
        size_t len = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + len >= raw.size();
        z.push_back(last ? 1 : 0);  // stored block
        Put16(z, uint32_t(len));
        // Deflate wants the length repeated with its bits inverted.
        Put16(z, uint32_t(~len & 0xFFFF));
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(pos), raw.begin() + std::ptrdiff_t(pos + len));
        pos += len;
        if (last) break;
    }
    // Taken over the uncompressed bytes, filter bytes included.
    PutBE32(z, Adler32(raw.data(), raw.size()));

    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The length counts the body alone, but the CRC covers tag and body. The start is kept as an
    // index because the appends may move the buffer.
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
    // Counts what follows this field: "WAVE", the two chunk headers with their bodies, and so not
    // the first eight bytes.
    Put32(b, 4 + 8 + 16 + 8 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, 1);  // mono
    Put32(b, rate);
    Put32(b, rate * 2);
    Put16(b, 2);
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, dataBytes);
    // The cast keeps the bit pattern: -2 becomes 0xFFFE and is stored as FE FF.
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
    if (chars) t += "Chars=" + *chars + "\n";
    return t;
}

std::string AnimDat(const std::vector<Anim>& anims) {
    std::string t = "Animations=" + std::to_string(anims.size()) + "\n";
    for (size_t i = 0; i < anims.size(); ++i) {
        const Anim& a = anims[i];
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
