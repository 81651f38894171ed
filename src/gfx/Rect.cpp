/*
 * Tests and clips rectangles for drawing and collision. ClipRects asks RectsOverlap first, which
 * is built on PointInRect, so inclusive edges carry through. Rectangles that merely touch
 * therefore overlap and clip to zero width or height.
 */
#include "gfx/Rect.h"

#include <algorithm>

int PointInRect(int x, int y, const RECT& r) {
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom ? 1 : 0;
}

int RectsOverlap(const RECT& a, const RECT& b) {
    // Two identical inverted rectangles hold no corner of each other, yet count as overlapping.
    if (a == b) return 1;
    if (PointInRect(a.left, a.top, b) || PointInRect(a.right, a.top, b) || PointInRect(a.left, a.bottom, b) ||
        PointInRect(a.right, a.bottom, b))
        return 1;
    // Needed when b lies wholly inside a, since then no corner of a is in b.
    if (PointInRect(b.left, b.top, a) || PointInRect(b.right, b.top, a) || PointInRect(b.left, b.bottom, a) ||
        PointInRect(b.right, b.bottom, a))
        return 1;
    return 0;
}

int ClipRects(RECT& src, RECT& dst, const RECT& clip) {
    if (!RectsOverlap(dst, clip)) return 0;
    // 64-bit edge deltas: far-off rectangles must not overflow the arithmetic.
    const int64_t dL = static_cast<int64_t>(std::max(dst.left, clip.left)) - dst.left;
    const int64_t dT = static_cast<int64_t>(std::max(dst.top, clip.top)) - dst.top;
    // A dst from 630 to 660 against a clip ending at 640 gives -20, so a src from 0 to 30 ends at
    // 10.
    const int64_t dR = static_cast<int64_t>(std::min(dst.right, clip.right)) - dst.right;
    const int64_t dB = static_cast<int64_t>(std::min(dst.bottom, clip.bottom)) - dst.bottom;
    auto move = [](int32_t& edge, int64_t delta) { edge = static_cast<int32_t>(edge + delta); };
    move(src.left, dL);
    move(src.top, dT);
    move(src.right, dR);
    move(src.bottom, dB);
    move(dst.left, dL);
    move(dst.top, dT);
    move(dst.right, dR);
    move(dst.bottom, dB);
    return 1;
}

namespace {
int32_t FarEdge(int32_t start, int32_t size) {
    const int64_t lo = std::max<int64_t>(INT32_MIN, int64_t(start) - INT32_MAX);
    const int64_t hi = std::min<int64_t>(INT32_MAX, int64_t(start) + INT32_MAX);
    // Start 2147483600 with size 100 stops at 2147483647, a width of 47.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(start) + size, lo, hi));
}
}  // namespace

RECT FrameRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    return RECT{x, y, FarEdge(x, width), FarEdge(y, height)};
}
