// Where the desktop's full screen and window put the 640 x 480 picture.
#include <gtest/gtest.h>

#include "platform/PicturePlan.h"

TEST(PicturePlan, WholeMultiplesCentredOrTheHeightFilledWithoutUnevenPixels) {
    const struct {
        int w, h;
        bool fullscreen;
        PicturePlan want;
    } cases[] = {
        // A whole multiple filling at least 80 % of the height: letterboxed.
        {1920, 1080, true, {320, 60, 1280, 960, 2, false}},
        {1280, 1024, true, {0, 32, 1280, 960, 2, false}},
        {640, 480, true, {0, 0, 640, 480, 1, false}},
        {2560, 1440, true, {320, 0, 1920, 1440, 3, false}},
        {600, 480, true, {-20, 0, 640, 480, 1, false}},  // narrower than the picture: it is cut, never shrunk
        // Below 80 %: the height at 4:3, from the next multiple down.
        {1366, 768, true, {171, 0, 1024, 768, 2, true}},
        {1024, 768, true, {0, 0, 1024, 768, 2, true}},
        {1000, 1000, true, {0, 125, 1000, 750, 2, true}},  // too narrow for the height: the width at 4:3
        // 80 % exactly is enough: 960 of 1200.
        {1920, 1200, true, {320, 120, 1280, 960, 2, false}},
        // A window keeps whole multiples whatever it fills.
        {1366, 768, false, {363, 144, 640, 480, 1, false}},
        {1300, 1000, false, {10, 20, 1280, 960, 2, false}},
    };
    for (const auto& c : cases) {
        const PicturePlan p = PlanPicture(c.w, c.h, c.fullscreen);
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << (c.fullscreen ? " full screen" : " window"));
        EXPECT_EQ(p.x, c.want.x);
        EXPECT_EQ(p.y, c.want.y);
        EXPECT_EQ(p.w, c.want.w);
        EXPECT_EQ(p.h, c.want.h);
        EXPECT_EQ(p.multiple, c.want.multiple);
        EXPECT_EQ(p.smooth, c.want.smooth);
        // A smooth plan starts from a picture at least as large as it shows.
        if (p.smooth) {
            EXPECT_GE(640 * p.multiple, p.w);
        }
    }
}
