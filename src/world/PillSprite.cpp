#include "world/PillSprite.h"

#include <cstdint>

#include "game/FrameTimer.h"

CPillSprite::CPillSprite() = default;

CPillSprite::~CPillSprite() = default;

void CPillSprite::DrawCell(int x, int y, const RECT& clip, int& frame, int& nextFrame) const {
    const ANIMATION& anim = m_anims[0];
    const int frames = anim.nFrames < MAX_ANIM_FRAMES ? anim.nFrames : MAX_ANIM_FRAMES;
    if (frames <= 0 || m_pTimer == nullptr) return;  // nothing loaded
    if (frame < 0 || frame >= frames) frame = 0;

    CSurface::Draw(x, y, anim.rcFrames[frame], clip);

    const int now = m_pTimer->GetFrameCount();
    if (now >= nextFrame) {
        ++frame;
        if (frame >= frames) frame = anim.bLoop ? 0 : frames - 1;
        // A huge delay from the file saturates instead of overflowing.
        const int64_t end = static_cast<int64_t>(now) + anim.nDelays[frame];
        nextFrame = end > INT32_MAX ? INT32_MAX : static_cast<int>(end);
    }
}

bool CPillSprite::FramesFit(int w, int h) const {
    const ANIMATION& anim = m_anims[0];
    for (int k = 0; k < anim.nFrames && k < MAX_ANIM_FRAMES; ++k) {
        const RECT& r = anim.rcFrames[k];
        if (r.right - r.left > w || r.bottom - r.top > h) return false;
    }
    return true;
}
