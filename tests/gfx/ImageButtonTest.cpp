/*
 * Checks that a button shows frame 0 of its sheet normally and frame 1 while the pointer is over
 * it. The pointer position goes to Draw, and the area it is tested against is frame 0's size
 * placed at the position given to Load. StripBmp paints frame 0 in colour 1 and frame 1 in colour
 * 2, so counting each colour tells which frame was drawn.
 */
#include "gfx/ImageButton.h"

#include "GfxFixture.h"

namespace {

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
    // (0, 0) is the pointer, not a place to draw: it misses the button, which selects frame 0.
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
    // Both frames share the top-left corner (210, 400), so the larger highlight ends at 320 and
    // 434, 10 right of and 4 below the hover area.
    const RECT high = {210, 400, 320, 434};
    EXPECT_EQ(0, Count(m_display, 1));
    EXPECT_EQ(110 * 34, Count(m_display, 2, &high));
    m_button.Release();  // leaves the image alone
    m_display.Clear(0);
    m_button.Draw(0, 0);
    EXPECT_EQ(100 * 30, Count(m_display, 1));
}

}  // namespace
