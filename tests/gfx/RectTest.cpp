/*
 * Fixes the edge rules of the point test, the overlap test and clipping on plain RECT values, with
 * no display involved. Right and bottom edges count as inside, unlike in the fixture's pixel
 * loops, which stop before them. Touching rectangles therefore overlap, and clipping a piece that
 * merely touches the clip succeeds with zero width or height.
 */
#include "gfx/Rect.h"

#include "GfxFixture.h"

namespace {

TEST(RectTest, PointInRectIsInclusiveOnEveryEdge) {
    struct Case {
        int x, y, inside;
    } cases[] = {
        {0, 0, 1}, {640, 480, 1}, {640, 0, 1}, {0, 480, 1}, {320, 240, 1},
        {-1, 0, 0}, {641, 10, 0}, {10, 481, 0}, {10, -1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.inside, PointInRect(c.x, c.y, kScreen)) << c.x << "," << c.y;
}

TEST(RectTest, RectsOverlapByCornerContainment) {
    struct Case {
        const char* name;
        RECT a, b;
        int overlap;
    } cases[] = {
        {"equal", {5, 5, 10, 10}, {5, 5, 10, 10}, 1},
        {"equal empty", {0, 0, 0, 0}, {0, 0, 0, 0}, 1},
        {"a inside b", {10, 10, 20, 20}, {0, 0, 100, 100}, 1},
        {"corner overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, 1},
        {"edge contact", {0, 0, 10, 10}, {10, 0, 20, 10}, 1},
        {"corner contact", {0, 0, 10, 10}, {10, 10, 20, 20}, 1},
        {"one pixel apart", {0, 0, 10, 10}, {11, 0, 20, 10}, 0},
        {"plus-sign crossing", {-30, 100, 670, 110}, {0, 0, 640, 480}, 0},
        {"narrow crossing", {4, -5, 6, 20}, {0, 0, 10, 10}, 0},
        {"disjoint", {0, 0, 5, 5}, {100, 100, 105, 105}, 0},
    };
    // The overlap test looks for a corner of one rectangle inside the other. In the two crossing
    // cases neither has a corner in the other, so the answer is 0 although they share area.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.overlap, RectsOverlap(c.a, c.b));
        EXPECT_EQ(c.overlap, RectsOverlap(c.b, c.a));  // symmetric
    }
}

TEST(RectTest, ClipRectsMovesSourceEdgesWithTheDestination) {
    struct Case {
        const char* name;
        RECT src, dst;
        int result;
        RECT srcOut, dstOut;
    } cases[] = {
        {"inside", {0, 0, 32, 32}, {100, 100, 132, 132}, 1, {0, 0, 32, 32}, {100, 100, 132, 132}},
        {"right edge", {0, 0, 32, 32}, {620, 100, 652, 132}, 1, {0, 0, 20, 32}, {620, 100, 640, 132}},
        {"left edge", {0, 0, 32, 32}, {-10, 100, 22, 132}, 1, {10, 0, 32, 32}, {0, 100, 22, 132}},
        {"top-left corner", {40, 0, 72, 32}, {-5, -7, 27, 25}, 1, {45, 7, 72, 32}, {0, 0, 27, 25}},
        {"bottom", {0, 0, 32, 32}, {0, 470, 32, 502}, 1, {0, 0, 32, 10}, {0, 470, 32, 480}},
        {"touching the right edge", {0, 0, 32, 32}, {640, 100, 672, 132}, 1, {0, 0, 0, 32}, {640, 100, 640, 132}},
        {"beyond", {0, 0, 32, 32}, {700, 100, 732, 132}, 0, {0, 0, 32, 32}, {700, 100, 732, 132}},
        {"crossing", {0, 0, 700, 10}, {-30, 100, 670, 110}, 0, {0, 0, 700, 10}, {-30, 100, 670, 110}},
        {"larger than the clip", {0, 0, 700, 500}, {-30, -10, 670, 490}, 1, {30, 10, 670, 490}, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ClipRects changes its arguments in place, so each case works on copies. For the left
        // edge, moving dst.left from -10 to 0 moves src.left from 0 to 10; when the result is 0,
        // both rectangles must come back as they were.
        RECT src = c.src, dst = c.dst;
        EXPECT_EQ(c.result, ClipRects(src, dst, kScreen));
        EXPECT_EQ(c.srcOut, src);
        EXPECT_EQ(c.dstOut, dst);
    }
}

}  // namespace

