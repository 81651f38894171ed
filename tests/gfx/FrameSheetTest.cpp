/*
 * Checks how a descriptor's text becomes frame rectangles and what drawing those frames leaves on
 * the back buffer. Load takes the frame count from the first line, passes over the second, and
 * turns the x, y, w, h lines after it into {x, y, x + w, y + h}. The display starts cleared to 0
 * and the 64 x 64 image is all colour 5, so the number of 5s in the buffer is the area drawn.
 */
#include "gfx/FrameSheet.h"

#include "GfxFixture.h"

namespace {

class FrameSheetTest : public GfxTest {
protected:
    void SetUp() override {
        // The base set-up has to run first: it resets the headless platform and clears the memory
        // files, so an image served earlier would be lost.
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
    // Two TABs in a row leave y empty, which reads as 0 instead of shifting the later numbers: x
    // 16, w 32 and h 16 give right 48 and bottom 16.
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
    // The buffer is not cleared after frame 0, and these calls aim at (0, 0), away from it, so a
    // stray pixel would raise the count.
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
    // A number too large for an int must still end up above the limit; wrapped, it could pass as a
    // small or negative count.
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
    // INT32_MAX + INT32_MAX is held at INT32_MAX, leaving zero width, while INT32_MIN + INT32_MAX
    // fits and gives exactly -1.
    EXPECT_EQ(RECT({INT32_MAX, 0, INT32_MAX, 5}), sheet.GetFrameRect(4));
    EXPECT_EQ(RECT({INT32_MIN, 0, -1, 5}), sheet.GetFrameRect(5));
    // None lies in the image: none draws anything, wherever the clip cuts it.
    const RECT inner = {0, 0, 24, 24};  // at (10, 10) cuts frame 0 back into the image
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Clipped at 24, frame 0 would shrink from {50, 50, 80, 80} to {50, 50, 64, 64}, which
        // does fit the image. Drawing nothing here means that the frame is judged before the clip
        // cuts it.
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

}  // namespace
