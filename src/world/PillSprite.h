#pragma once
// The pill image shared by every pill cell of the maze. The image is loaded
// once; each cell holds its own frame and frame end, so the pills still
// blink out of step and the maze stays small.
#include <cstdint>

#include "gfx/AnimSprite.h"

class CPillSprite : public CAnimSprite {
public:
    CPillSprite();
    virtual ~CPillSprite();

    // Draws the caller's frame of animation 0 at (x, y), then advances that
    // frame and its end time with the sprite's own frame step.
    void DrawCell(int x, int y, const RECT& clip, int& frame, int32_t& nextFrame) const;
    // True when no frame of animation 0 is larger than w x h.
    bool FramesFit(int w, int h) const;
};
