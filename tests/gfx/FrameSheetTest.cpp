#include "gfx/FrameSheet.h"

#include "GfxFixture.h"
#include "gfx/BitmapFont.h"
#include "gfx/DatFile.h"
#include "gfx/ImageButton.h"

namespace {

TEST(DatFileTest, NumbersFollowAtoiRulesWithoutOverflow) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"42", 42}, {"  \t-17xyz", -17}, {"+8", 8}, {"", 0}, {"abc", 0}, {"- 5", 0}, {" 3 frames", 3},
        {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"99999999999999999999999999", INT32_MAX}, {"-99999999999999999999999999", INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, DatToInt(c.text)) << '"' << c.text << '"';
    const char bounded[] = "12345";
    EXPECT_EQ(123, DatToInt(bounded, bounded + 3));
    EXPECT_STREQ(" 12", DatValue("count= 12"));
    EXPECT_STREQ("b=c", DatValue("a=b=c"));
    EXPECT_STREQ("12", DatValue("12"));
}

class FrameSheetTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        m_display.Init();
        m_display.Clear(0);
        files.Serve("data\\tiles.bmp", SolidBmp(64, 64, 5));
    }
    CDisplay m_display;
};

TEST_F(FrameSheetTest, FrameLineRules) {
    files.Serve("data\\tiles.dat",
            "frames= 3 frames\r\n"
            "x\ty\tw\th\r\n"
            "16\t32\t16\t16\r\n"
            "16\t\t32\t16\r\n"
            "16\t32\t16\t16\t\r\n"
            "0\t0\t9\t9\r\n");  // beyond the count: not read
    CFrameSheet sheet;
    sheet.Load(&m_display, "data\\tiles.bmp", "data\\tiles.dat");
    ASSERT_EQ(3, sheet.GetFrameCount());
    EXPECT_EQ(RECT({16, 32, 32, 48}), sheet.GetFrameRect(0));
    EXPECT_EQ(RECT({16, 0, 48, 16}), sheet.GetFrameRect(1));
    EXPECT_EQ(RECT({16, 32, 32, 32}), sheet.GetFrameRect(2));  // trailing TAB: height 0
    EXPECT_EQ(RECT({0, 0, 0, 0}), sheet.GetFrameRect(3));
    EXPECT_EQ(RECT({0, 0, 0, 0}), sheet.GetFrameRect(100));  // outside the array

    sheet.DrawFrame(0, 100, 100, kScreen);
    const RECT at = {100, 100, 116, 116};
    EXPECT_EQ(256, Count(m_display, 5));
    EXPECT_EQ(256, Count(m_display, 5, &at));
    sheet.DrawFrame(2, 0, 0, kScreen);  // empty: nothing
    sheet.DrawFrame(3, 0, 0, kScreen);
    sheet.DrawFrame(-1, 0, 0, kScreen);
    sheet.DrawFrame(1000, 0, 0, kScreen);
    EXPECT_EQ(256, Count(m_display, 5));
}

TEST_F(FrameSheetTest, CountsShortFilesAndLimits) {
    struct Case {
        const char* name;
        const char* dat;
        int frames;
        RECT first;
    } cases[] = {
        {"count without '='", "2\n-\n1\t2\t3\t4\n", 2, {1, 2, 4, 6}},
        {"zero frames", "n=0\n", 0, {0, 0, 0, 0}},
        {"negative count", "n=-5\n", 0, {0, 0, 0, 0}},
        {"empty file", "", 0, {0, 0, 0, 0}},
        {"lines missing", "n=4\n-\n1\t2\t3\t4\n", 4, {1, 2, 4, 6}},
        {"exactly 100", "n=100\n", 100, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.Serve("data\\tiles.dat", c.dat);
        CFrameSheet sheet;
        sheet.Load(&m_display, "data\\tiles.bmp", "data\\tiles.dat");
        EXPECT_EQ(c.frames, sheet.GetFrameCount());
        EXPECT_EQ(c.first, sheet.GetFrameRect(0));
        EXPECT_EQ(RECT({0, 0, 0, 0}), sheet.GetFrameRect(3));
    }
    CFrameSheet sheet;
    files.Serve("data\\tiles.dat", "n=101\n");
    EXPECT_FATAL(sheet.Load(&m_display, "data\\tiles.bmp", "data\\tiles.dat"), "data\\tiles.dat: more than 100 frames!");
    files.Serve("data\\tiles.dat", "n=99999999999999\n");
    EXPECT_FATAL(sheet.Load(&m_display, "data\\tiles.bmp", "data\\tiles.dat"), "data\\tiles.dat: more than 100 frames!");
}

TEST_F(FrameSheetTest, FramesAreKeptAsWritten) {
    // The image is 64 x 64; frames reaching past it keep their rectangle.
    files.Serve("data\\tiles.dat",
            "n=6\n-\n"
            "50\t50\t30\t30\n"                  // overhangs the bottom-right
            "100\t0\t10\t10\n"                  // wholly outside
            "10\t10\t-5\t5\n"                   // negative width
            "-4\t-4\t8\t8\n"                    // overhangs the top-left
            "2147483647\t0\t2147483647\t5\n"     // saturates instead of overflowing
            "-2147483648\t0\t2147483647\t5\n");
    CFrameSheet sheet;
    sheet.Load(&m_display, "data\\tiles.bmp", "data\\tiles.dat");
    EXPECT_EQ(RECT({50, 50, 80, 80}), sheet.GetFrameRect(0));
    EXPECT_EQ(RECT({100, 0, 110, 10}), sheet.GetFrameRect(1));
    EXPECT_EQ(RECT({10, 10, 5, 15}), sheet.GetFrameRect(2));
    EXPECT_EQ(RECT({-4, -4, 4, 4}), sheet.GetFrameRect(3));
    EXPECT_EQ(RECT({INT32_MAX, 0, INT32_MAX, 5}), sheet.GetFrameRect(4));
    EXPECT_EQ(RECT({INT32_MIN, 0, -1, 5}), sheet.GetFrameRect(5));
    // None lies in the image: none draws anything, wherever the clip cuts it.
    const RECT inner = {0, 0, 24, 24};  // at (10, 10) cuts frame 0 back into the image
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        sheet.DrawFrame(i, 10, 10, inner);
        sheet.DrawFrame(i, 100, 100, kScreen);
        EXPECT_EQ(640 * 480, Count(m_display, 0));
    }
}

TEST_F(FrameSheetTest, MissingFiles) {
    CFrameSheet sheet;
    EXPECT_FATAL(sheet.Load(&m_display, "data\\tiles.bmp", "data\\tiles.dat"), "data\\tiles.dat cannot be found!");
    // Both missing: the image is reported, the descriptor never looked at.
    EXPECT_FATAL(sheet.Load(&m_display, "data\\none.bmp", "data\\tiles.dat"), "data\\none.bmp cannot be found!");
}

class FontTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        m_display.Init();
        m_display.Clear(0);
        // Glyphs 4, 6, 8 and 3 pixels wide, 5 high, in colours 1 .. 4.
        files.Serve("data\\font.bmp", StripBmp({4, 6, 8, 3}, 5));
    }
    void LoadFont(CBitmapFont& font, const std::string& chars) {
        files.Serve("data\\font.dat", "glyphs=4\nx\ty\tw\th\n0\t0\t4\t5\n4\t0\t6\t5\n10\t0\t8\t5\n18\t0\t3\t5\n" + chars);
        font.Load(&m_display, "data\\font.bmp", "data\\font.dat");
    }
    // The colour of each pixel run on row y, from x = 0: which glyphs went where.
    std::string Row(int y, int width) {
        std::string s;
        for (int x = 0; x < width; ++x) s += static_cast<char>('0' + Pixel(m_display, x, y));
        return s;
    }
    CDisplay m_display;
};

TEST_F(FontTest, GlyphLookupFallbackAndAdvance) {
    CBitmapFont font;
    LoadFont(font, "chars=10A0\n");  // '0' twice: the first one wins
    EXPECT_EQ("10A0", font.GetChars());
    struct Case {
        const char* text;
        const char* row;
    } cases[] = {
        {"10", "111122222200000"},
        {"A", "333333330000000"},
        {"0A", "222222333333330"},
        {"z1", "444111100000000"},  // unknown: the last glyph, advancing by its width
        {"", "000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_display.Clear(0);
        font.DrawString(0, 2, c.text);
        EXPECT_EQ(c.row, Row(2, 15));
        EXPECT_EQ(0, Pixel(m_display, 0, 1));  // y stays
    }
}

TEST_F(FontTest, CharacterLineKeepsSpacesAndNeedsOneCharacter) {
    CBitmapFont font;
    LoadFont(font, "= AB\n");
    EXPECT_EQ(" AB", font.GetChars());
    font.DrawString(0, 0, "A ");
    EXPECT_EQ("22222211110", Row(0, 11));
    LoadFont(font, "XYZW\n");  // no '=': the whole line
    EXPECT_EQ("XYZW", font.GetChars());

    EXPECT_FATAL(LoadFont(font, "chars=\n"), "data\\font.dat: the font has no characters!");
    EXPECT_FATAL(LoadFont(font, ""), "data\\font.dat: the font has no characters!");
}

TEST_F(FontTest, GlyphReachingPastTheImageDrawsNothingButAdvancesItsWidth) {
    // The strip is 21 wide; glyph B's frame (18, 0, 26, 5) reaches 5 px past it.
    files.Serve("data\\font.dat", "glyphs=2\n-\n0\t0\t4\t5\n18\t0\t8\t5\n=AB\n");
    CBitmapFont font;
    font.Load(&m_display, "data\\font.bmp", "data\\font.dat");
    font.DrawString(0, 0, "BA");
    EXPECT_EQ("000000001111000", Row(0, 15));
}

TEST_F(FontTest, TextIsCutAtTheRightScreenEdge) {
    CBitmapFont font;
    LoadFont(font, "=AB\n");
    font.DrawString(634, 0, "AA");  // the second glyph is cut at x = 640
    const RECT tail = {634, 0, 640, 5};
    EXPECT_EQ(30, Count(m_display, 1, &tail));
    EXPECT_EQ(30, 640 * 480 - Count(m_display, 0));
    m_display.Clear(0);
    font.DrawString(640, 0, "AAAA");
    EXPECT_EQ(640 * 480, Count(m_display, 0));
}

class ButtonTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        m_display.Init();
        m_display.Clear(0);
        // Frame 0: 100 x 30 normal; frame 1: 110 x 34, larger than frame 0.
        files.Serve("data\\play_butt.bmp", StripBmp({100, 110}, 34));
        files.Serve("data\\play_butt.dat", "frames=2\n-\n0\t0\t100\t30\n100\t0\t110\t34\n");
        m_button.Load(&m_display, "data\\play_butt.bmp", "data\\play_butt.dat", 210, 400);
    }
    CDisplay m_display;
    CImageButton m_button;
};

TEST_F(ButtonTest, HoverIsFrameZeroInclusiveOfItsEdges) {
    EXPECT_EQ(RECT({210, 400, 310, 430}), m_button.GetButtonRect());
    struct Case {
        int x, y, over;
    } cases[] = {{310, 430, 1}, {210, 400, 1}, {260, 415, 1}, {311, 430, 0}, {209, 415, 0},
                 {260, 431, 0}, {260, 399, 0}, {315, 432, 0}};  // inside frame 1 only
    for (const Case& c : cases) EXPECT_EQ(c.over, m_button.IsOver(c.x, c.y)) << c.x << "," << c.y;
}

TEST_F(ButtonTest, HoverAreaIsFrameZeroAsWrittenEvenPastTheImage) {
    // The image is 210 wide: a frame 0 of 300 x 40 reaches past it.
    files.Serve("data\\wide_butt.dat", "frames=2\n-\n0\t0\t300\t40\n100\t0\t110\t34\n");
    CImageButton button;
    button.Load(&m_display, "data\\play_butt.bmp", "data\\wide_butt.dat", 10, 20);
    EXPECT_EQ(RECT({10, 20, 310, 60}), button.GetButtonRect());
    EXPECT_EQ(1, button.IsOver(300, 55));
    button.Draw(0, 0);  // frame 0 lies outside the image: nothing shows
    EXPECT_EQ(640 * 480, Count(m_display, 0));
}

TEST_F(ButtonTest, DrawShowsTheHighlightOnlyUnderThePointer) {
    m_button.Draw(0, 0);
    const RECT normal = {210, 400, 310, 430};
    EXPECT_EQ(100 * 30, Count(m_display, 1, &normal));
    EXPECT_EQ(0, Count(m_display, 2));

    m_display.Clear(0);
    m_button.Draw(310, 430);  // the inclusive corner
    const RECT high = {210, 400, 320, 434};
    EXPECT_EQ(0, Count(m_display, 1));
    EXPECT_EQ(110 * 34, Count(m_display, 2, &high));
    m_button.Release();  // leaves the image alone
    m_display.Clear(0);
    m_button.Draw(0, 0);
    EXPECT_EQ(100 * 30, Count(m_display, 1));
}

}  // namespace
