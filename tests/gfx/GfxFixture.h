#pragma once
// Shared test rig: BMP and text fixtures served from memory through the real
// file layer, a headless display, and FatalError turned into an exception.
#include "support/FatalTrap.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/Display.h"
#include "platform/File.h"
#include "platform/FileTestHooks.h"
#include "platform/Platform.h"
#include "platform/Video.h"
#include "platform/headless/Headless.h"
#include "support/MemoryFiles.h"
#include "support/TempDir.h"

inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

struct BmpLayout {
    int32_t width = 4;
    int32_t height = 4;  // negative: top-down
    uint16_t bitCount = 8;
    uint32_t compression = 0;
    uint32_t clrUsed = 0;
    uint32_t infoSize = 40;
    uint16_t magic = 0x4D42;
    // 8-bit only: palette indices, top row first, width x |height|. Empty
    // gives the pattern 1 + (x + y) % 200.
    std::vector<uint8_t> pixels;
};

inline void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = static_cast<uint8_t>(x);
    v[at + 1] = static_cast<uint8_t>(x >> 8);
}
inline void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
inline uint32_t Get32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t StrideFor(int32_t width, uint16_t bitCount) { return ((width * bitCount + 31) / 32) * 4; }

// A complete file: header, info header (padded to infoSize), masks, colour
// table entries (r, g, b) = (i + 1, i + 2, i + 3), then the pixel rows.
inline std::vector<uint8_t> MakeBmp(const BmpLayout& s) {
    const uint32_t masks = s.compression == 3 && (s.bitCount == 16 || s.bitCount == 32) ? 12 : 0;
    uint32_t colors = s.clrUsed;
    if (!colors) colors = s.bitCount == 1 ? 2 : s.bitCount == 4 ? 16 : s.bitCount == 8 ? 256 : 0;
    const int32_t rows = s.height < 0 ? -s.height : s.height;
    const int32_t stride = StrideFor(s.width, s.bitCount);
    const uint32_t offBits = 14 + s.infoSize + masks + 4 * colors;
    const uint32_t size = offBits + static_cast<uint32_t>(stride * rows);
    std::vector<uint8_t> f(size, 0);
    Put16(f, 0, s.magic);
    Put32(f, 2, size);
    Put32(f, 10, offBits);
    Put32(f, 14, s.infoSize);
    Put32(f, 18, static_cast<uint32_t>(s.width));
    Put32(f, 22, static_cast<uint32_t>(s.height));
    Put16(f, 26, 1);
    Put16(f, 28, s.bitCount);
    Put32(f, 30, s.compression);
    Put32(f, 34, static_cast<uint32_t>(stride * rows));
    Put32(f, 46, s.clrUsed);
    for (uint32_t m = 0; m < masks; m += 4) Put32(f, 14 + s.infoSize + m, 0x1F << (m * 2));
    for (uint32_t i = 0; i < colors; ++i) {
        const size_t at = 14 + s.infoSize + masks + 4 * i;
        f[at] = static_cast<uint8_t>(i + 1);
        f[at + 1] = static_cast<uint8_t>(i + 2);
        f[at + 2] = static_cast<uint8_t>(i + 3);
    }
    for (int32_t y = 0; y < rows; ++y) {
        const int32_t fileRow = s.height > 0 ? rows - 1 - y : y;
        for (int32_t x = 0; x < stride; ++x) {
            uint8_t value = 0xEE;  // padding and non-8-bit data
            if (s.bitCount == 8 && x < s.width)
                value = s.pixels.empty() ? static_cast<uint8_t>(1 + (x + y) % 200)
                                         : s.pixels[static_cast<size_t>(y) * s.width + x];
            f[offBits + static_cast<size_t>(fileRow) * stride + x] = value;
        }
    }
    return f;
}

// A w x h 8-bit image of one colour.
inline std::vector<uint8_t> SolidBmp(int32_t w, int32_t h, uint8_t colour) {
    BmpLayout s;
    s.width = w;
    s.height = h;
    s.pixels.assign(static_cast<size_t>(w) * h, colour);
    return MakeBmp(s);
}

// Frames side by side, frame k of width widths[k] and the given height, in
// colour k + 1, so a drawn pixel tells which frame it came from.
inline std::vector<uint8_t> StripBmp(const std::vector<int>& widths, int32_t height) {
    BmpLayout s;
    s.width = 0;
    for (int w : widths) s.width += w;
    s.height = height;
    s.pixels.resize(static_cast<size_t>(s.width) * height);
    for (int32_t y = 0; y < height; ++y) {
        int32_t x = 0;
        for (size_t k = 0; k < widths.size(); ++k)
            for (int i = 0; i < widths[k]; ++i) s.pixels[static_cast<size_t>(y) * s.width + x++] = static_cast<uint8_t>(k + 1);
    }
    return MakeBmp(s);
}

class GfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty working directory: files the test does not serve from
        // memory must be missing, whatever data/ the run directory holds.
        // A unique name: CTest runs each test in a process of its own, and
        // two processes can place the fixture at the same address.
        m_oldDir = std::filesystem::current_path();
        m_tmpDir = std::make_unique<TempDir>();
        ASSERT_FALSE(m_tmpDir->Path().empty()) << "cannot make a scratch directory";
        std::filesystem::current_path(m_tmpDir->Path());
        Headless_Reset();
        File_ClearMemoryFiles();
        Sys_SetFatalHook(ThrowFatal);
    }
    void TearDown() override {
        files.Clear();
        Sys_SetFatalHook(nullptr);
        std::filesystem::current_path(m_oldDir);
        m_tmpDir.reset();
    }
    std::filesystem::path m_oldDir;
    std::unique_ptr<TempDir> m_tmpDir;


    // The back buffer of an initialised display.
    static uint8_t Pixel(const CDisplay& d, int x, int y) {
        const PSurface* b = d.GetBackBuffer();
        return b->pixels[static_cast<size_t>(y) * b->pitch + x];
    }
    // Pixels of value v in the rectangle; the whole buffer when r is null.
    static int Count(const CDisplay& d, uint8_t v, const RECT* r = nullptr) {
        const RECT all = {0, 0, VIDEO_WIDTH, VIDEO_HEIGHT};
        const RECT a = r ? *r : all;
        int n = 0;
        for (int y = a.top; y < a.bottom; ++y)
            for (int x = a.left; x < a.right; ++x) n += Pixel(d, x, y) == v;
        return n;
    }

    // Bytes (or text) under a game path for the rest of the test.
    MemoryFiles files;
};

constexpr RECT kScreen = {0, 0, 640, 480};
