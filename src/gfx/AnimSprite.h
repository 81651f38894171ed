#pragma once
// An image cut into up to 10 timed animations of up to 100 frames, advanced on
// the frame clock when drawn; also the base of the moving actors (step size,
// interval and the five step vectors).
#include <cstdint>

#include "gfx/Direction.h"
#include "gfx/Surface.h"

class CFrameTimer;

constexpr int MAX_ANIMS = 10;
constexpr int MAX_ANIM_FRAMES = 100;

struct ANIMATION {
    int bLoop;
    int nFrames;
    RECT rcFrames[MAX_ANIM_FRAMES];
    int nDelays[MAX_ANIM_FRAMES];
};

class CAnimSprite : public CSurface {
public:
    CAnimSprite();
    virtual ~CAnimSprite();

    void Load(CFrameTimer* timer, CDisplay* display, const char* bmpPath, const char* datPath);
    void Draw(int x, int y, const RECT& clip);
    // Draw onto any surface (null: the animation steps, nothing is drawn).
    void DrawOn(PSurface* dst, int x, int y, const RECT& clip);
    void DrawAnimation(int x, int y, const RECT& clip, int anim, int& frame);
    // frame < 0 keeps the current frame index.
    void SetAnimation(int anim, int frame);
    int GetAnimation() const { return m_nAnim; }
    int GetFrame() const { return m_nFrame; }
    void SetFrame(int frame) { m_nFrame = frame; }
    int GetFrameCount(int anim) const;
    // {0, 0, widest, tallest} over every frame of every animation.
    RECT GetFrameBounds() const;
    int GetAnimationCount() const { return m_nAnims; }
    void Restart();
    // True once the current animation has shown its last frame for that
    // frame's whole delay (counted from the draw that reached it); a looping
    // animation is finished again only when it is back on its last frame.
    bool IsFinished() const;
    CFrameTimer* GetTimer() const { return m_pTimer; }
    void UpdateSteps();
    void Release();

protected:
    void DrawAnimationOn(PSurface* dst, int x, int y, const RECT& clip, int anim, int& frame);
    // The frame clock's count; 0 before Load.
    int Now() const;
    // An actor's speed: step pixels every interval frames.
    void SetSpeed(int step, int interval) {
        m_nStep = step;
        m_nStepInterval = interval;
        UpdateSteps();
    }
    // Where one step in dir leads from p.
    POINT StepFrom(POINT p, int dir) const { return {p.x + m_ptStepVec[dir].x, p.y + m_ptStepVec[dir].y}; }
    // The frame step of every animated draw: when frame's time is up, the
    // next frame (wrapping, or holding the last one without a loop) and its
    // end time.
    void StepFrame(const ANIMATION& anim, int& frame, int32_t& nextFrame) const;

    int m_nStep;
    int m_nStepInterval;
    int m_nNextStep;
    POINT m_ptStepVec[5];
    CFrameTimer* m_pTimer;
    int m_nAnims;
    int m_nAnim;
    int m_nFrame;
    int32_t m_nNextFrame;
    int32_t m_bLastFrameReached;  // a draw left the current animation on its last frame
    int32_t m_nLastFrameEnd;      // when that frame's time ran out
    ANIMATION m_anims[MAX_ANIMS];
};
