#include "world/PillSprite.h"


CPillSprite::CPillSprite() = default;

CPillSprite::~CPillSprite() = default;

void CPillSprite::DrawCell(int x, int y, const RECT& clip, int& frame, int32_t& nextFrame) const {
    // Load keeps nFrames within MAX_ANIM_FRAMES.
    const ANIMATION& anim = m_anims[0];
    if (anim.nFrames <= 0 || m_pTimer == nullptr) return;  // nothing loaded
    if (frame < 0 || frame >= anim.nFrames) frame = 0;
    CSurface::Draw(x, y, anim.rcFrames[frame], clip);
    StepFrame(anim, frame, nextFrame);
}

bool CPillSprite::FramesFit(int w, int h) const {
    const ANIMATION& anim = m_anims[0];
    for (int k = 0; k < anim.nFrames && k < MAX_ANIM_FRAMES; ++k) {
        const RECT& r = anim.rcFrames[k];
        if (r.right - r.left > w || r.bottom - r.top > h) return false;
    }
    return true;
}
