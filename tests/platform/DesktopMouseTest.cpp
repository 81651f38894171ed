// The desktop backends' pointer in a window: the system pointer's place on
// the window taken to the game's pointer, held in the game's area.
#include <gtest/gtest.h>

#include "platform/DesktopMouse.h"

TEST(DesktopPointer, AWindowPositionGivesTheMotionToThePicturePixelUnderIt) {
    const struct {
        const char* what;
        float wx, wy;           // the system pointer on the window
        float left, top, sx, sy;  // the picture's place and scale
        int32_t fromX, fromY;   // the game's pointer before
        int32_t dx, dy;         // the motion that takes it there
        bool over;              // on the picture, not on the bars
    } cases[] = {
        {"scale 1 at the corner", 260, 415, 0, 0, 1, 1, 320, 240, -60, 175, true},
        {"scale 2, letterboxed: a pixel's whole square is that pixel", 521, 161, 320, 60, 2, 2, 0, 0, 100, 50, true},
        {"scale 2, the square's far corner", 521.9f, 161.9f, 320, 60, 2, 2, 100, 50, 0, 0, true},
        {"scale 3, the square's first window pixel", 320 + 3 * 7, 60 + 3 * 9, 320, 60, 3, 3, 0, 0, 7, 9, true},
        {"window pixels not square to the picture's", 300, 300, 0, 0, 1.5f, 0.75f, 0, 0, 200, 400, true},
        {"on the bar left of the picture: held at the area's edge", 300, 200, 320, 60, 2, 2, 50, 50, -50, 20, false},
        {"half a window pixel left of the picture is on the bar", 319.5f, 200, 320, 60, 2, 2, 5, 0, -5, 70,
         false},
        {"beyond the area's far corner", 639, 479, 0, 0, 1, 1, 320, 240, 304, 224, true},
        {"below the picture", 400, 470, 0, 0, 1, 1, 0, 0, 400, 464, true},
        {"below the picture on the demo's strip", 400, 485, 0, 0, 1, 1, 0, 0, 400, 464, false},
        {"no scale known yet counts as 1", 30, 40, 0, 0, 0, 0, 0, 0, 30, 40, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopPointer p;
        Mouse_SetPointerArea(&p, c.fromX, c.fromY, 0, 0, 624, 464);
        float x = -1.0f, y = -1.0f;
        Mouse_WindowToPicture(c.wx, c.wy, c.left, c.top, c.sx, c.sy, &x, &y);
        EXPECT_EQ(Mouse_OverPicture(x, y), c.over) << x << ", " << y;
        int32_t dx = 0, dy = 0;
        Mouse_MotionTo(p, x, y, &dx, &dy);
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(dy, c.dy);
        // The motion given moves the game's pointer just there.
        Mouse_MovePointer(&p, dx, dy);
        EXPECT_EQ(p.x, c.fromX + c.dx);
        EXPECT_EQ(p.y, c.fromY + c.dy);
    }
}

TEST(DesktopPointer, TheOverPictureTestStopsAtThePicturesEdges) {
    EXPECT_TRUE(Mouse_OverPicture(0.0f, 0.0f));
    EXPECT_TRUE(Mouse_OverPicture(639.9f, 479.9f));
    EXPECT_FALSE(Mouse_OverPicture(640.0f, 10.0f));
    EXPECT_FALSE(Mouse_OverPicture(10.0f, 480.0f));
    EXPECT_FALSE(Mouse_OverPicture(-0.1f, 10.0f));
    EXPECT_FALSE(Mouse_OverPicture(10.0f, -0.1f));
}

TEST(DesktopPointer, TheGamesAreaHoldsThePointerAsTheGameDoes) {
    DesktopPointer p;
    // Put inside a new area, wherever it was asked for.
    Mouse_SetPointerArea(&p, 700, -5, 10, 20, 300, 200);
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 20);
    Mouse_MovePointer(&p, -1000, 1000);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 200);
    Mouse_MovePointer(&p, 5, -7);
    EXPECT_EQ(p.x, 15);
    EXPECT_EQ(p.y, 193);
    // An area whose far edge lies before its near one is its near edge.
    Mouse_SetPointerArea(&p, 50, 50, 100, 120, 90, 80);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 120);
    Mouse_MovePointer(&p, 3, -3);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 120);
    // The motion to a place beyond it is the motion to its edge.
    int32_t dx = 1, dy = 1;
    Mouse_MotionTo(p, 500.0f, 0.0f, &dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

TEST(DesktopPointer, RelativeMotionKeepsItsFractionsOnAScaledPicture) {
    // Full screen: one window pixel at a time on a picture at scale 3 moves
    // the game's pointer one pixel in three, never losing a step, either way.
    float rest = 0.0f;
    int32_t moved = 0;
    for (int i = 0; i < 9; ++i) moved += Mouse_TakeWhole(1.0f, 3.0f, &rest);
    EXPECT_EQ(moved, 3);
    for (int i = 0; i < 9; ++i) moved += Mouse_TakeWhole(-1.0f, 3.0f, &rest);
    EXPECT_EQ(moved, 0);
}
