#pragma once
// Rectangle tests shared by drawing and collision. Edges are inclusive.
#include <cstdint>

#include "platform/Types.h"

// 1 if left <= x <= right and top <= y <= bottom.
int PointInRect(int x, int y, const RECT& r);
// 1 when a equals b or a corner of either lies inside the other.
// Rectangles crossing like a plus sign do not overlap.
int RectsOverlap(const RECT& a, const RECT& b);
// Clips dst to clip and moves src's edges by the same amounts. 0 when dst
// and clip do not overlap (both left unchanged), else 1 (possibly empty).
int ClipRects(RECT& src, RECT& dst, const RECT& clip);
// The frame (x, y, x + width, y + height) as written, whether or not it lies
// in its image (a source outside the image draws nothing). Right and bottom
// saturate so that right - left and bottom - top always fit in 32 bits.
RECT FrameRect(int32_t x, int32_t y, int32_t width, int32_t height);
