/*
 * Loads small generated bitmaps into a CSurface, draws them on a headless display and reads the
 * back buffer to see which pixels changed. Image bytes go from MakeBmp through the in-memory file
 * layer to Load, then through Draw to the buffer that Pixel and Count inspect. The display has to
 * be initialised before a surface loads, and the buffer is cleared to a known index before a draw,
 * so that leftovers cannot pass for a result. Refused loads surface as exceptions, except in the
 * closing test, which lets the process exit.
 */
#include "gfx/Surface.h"

#include "GfxFixture.h"
#include "gfx/Dib.h"

namespace {

class SurfaceTest : public GfxTest {
protected:
    // The base set-up comes first: it resets the headless backend and installs the throwing fatal
    // hook, so Init starts from a fresh state and a failure in it reaches the test as an
    // exception.
    void SetUp() override {
        GfxTest::SetUp();
        m_display.Init();
        m_display.Clear(0);
    }
    // Outlives the surfaces in a test body, since those locals are destroyed before the fixture.
    CDisplay m_display;
};

TEST_F(SurfaceTest, LoadCopiesBottomUpRowsTopFirst) {
    struct Case {
        const char* name;
        uint32_t compression;
        uint32_t clrUsed;
    } cases[] = {
        {"uncompressed", 0, 0},
        {"compression 3: no masks at 8 bits, plain rows", 3, 0},
        {"a 16-colour table", 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 33 wide: each file row is padded to 36 bytes, which must not leak in.
        BmpLayout s;
        s.width = 33;
        s.height = 3;
        s.compression = c.compression;
        // With 16 table entries the pixels start at byte 14 + 40 + 64 = 118 instead of 1078, so a
        // fixed offset would read the wrong rows. Indices up to 39 exceed that table and must
        // still arrive unchanged.
        s.clrUsed = c.clrUsed;
        // Rows hold 10-19, 20-29 and 30-39, so a flipped image shows at once. None is 0, which
        // lets the later count of non-zero pixels equal the full 99.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 33; ++x) s.pixels.push_back(static_cast<uint8_t>(10 * (y + 1) + x % 10));
        files.Serve("data\\wide.bmp", MakeBmp(s));
        CSurface surface;
        surface.Load(&m_display, "data\\wide.bmp");
        EXPECT_EQ(RECT({0, 0, 33, 3}), surface.GetRect());
        // The three cases draw at the same place; without this clear, a draw that did nothing
        // would pass on the previous case's pixels.
        m_display.Clear(0);
        surface.Draw(100, 50, surface.GetRect(), kScreen);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 33; ++x)
                ASSERT_EQ(s.pixels[y * 33 + x], Pixel(m_display, 100 + x, 50 + y)) << x << "," << y;
        EXPECT_EQ(0, Pixel(m_display, 133, 50));  // no padding byte drawn
        EXPECT_EQ(33 * 3, 640 * 480 - Count(m_display, 0));
    }
}

TEST_F(SurfaceTest, LoadFailureMessages) {
    CSurface surface;
    CDisplay notInitialised;
    // This path is not served either, so the message also shows that the display is checked before
    // the file is looked up.
    EXPECT_FATAL(surface.Load(&notInitialised, "data\\a.bmp"), "DirectDraw has not been initialized!");
    EXPECT_FATAL(surface.Load(&m_display, "data\\pointer.bmp"), "data\\pointer.bmp cannot be found!");

    // Starts from the valid 4 x 4, 8-bit default, so a refusal can be put down to the fields the
    // case changes.
    auto with = [](auto change) {
        BmpLayout s;
        change(s);
        return MakeBmp(s);
    };
    std::vector<uint8_t> shortRows = SolidBmp(8, 8, 3);
    // Just the size field shrinks; the bytes themselves stay complete. Load must therefore go by
    // the size the header declares. Here that leaves 56 of the 64 pixel bytes.
    Put32(shortRows, 2, Get32(&shortRows[10]) + 8 * 7);  // bfSize: the last row is missing
    std::vector<uint8_t> almost = SolidBmp(8, 8, 3);
    Put32(almost, 2, Get32(&almost[10]) + 8 * 7 + 7);  // one byte short of the top row
    struct Refused {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"RLE", with([](BmpLayout& s) { s.compression = 1; })},
        {"wrong magic", with([](BmpLayout& s) { s.magic = 0; })},
        {"24-bit", with([](BmpLayout& s) { s.bitCount = 24; })},
        {"4-bit", with([](BmpLayout& s) { s.bitCount = 4; })},
        {"top-down", with([](BmpLayout& s) { s.height = -4; })},
        {"zero width", with([](BmpLayout& s) { s.width = 0; })},
        {"negative width", with([](BmpLayout& s) { s.width = -4; })},
        {"rows missing from the pixel data", shortRows},
        {"one byte missing", almost},
        {"too wide for a surface", with([](BmpLayout& s) { s.width = 20000, s.height = 1; })},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        files.Serve("data\\bad.bmp", c.bytes);
        EXPECT_FATAL(surface.Load(&m_display, "data\\bad.bmp"), "Unable to create DirectDraw surface!");
        EXPECT_EQ(nullptr, surface.GetSurface());
    }
    // The last pixel row is the only one that needs no padding.
    std::vector<uint8_t> exact = SolidBmp(7, 2, 3);
    // Rows of 7 pixels are stored in 8 bytes, so two rows need 8 + 7 = 15 bytes and the final
    // padding byte may be absent.
    Put32(exact, 2, Get32(&exact[10]) + 8 + 7);
    files.Serve("data\\exact.bmp", exact);
    surface.Load(&m_display, "data\\exact.bmp");
    EXPECT_NE(nullptr, surface.GetSurface());
}

TEST_F(SurfaceTest, DrawSkipsColourKeyAndClips) {
    // 4 x 2: the middle columns are index 0 and must leave the buffer alone.
    BmpLayout s;
    s.width = 4;
    s.height = 2;
    s.pixels = {5, 0, 0, 6, 7, 0, 0, 8};
    files.Serve("data\\key.bmp", MakeBmp(s));
    CSurface surface;
    surface.Load(&m_display, "data\\key.bmp");
    // Index 2 does not occur in the image, so a skipped pixel reads 2 while a wrongly copied one
    // would read 0.
    m_display.Clear(2);
    surface.Draw(10, 10, surface.GetRect(), kScreen);
    EXPECT_EQ(5, Pixel(m_display, 10, 10));
    EXPECT_EQ(2, Pixel(m_display, 11, 10));
    EXPECT_EQ(2, Pixel(m_display, 12, 11));
    EXPECT_EQ(8, Pixel(m_display, 13, 11));
    EXPECT_EQ(0, Count(m_display, 0));

    // A 32 x 32 piece at the screen edges.
    files.Serve("data\\block.bmp", SolidBmp(32, 32, 9));
    CSurface block;
    block.Load(&m_display, "data\\block.bmp");
    constexpr RECT kPart = {100, 50, 200, 150};
    struct Case {
        const char* name;
        int x, y;
        RECT clip, covered;
    } cases[] = {
        {"right edge", 620, 100, kScreen, {620, 100, 640, 132}},
        {"one pixel over the right edge", 609, 100, kScreen, {609, 100, 640, 132}},
        {"left edge", -10, 100, kScreen, {0, 100, 22, 132}},
        {"bottom-right corner", 630, 470, kScreen, {630, 470, 640, 480}},
        {"one pixel over the bottom edge", 200, 449, kScreen, {200, 449, 232, 480}},
        {"touching the edge", 640, 100, kScreen, {0, 0, 0, 0}},
        {"beyond", 700, 100, kScreen, {0, 0, 0, 0}},
        {"inside a smaller clip", 120, 60, kPart, {120, 60, 152, 92}},
        {"over a smaller clip's edges", 90, 140, kPart, {100, 140, 122, 150}},
        {"one pixel over a smaller clip's right edge", 169, 60, kPart, {169, 60, 200, 92}},
        {"one pixel over a smaller clip's top edge", 120, 49, kPart, {120, 50, 152, 81}},
        {"one pixel over a smaller clip's left edge", 99, 60, kPart, {100, 60, 131, 92}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_display.Clear(0);
        block.Draw(c.x, c.y, block.GetRect(), c.clip);
        const int area = (c.covered.right - c.covered.left) * (c.covered.bottom - c.covered.top);
        // Equal counts over the whole buffer and inside the expected rectangle mean it is filled
        // completely and nothing lies outside it. For x = 90, y = 140 under kPart, 22 columns and
        // 10 rows remain, so both counts are 220.
        EXPECT_EQ(area, Count(m_display, 9));
        EXPECT_EQ(area, Count(m_display, 9, &c.covered));
    }
    // Source outside the image, or a clip outside the screen: refused whole.
    m_display.Clear(0);
    // Both calls have a part that could be drawn: a 16 x 16 quarter of the source here, and
    // columns 620 to 639 in the next. A zero count thus rules out partial drawing.
    block.Draw(0, 0, {16, 16, 48, 48}, kScreen);
    block.Draw(620, 0, block.GetRect(), {0, 0, 700, 480});
    EXPECT_EQ(0, Count(m_display, 9));
}

TEST_F(SurfaceTest, ReleaseTwiceAndReload) {
    files.Serve("data\\a.bmp", SolidBmp(3, 3, 4));
    files.Serve("data\\b.bmp", SolidBmp(5, 2, 6));
    CSurface surface;
    surface.Load(&m_display, "data\\a.bmp");
    // Loads over a surface still in use, without a Release between; the rectangle must follow the
    // new image.
    surface.Load(&m_display, "data\\b.bmp");
    EXPECT_EQ(RECT({0, 0, 5, 2}), surface.GetRect());
    surface.Release();
    surface.Release();
    EXPECT_EQ(nullptr, surface.GetSurface());
    surface.Draw(0, 0, {0, 0, 5, 2}, kScreen);  // released: draws nothing
    EXPECT_EQ(0, Count(m_display, 6));
}

}  // namespace

namespace {

// Without a hook a refused image ends the process with status 1 (not 0: a
// failed start-up must not look like success) after showing the message.
TEST(FatalErrorDeathTest, RefusedImageExitsWithStatusOne) {
    // The threadsafe style runs the test binary again for the child process, and must be chosen
    // before EXPECT_EXIT. The block therefore builds its own file, display and surface, with no
    // fixture to rely on. Offset 30 is the compression field, and the text is matched against the
    // child's stderr.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Sys_SetFatalHook(nullptr);
            std::vector<uint8_t> rle = SolidBmp(4, 4, 1);
            Put32(rle, 30, 1);
            File_SetMemoryFile("data\\broken.bmp", rle.data(), rle.size());
            CDisplay display;
            display.Init();
            CSurface surface;
            surface.Load(&display, "data\\broken.bmp");
        },
        ::testing::ExitedWithCode(1), "Vornix: Unable to create DirectDraw surface!");
}

}  // namespace
