#include "gfx/BitmapFont.h"

#include "GfxFixture.h"
#include "gfx/ComposeCache.h"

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

namespace {
// Glyphs of 4, 6, 8 and 3 pixels by 5 with holes of the colour key, and a
// fifth, 2 high, that reaches past the image (drawn as nothing).
std::vector<uint8_t> HoledStrip() {
    BmpLayout s;
    s.width = 21;
    s.height = 5;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 21; ++x) s.pixels.push_back((x * x + 3 * y) % 5 == 0 ? 0 : static_cast<uint8_t>(10 + x));
    return MakeBmp(s);
}
}  // namespace

// A line drawn again comes from where the font keeps it composed: the same
// pixels as glyph by glyph, over a patterned screen, wherever the line lies
// (cut by any edge), for lines too long to keep, glyphs the font lacks or
// that lie outside the image, and lines drawn again after more others than
// the font keeps.
TEST_F(FontTest, AKeptLineDrawsWhatItsGlyphsDraw) {
    files.Serve("data\\font.bmp", HoledStrip());
    files.Serve("data\\font.dat",
                "glyphs=5\nx\ty\tw\th\n0\t0\t4\t5\n4\t0\t6\t5\n10\t0\t8\t5\n18\t0\t3\t5\n19\t3\t4\t2\n=AB C*\n");
    CBitmapFont font;
    font.Load(&m_display, "data\\font.bmp", "data\\font.dat");
    struct Draw {
        int x, y;
        std::string text;
    };
    std::vector<Draw> draws = {
        {10, 10, "AB CAB"},  {-3, 20, "BBA"},     {630, 30, "AAC"},      {100, -2, "CAB"},   {200, 477, "ABBA"},
        {-40, 40, "AB"},     {300, 50, "A?B"},    {310, 60, "A*B"},       {320, 70, ""},      {0, 0, "AB CAB"},
        {5, 90, std::string(40, 'B')}, {5, 100, std::string(41, 'B')}, {700, 10, "A"}, {10, 500, "B"},
    };
    for (int k = 0; k < 40; ++k) draws.push_back({(k * 37) % 600, 120 + (k * 13) % 300, "AB" + std::string(k % 7, 'C') + char('A' + k % 2)});
    draws.push_back({11, 11, "AB CAB"});  // after the others pushed it out
    draws.push_back({-3, 21, "BBA"});
    auto frame = [&](bool kept) {
        Gfx_SetComposeCaches(kept);
        for (int y = 0; y < 480; y += 3) {
            const RECT stripe = {0, y, 640, y + 1};
            m_display.FillRect(stripe, static_cast<uint8_t>(100 + y % 50), SCREEN_RECT);
        }
        std::vector<uint8_t> pixels;
        for (int pass = 0; pass < 2; ++pass)
            for (const Draw& d : draws) font.DrawString(d.x, d.y, d.text);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) pixels.push_back(Pixel(m_display, x, y));
        return pixels;
    };
    struct CachesBackOn {
        ~CachesBackOn() { Gfx_SetComposeCaches(true); }
    } restore;
    const std::vector<uint8_t> kept = frame(true), plain = frame(false);
    size_t differ = 0, first = 0;
    for (size_t i = kept.size(); i-- > 0;)
        if (kept[i] != plain[i]) ++differ, first = i;
    EXPECT_EQ(differ, 0u) << "first at (" << first % 640 << ", " << first / 640 << ")";
}
