#pragma once
// Shared set-up of the score-board tests: a headless display, two tiny fonts
// made here (glyph g of the main font is a 4 x 2 block of colour 1 + g, of
// the bonus font colour 101 + g), a keyboard, a frame clock, and fatal errors
// turned into exceptions.
#include "support/TestBmp.h"
#include "support/FatalTrap.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/FrameTimer.h"
#include "gfx/BitmapFont.h"
#include "gfx/Display.h"
#include "input/Input.h"
#include "input/Keyboard.h"
#include "platform/File.h"
#include "platform/FileTestHooks.h"
#include "platform/Platform.h"
#include "platform/Video.h"
#include "platform/headless/Headless.h"
#include "score/ScoreBoard.h"
#include "support/MemoryFiles.h"


// The font's characters; the last one, '?', is what missing characters show.
constexpr char kFontChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ :_?";
constexpr int kGlyphs = sizeof kFontChars - 1;
constexpr int kGlyphW = 4;
constexpr int kGlyphH = 2;
constexpr uint8_t kMainBase = 1;
constexpr uint8_t kBonusBase = 101;

// A full table of five rows, in the score file's text form.
constexpr char kFiveRows[] = "ANN\t50000\nBOB\t40000\nCY\t30000\nDEE\t20000\nED\t10000\n";

// An 8-bit BMP of the glyph strip: glyph k is filled with base + k.
inline std::string GlyphStripBmp(uint8_t base) {
    return MakeBmp8(kGlyphs * kGlyphW, kGlyphH, [base](int x, int) { return static_cast<uint8_t>(base + x / kGlyphW); });
}

inline std::string GlyphStripDat() {
    std::string s = "frames=" + std::to_string(kGlyphs) + "\nglyph strip\n";
    for (int g = 0; g < kGlyphs; ++g) s += std::to_string(g * kGlyphW) + "\t0\t4\t2\n";
    return s + "chars=" + kFontChars + "\n";
}

class ScoreBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless_Reset();
        files.Clear();
        File_FailWritesAfter(-1);
        Sys_SetFatalHook(ThrowFatal);
        Sys_CreateMainWindow("score test");
        files.Serve("mem\\font.bmp", GlyphStripBmp(kMainBase));
        files.Serve("mem\\bonus.bmp", GlyphStripBmp(kBonusBase));
        files.Serve("mem\\font.dat", GlyphStripDat());
        display.Init();
        font.Load(&display, "mem\\font.bmp", "mem\\font.dat");
        bonusFont.Load(&display, "mem\\bonus.bmp", "mem\\font.dat");
        input.Init();
        keyboard.Init(&input);
        // One directory per test, so tests run in parallel processes never share files.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::current_path() /
                (std::string("score_test_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        display.Clear(0);
    }
    void TearDown() override {
        board.Release();
        keyboard.Release();
        input.Release();
        bonusFont.Release();
        font.Release();
        display.Release();
        File_FailWritesAfter(-1);
        files.Clear();
        std::filesystem::remove_all(m_dir);
        Sys_SetFatalHook(nullptr);
        Headless_Reset();
    }

    // Loads the board from a high-score file held in memory.
    void LoadFromText(const std::string& text) {
        files.Serve("mem\\hiscores.dat", text);
        board.Load(&timer, &keyboard, &font, &bonusFont, "mem\\hiscores.dat");
    }
    std::string DiskPath(const char* name) const { return (m_dir / name).string(); }
    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // One keyboard frame with exactly these scan codes down.
    void KeyFrame(std::initializer_list<int> down) {
        Headless_ReleaseAllKeys();
        for (int code : down) Headless_SetKey(code, true);
        keyboard.Update();
    }

    // The text drawn at (x, y) in the given font, read back glyph by glyph
    // from the back buffer until a pixel of another font or background.
    std::string TextAt(int x, int y, uint8_t base = kMainBase) const {
        const PSurface* back = display.GetBackBuffer();
        std::string text;
        for (; x < back->width; x += kGlyphW) {
            const int pixel = back->pixels[y * back->pitch + x];
            if (pixel < base || pixel >= base + kGlyphs) break;
            text += kFontChars[pixel - base];
        }
        return text;
    }
    bool AnythingDrawn() const {
        const PSurface* back = display.GetBackBuffer();
        for (int y = 0; y < back->height; ++y)
            for (int x = 0; x < back->width; ++x)
                if (back->pixels[y * back->pitch + x]) return true;
        return false;
    }

    CDisplay display;
    CBitmapFont font;
    CBitmapFont bonusFont;
    CInput input;
    CKeyboard keyboard;
    CFrameTimer timer;
    CScoreBoard board;

private:
    MemoryFiles files;
    std::filesystem::path m_dir;
};
