/*
 * Checks how a CMouse turns relative motion into a pointer position kept inside a rectangle, and
 * how it counts the frames a button is held. Motion and buttons are put into the headless backend,
 * Update takes them in, and GetPosition or IsButtonPressed shows the outcome; MoveBy bundles one
 * such round for the position. The fixture initialises the CInput before the mouse and releases
 * them in the opposite order.
 */
#include <climits>

#include "InputTestSupport.h"
#include "gfx/Surface.h"
#include "input/Input.h"
#include "input/Mouse.h"

namespace {

// A pointer image of a given size; the clamp only needs its rectangle.
class FakePointer : public CSurface {
public:
    // The rectangle is filled in directly, so the pointer has a size without any image being
    // loaded.
    FakePointer(int width, int height) { m_rcImage = RECT{0, 0, width, height}; }
};

const RECT kScreen{0, 0, 640, 480};

class MouseTest : public HeadlessInputTest {
protected:
    void SetUp() override {
        HeadlessInputTest::SetUp();
        input.Init();
        mouse.Init(&input, &pointer, kScreen);
    }
    void TearDown() override {
        mouse.Release();
        input.Release();
        HeadlessInputTest::TearDown();
    }
    POINT MoveBy(int32_t dx, int32_t dy) {
        Headless_MoveMouse(dx, dy);
        mouse.Update();
        return mouse.GetPosition();
    }
    // The mouse is declared last and therefore destroyed first, while the input object and pointer
    // image it was given still exist.
    CInput input;
    FakePointer pointer{16, 16};
    CMouse mouse;
};

TEST_F(MouseTest, StartsInTheMiddleOfTheScreen) {
    EXPECT_EQ(mouse.GetPosition().x, 320);
    EXPECT_EQ(mouse.GetPosition().y, 240);
    mouse.Update();
    EXPECT_EQ(mouse.GetPosition().x, 320);
    EXPECT_EQ(mouse.GetPosition().y, 240);
}

// The 16 by 16 image has to fit, so the largest position is 640 - 16 = 624 across and 480 - 16 =
// 464 down. A move of 304 from 320 lands exactly on 624, and 305 is cut back to it. With INT32_MAX
// the sum no longer fits in 32 bits, yet the pointer must stop at the edge instead of wrapping.
TEST_F(MouseTest, PointerStaysWhollyInsideTheBounds) {
    struct Case {
        int32_t dx, dy;
        int32_t x, y;  // position after the move, starting from (320, 240)
    } cases[] = {
        {-1000, 0, 0, 240},     {1000, 0, 624, 240},   {0, -1000, 320, 0},  {0, 1000, 320, 464},
        {1000, 1000, 624, 464}, {304, 224, 624, 464},  {305, 225, 624, 464}, {-320, -240, 0, 0},
        {7, -3, 327, 237},      {INT32_MAX, INT32_MIN, 624, 0},
    };
    for (const Case& c : cases) {
        // Running far into the upper left corner gives a known (0, 0), from which the next move
        // reaches (320, 240) whatever the previous case left behind.
        MoveBy(-10000, -10000);
        MoveBy(320, 240);
        const POINT p = MoveBy(c.dx, c.dy);
        EXPECT_EQ(p.x, c.x) << c.dx << "," << c.dy;
        EXPECT_EQ(p.y, c.y) << c.dx << "," << c.dy;
    }
}

TEST_F(MouseTest, BoundsOtherThanTheScreen) {
    CMouse boxed;
    // The limits follow the given rectangle: at least (100, 50), at most 300 - 16 = 284 and 200 -
    // 16 = 184.
    boxed.Init(&input, &pointer, RECT{100, 50, 300, 200});
    Headless_MoveMouse(-1000, -1000);
    boxed.Update();
    EXPECT_EQ(boxed.GetPosition().x, 100);
    EXPECT_EQ(boxed.GetPosition().y, 50);
    Headless_MoveMouse(1000, 1000);
    boxed.Update();
    EXPECT_EQ(boxed.GetPosition().x, 284);
    EXPECT_EQ(boxed.GetPosition().y, 184);
}

TEST_F(MouseTest, ButtonCounters) {
    Headless_SetButton(0, true);
    mouse.Update();
    EXPECT_EQ(mouse.IsButtonPressed(0, 0), 1);
    EXPECT_EQ(mouse.IsButtonPressed(1, 0), 0);
    // The press above was frame 1, so held is the running count. Repeat 0 stays silent from here
    // on, repeat 1 reports each frame, and repeat 20 reports at 20 and 40.
    for (int held = 2; held <= 40; ++held) {
        mouse.Update();
        EXPECT_EQ(mouse.IsButtonPressed(0, 0), 0) << held;
        EXPECT_EQ(mouse.IsButtonPressed(0, 1), 1) << held;
        EXPECT_EQ(mouse.IsButtonPressed(0, 20), held % 20 == 0 ? 1 : 0) << held;
    }
    Headless_SetButton(0, false);
    mouse.Update();
    EXPECT_EQ(mouse.IsButtonPressed(0, 1), 0);
    Headless_SetButton(0, true);
    Headless_SetButton(1, true);
    mouse.Update();
    EXPECT_EQ(mouse.IsButtonPressed(0, 0), 1);
    EXPECT_EQ(mouse.IsButtonPressed(1, 0), 1);
}

// The device is given four pressed buttons, but CMouse answers only for indices 0 and 1. Other
// indices, negative ones included, give 0.
TEST_F(MouseTest, OnlyTheFirstTwoButtonsExist) {
    for (int b = 0; b < 4; ++b) Headless_SetButton(b, true);
    mouse.Update();
    for (int button : {2, 3, -1, 100}) EXPECT_EQ(mouse.IsButtonPressed(button, 0), 0) << button;
}

TEST_F(MouseTest, LostFocusNeitherMovesThePointerNorCountsButtons) {
    Headless_SetButton(0, true);
    MoveBy(10, 10);
    ASSERT_EQ(mouse.IsButtonPressed(0, 1), 1);

    Headless_SetFocus(false);
    // The first move led from (320, 240) to (330, 250). This one arrives without focus, so the
    // position must stay there.
    const POINT p = MoveBy(-50, 70);
    EXPECT_EQ(p.x, 330);
    EXPECT_EQ(p.y, 250);
    EXPECT_EQ(mouse.IsButtonPressed(0, 1), 0);

    Headless_SetFocus(true);
    mouse.Update();
    EXPECT_EQ(mouse.IsButtonPressed(0, 0), 1);  // still down: counts as a new click
}

TEST_F(HeadlessInputTest, MouseSetUpFailuresEndWithTheirMessages) {
    CInput input;
    FakePointer pointer(16, 16);
    CMouse mouse;
    EXPECT_EQ(FatalMessageOf([&] { mouse.Init(nullptr, &pointer, kScreen); }),
              "DirectInput has not been initialized!");
    input.Init();
    // A missing pointer image gives the same message as an input object that was never
    // initialised; only a null input object has its own.
    EXPECT_EQ(FatalMessageOf([&] { mouse.Init(&input, nullptr, kScreen); }), "DirectMouse error!");
    CInput notInitialised;
    EXPECT_EQ(FatalMessageOf([&] { mouse.Init(&notInitialised, &pointer, kScreen); }), "DirectMouse error!");
    mouse.Release();
    mouse.Release();
    input.Release();
}

}  // namespace
