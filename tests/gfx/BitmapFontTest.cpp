#include "gfx/BitmapFont.h"

#include "GfxFixture.h"

namespace {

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

}  // namespace
