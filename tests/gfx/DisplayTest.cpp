#include "gfx/Display.h"

#include "GfxFixture.h"

namespace {

class DisplayTest : public GfxTest {
protected:
    // Three ignored lines, then the given entry lines.
    void LoadPalette(CDisplay& d, const std::string& entries) {
        files.Serve("data\\palette.pal", "JASC-PAL\r\n0100\r\n256\r\n" + entries);
        d.LoadPalette("data\\palette.pal");
    }
};

TEST_F(DisplayTest, PaletteLineRules) {
    struct Case {
        const char* line;
        uint8_t r, g, b;
    } cases[] = {
        {"12 34 56", 12, 34, 56},
        {"12 56", 12, 0, 56},          // two numbers: green 0, blue the second
        {"12  56", 12, 0, 56},         // two spaces in a row: green 0
        {"300 34 -1", 44, 34, 255},    // low 8 bits
        {"1 2 3 4", 1, 2, 4},          // blue after the last space
        {"7", 7, 0, 0},
        {"", 0, 0, 0},
        {"x9 5y 6", 0, 5, 6},          // atoi rules
        {"9999999999999 1 2", 255, 1, 2},  // saturates, no overflow
        {"1 2 3                  77", 1, 2, 0},   // cut after 19 characters: blue is lost
    };
    std::string text;
    for (const Case& c : cases) text += std::string(c.line) + "\r\n";
    CDisplay d;
    d.Init();
    LoadPalette(d, text);
    const PALETTEENTRY* pal = d.GetPalette();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(cases[i].r, pal[i].peRed);
        EXPECT_EQ(cases[i].g, pal[i].peGreen);
        EXPECT_EQ(cases[i].b, pal[i].peBlue);
        EXPECT_EQ(0, pal[i].peFlags);
    }
}

TEST_F(DisplayTest, PaletteReachesTheVideoAndShortFilesReadBlack) {
    std::string full;
    for (int i = 0; i < 256; ++i) full += std::to_string(i) + " " + std::to_string(255 - i) + " 9\n";
    CDisplay d;
    d.Init();
    LoadPalette(d, full);
    d.Clear(0);
    ASSERT_EQ(0, d.Flip());
    const uint8_t* shown = Headless_GetPalette();
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ(200, shown[200 * 3]);
    EXPECT_EQ(55, shown[200 * 3 + 1]);
    EXPECT_EQ(9, shown[200 * 3 + 2]);

    // A reload with only two entries: the rest is black, not the old colours.
    LoadPalette(d, "1 2 3\n4 5 6\n");
    EXPECT_EQ(4, d.GetPalette()[1].peRed);
    EXPECT_EQ(0, d.GetPalette()[2].peRed);
    EXPECT_EQ(0, d.GetPalette()[255].peGreen);
}

TEST_F(DisplayTest, Failures) {
    CDisplay d;
    EXPECT_FATAL(d.LoadPalette("data\\nowhere.pal"), "data\\nowhere.pal cannot be found!");
    files.Serve("data\\palette.pal", "a\nb\nc\n1 2 3\n");
    EXPECT_FATAL(d.LoadPalette("data\\palette.pal"), "Palette cannot be created!");  // no device yet
    d.Init();
    EXPECT_FATAL(d.Init(), "DirectDraw cannot be initialized!");
    d.Release();
    d.Release();
    EXPECT_EQ(nullptr, d.GetDirectDraw());
    EXPECT_EQ(nullptr, d.GetBackBuffer());
    EXPECT_NE(0, d.Flip());
    EXPECT_NE(0, d.Clear(3));

    Headless_SetVideoAvailable(false);
    CDisplay none;
    EXPECT_FATAL(none.Init(), "DirectDraw cannot be initialized!");
}

TEST_F(DisplayTest, ClearFillAndPutPixel) {
    CDisplay d;
    d.Init();
    ASSERT_NE(nullptr, d.GetBackBuffer());
    EXPECT_EQ(0, d.Clear(5));
    EXPECT_EQ(640 * 480, Count(d, 5));

    const RECT area = {70, 20, 570, 440};
    d.FillRect(area, 9, kScreen);
    EXPECT_EQ(500 * 420, Count(d, 9));
    EXPECT_EQ(500 * 420, Count(d, 9, &area));

    // Clipped to the clip rectangle, which need not be the screen.
    d.Clear(0);
    const RECT clip = {100, 100, 200, 200};
    d.FillRect({50, 150, 150, 400}, 7, clip);
    const RECT expected = {100, 150, 150, 200};
    EXPECT_EQ(50 * 50, Count(d, 7));
    EXPECT_EQ(50 * 50, Count(d, 7, &expected));
    d.FillRect({-30, 100, 670, 110}, 8, kScreen);  // crossing: not filled at all
    EXPECT_EQ(0, Count(d, 8));

    d.Clear(0);
    EXPECT_EQ(0, d.PutPixel(639, 479, 4, kScreen));
    EXPECT_EQ(4, Pixel(d, 639, 479));
    EXPECT_EQ(0, d.PutPixel(640, 0, 6, kScreen));  // on the clip edge: zero width
    EXPECT_EQ(0, d.PutPixel(-5, 0, 6, kScreen));
    EXPECT_EQ(0, Count(d, 6));
    EXPECT_EQ(1, Count(d, 4));
}

}  // namespace
