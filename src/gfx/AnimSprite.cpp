/*
 * Plays timed animations cut from one sheet image, using a text descriptor of frame rectangles and
 * delays. Drawing drives the playback: a draw blits the current frame first and then lets
 * StepFrame advance the index once the timer's count reaches m_nNextFrame. That end time is shared
 * by DrawOn and by DrawAnimation, where the caller holds the frame index. Load supplies the timer;
 * without one, draws repeat the same frame.
 */
#include "gfx/AnimSprite.h"

#include "core/FatalError.h"
#include "core/FrameTimer.h"
#include "gfx/DatFile.h"
#include "gfx/Display.h"
#include "gfx/Rect.h"
#include "platform/File.h"

namespace {
// The frame number at which a frame shown from `now` for `delay` frames ends;
// a huge delay from a file saturates instead of overflowing.
int32_t FrameEnd(int32_t now, int32_t delay) {
    // The sum is made in 64 bits: 2147483000 + 1000 is capped at 2147483647 rather than wrapping
    // to a negative time already past.
    const int64_t end = static_cast<int64_t>(now) + delay;
    return end > INT32_MAX ? INT32_MAX : end < INT32_MIN ? INT32_MIN : static_cast<int32_t>(end);
}

bool ValidAnim(int anim) { return anim >= 0 && anim < MAX_ANIMS; }
bool ValidFrame(int frame) { return frame >= 0 && frame < MAX_ANIM_FRAMES; }

// Reads one line; a missing one reads as empty.
const char* NextLine(PFile& file, char* line) {
    // An emptied line parses as 0, so a descriptor cut short gives empty frames instead of
    // repeating the previous line's numbers.
    if (!file.ReadLine(line, DAT_LINE_SIZE)) line[0] = '\0';
    return line;
}
}  // namespace

CAnimSprite::CAnimSprite()
    : m_nStep(0),
      m_nStepInterval(0),
      m_nNextStep(0),
      m_ptStepVec{},
      m_pTimer(nullptr),
      m_nAnims(0),
      m_nAnim(0),
      m_nFrame(0),
      m_nNextFrame(0),
      m_bLastFrameReached(0),
      m_nLastFrameEnd(0),
      m_anims{} {
    UpdateSteps();
}

CAnimSprite::~CAnimSprite() { Release(); }

// The descriptor holds the animation count, then per animation two skipped lines, the loop flag,
// the frame count, another skipped line and one tab-separated line per frame. Counts above the
// array sizes are fatal; negative ones become 0. The playing animation and frame index are left as
// they were.
void CAnimSprite::Load(CFrameTimer* timer, CDisplay* display, const char* bmpPath, const char* datPath) {
    m_pTimer = timer;
    CSurface::Load(display, bmpPath);
    PFile file;
    OpenDataFile(file, datPath, true, TEXT_FILE_MAX);

    char line[DAT_LINE_SIZE];
    const int32_t anims = DatToInt(DatValue(NextLine(file, line)));
    if (anims > MAX_ANIMS) FatalPath(datPath, ": more than 10 animations!");
    m_nAnims = anims < 0 ? 0 : anims;
    for (int a = 0; a < m_nAnims; ++a) {
        ANIMATION& anim = m_anims[a];
        NextLine(file, line);
        NextLine(file, line);
        anim.bLoop = DatToInt(DatValue(NextLine(file, line)));
        const int32_t frames = DatToInt(DatValue(NextLine(file, line)));
        if (frames > MAX_ANIM_FRAMES) FatalPath(datPath, ": more than 100 frames in an animation!");
        anim.nFrames = frames < 0 ? 0 : frames;
        NextLine(file, line);
        for (int k = 0; k < anim.nFrames; ++k) {
            int32_t f[5];
            DatFields(NextLine(file, line), '\t', f, 5);
            anim.rcFrames[k] = FrameRect(f[0], f[1], f[2], f[3]);
            anim.nDelays[k] = f[4];
        }
    }
}

void CAnimSprite::Draw(int x, int y, const RECT& clip) {
    DrawOn(m_pDisplay ? m_pDisplay->GetBackBuffer() : nullptr, x, y, clip);
}

void CAnimSprite::DrawOn(PSurface* dst, int x, int y, const RECT& clip) {
    int frame = m_nFrame;
    DrawAnimationOn(dst, x, y, clip, m_nAnim, frame);
    m_nFrame = frame;
    // The frame tested is the one after the step, so with 3 frames the draw that moves 1 to 2 sets
    // the flag. The flag latches the end time: a held last frame keeps pushing m_nNextFrame on,
    // and IsFinished would otherwise never come true.
    if (!m_bLastFrameReached && ValidAnim(m_nAnim) && frame >= m_anims[m_nAnim].nFrames - 1) {
        m_bLastFrameReached = 1;
        m_nLastFrameEnd = m_nNextFrame;
    }
}

bool CAnimSprite::IsFinished() const {
    if (!m_bLastFrameReached || !m_pTimer || !ValidAnim(m_nAnim)) return false;
    // Strictly later: a last frame reached at count 100 with delay 5 ends at 105 and counts as
    // finished from 106.
    return m_nFrame >= m_anims[m_nAnim].nFrames - 1 && m_pTimer->GetFrameCount() > m_nLastFrameEnd;
}

// Moves at most one frame per call and times the next from now, so late draws slow the animation
// rather than skip frames.
void CAnimSprite::StepFrame(const ANIMATION& anim, int& frame, int32_t& nextFrame) const {
    const int32_t now = m_pTimer->GetFrameCount();
    if (now < nextFrame) return;
    ++frame;
    // An animation without frames stays at 0, as nFrames - 1 would index the delays at -1.
    if (frame >= anim.nFrames) frame = anim.bLoop || anim.nFrames <= 0 ? 0 : anim.nFrames - 1;
    nextFrame = FrameEnd(now, anim.nDelays[frame]);
}

void CAnimSprite::DrawAnimation(int x, int y, const RECT& clip, int anim, int& frame) {
    DrawAnimationOn(m_pDisplay ? m_pDisplay->GetBackBuffer() : nullptr, x, y, clip, anim, frame);
}

void CAnimSprite::DrawAnimationOn(PSurface* dst, int x, int y, const RECT& clip, int anim, int& frame) {
    // Indices are the callers' to keep in range; out of the arrays nothing
    // is drawn and nothing moves.
    if (!ValidAnim(anim) || !ValidFrame(frame)) return;
    const ANIMATION& a = m_anims[anim];
    CSurface::DrawTo(dst, x, y, a.rcFrames[frame], clip);
    if (m_pTimer) StepFrame(a, frame, m_nNextFrame);
}

// The running end time is kept, so the new frame is first held for what remains of the old one;
// Restart, called afterwards, times it afresh.
void CAnimSprite::SetAnimation(int anim, int frame) {
    m_nAnim = anim;
    if (frame >= 0) m_nFrame = frame;
    m_bLastFrameReached = 0;
}

int CAnimSprite::GetFrameCount(int anim) const { return ValidAnim(anim) ? m_anims[anim].nFrames : 0; }

RECT CAnimSprite::GetFrameBounds() const {
    RECT bounds = {0, 0, 0, 0};
    for (int a = 0; a < m_nAnims && a < MAX_ANIMS; ++a) {
        for (int f = 0; f < m_anims[a].nFrames && f < MAX_ANIM_FRAMES; ++f) {
            const RECT& r = m_anims[a].rcFrames[f];
            if (r.right - r.left > bounds.right) bounds.right = r.right - r.left;
            if (r.bottom - r.top > bounds.bottom) bounds.bottom = r.bottom - r.top;
        }
    }
    return bounds;
}

void CAnimSprite::Restart() {
    m_nFrame = 0;
    m_bLastFrameReached = 0;
    const int32_t now = m_pTimer ? m_pTimer->GetFrameCount() : 0;
    m_nNextFrame = FrameEnd(now, ValidAnim(m_nAnim) ? m_anims[m_nAnim].nDelays[0] : 0);
}

int CAnimSprite::Now() const { return m_pTimer ? m_pTimer->GetFrameCount() : 0; }

// Has to run after each change of m_nStep, as SetSpeed does, or StepFrom keeps using the old
// distance.
void CAnimSprite::UpdateSteps() {
    m_ptStepVec[DIR_NONE] = {0, 0};
    m_ptStepVec[DIR_LEFT] = {-m_nStep, 0};
    m_ptStepVec[DIR_UP] = {0, -m_nStep};
    m_ptStepVec[DIR_DOWN] = {0, m_nStep};
    m_ptStepVec[DIR_RIGHT] = {m_nStep, 0};
}

void CAnimSprite::Release() {
    m_pTimer = nullptr;
    CSurface::Release();
}
