// Where a demo's mark goes beside the picture, and at what size.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/DemoMark.h"

TEST(DemoMark, TheMarkLiesInTheLargerBandRightAlignedAtThePicturesMultiple) {
    const struct {
        const char* what;
        int outW, outH, x, y, w, h;  // the output and the picture's place in it
        int scale;                   // the mark's square, 0 when it has no room
        bool below;
    } cases[] = {
        {"a demo's window at scale 1: the strip split around the picture", 640, 500, 0, 10, 640, 480, 1, true},
        {"a demo's window at scale 2", 1280, 1000, 0, 20, 1280, 960, 2, true},
        {"full screen 1280 x 1024: bars of 32, picture at 2", 1280, 1024, 0, 32, 1280, 960, 2, true},
        {"full screen 1920 x 1080: bars of 60, but no larger than the picture's 2", 1920, 1080, 320, 60, 1280, 960, 2,
         true},
        {"more room above than below", 640, 520, 0, 30, 640, 480, 1, false},
        {"a band of 9 holds it", 640, 489, 0, 0, 640, 480, 1, true},
        {"a band of 8 does not", 640, 488, 0, 0, 640, 480, 0, true},
        {"a window without the strip", 640, 480, 0, 0, 640, 480, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DemoMarkDot dots[DEMO_MARK_DOTS];
        const int n = DemoMark_Dots(c.outH, c.x, c.y, c.w, c.h, dots);
        if (c.scale == 0) {
            EXPECT_EQ(n, 0);
            continue;
        }
        ASSERT_EQ(n, DEMO_MARK_DOTS);
        int left = c.outW, right = 0, top = c.outH, bottom = 0;
        for (int i = 0; i < n; ++i) {
            const DemoMarkDot& d = dots[i];
            EXPECT_EQ(d.size, c.scale);
            // On the output, never on the picture.
            EXPECT_GE(d.x, 0);
            EXPECT_GE(d.y, 0);
            EXPECT_LE(d.x + d.size, c.outW);
            EXPECT_LE(d.y + d.size, c.outH);
            EXPECT_TRUE(d.y >= c.y + c.h || d.y + d.size <= c.y) << d.x << ", " << d.y;
            left = std::min(left, d.x);
            right = std::max(right, d.x + d.size);
            top = std::min(top, d.y);
            bottom = std::max(bottom, d.y + d.size);
        }
        // Seven rows of letters, a square clear of the picture's edge.
        EXPECT_EQ(bottom - top, 7 * c.scale);
        EXPECT_EQ(c.below ? top - (c.y + c.h) : c.y - bottom, c.scale);
        // Twenty-one letters five squares wide a square apart, ending two
        // squares before the picture's right edge.
        EXPECT_EQ(right - left, (21 * 6 - 1) * c.scale);
        EXPECT_EQ(c.x + c.w - right, 2 * c.scale);
    }
}
