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

    // CAnimSprite::Load, then the opaque box of each frame of animation 0.
    void Load(CFrameTimer* timer, CDisplay* display, const char* bmpPath, const char* datPath);

    // Draws the caller's frame of animation 0 at (x, y), then advances that
    // frame and its end time with the sprite's own frame step.
    void DrawCell(int x, int y, const RECT& clip, int& frame, int32_t& nextFrame) const;
    // DrawCell in two halves, for a maze that keeps its pills drawn between
    // passes: the frame a cell shows (a frame out of range becomes 0; -1 when
    // nothing is loaded, and then nothing steps), that frame drawn onto any
    // surface, and the step.
    int CellFrame(int& frame) const {
        // Load keeps nFrames within MAX_ANIM_FRAMES.
        const int frames = m_anims[0].nFrames;
        if (frames <= 0 || m_pTimer == nullptr) return -1;  // nothing loaded
        if (frame < 0 || frame >= frames) frame = 0;
        return frame;
    }
    void DrawFrameOn(PSurface* dst, int x, int y, const RECT& clip, int frame) const;
    // Where DrawFrameOn puts the pixels of frame (0..99) at (x, y), before
    // clipping; empty for a frame with none.
    RECT DrawnRect(int x, int y, int frame) const;
    void StepCell(int& frame, int32_t& nextFrame) const { StepFrame(m_anims[0], frame, nextFrame); }
    // True when no frame of animation 0 is larger than w x h.
    bool FramesFit(int w, int h) const;

private:
    void FindOpaqueBoxes();

    // The part of each frame that holds a pixel other than the colour key,
    // found once at load: a pill is a few pixels in a mostly clear cell, and
    // the key pixels around it would change nothing if they were drawn.
    RECT m_rcOpaque[MAX_ANIM_FRAMES];
};
