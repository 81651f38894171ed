/*
 * Works out the picture's place and scale from the output size alone, in whole numbers and with no
 * state kept.
 */
#include "platform/sdl/SdlPicture.h"

namespace {
constexpr int kWidth = 640;
constexpr int kHeight = 480;
}  // namespace

PicturePlan PlanPicture(int outWidth, int outHeight, bool fullscreen) {
    int whole = outWidth / kWidth < outHeight / kHeight ? outWidth / kWidth : outHeight / kHeight;
    // An output under 640 x 480 divides to 0; held at 1, the picture overhangs and x or y can go
    // negative.
    if (whole < 1) whole = 1;
    PicturePlan plan;
    // Filling at least 80 % of the height (kHeight * whole / outHeight >= 0.8).
    if (!fullscreen || kHeight * whole * 5 >= outHeight * 4) {
        plan.w = kWidth * whole;
        plan.h = kHeight * whole;
        plan.multiple = whole;
        plan.smooth = false;
    } else {
        plan.h = outHeight;
        plan.w = outHeight * 4 / 3;
        if (plan.w > outWidth) {
            plan.w = outWidth;
            plan.h = outWidth * 3 / 4;
        }
        // Rounded up, so the height is only ever scaled down: 1366 x 768 gives h 768 and multiple
        // 2, from 960 rows.
        plan.multiple = (plan.h + kHeight - 1) / kHeight;
        plan.smooth = true;
    }
    plan.x = (outWidth - plan.w) / 2;
    plan.y = (outHeight - plan.h) / 2;
    return plan;
}
