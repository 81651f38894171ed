/*
 * Finds the opaque part of each pill frame once at load, then draws just that box with the colour
 * key. Frame and end time are passed in by the caller, so one loaded image serves many cells and
 * drawing changes nothing in the sprite. DrawCell settles the frame, draws it and steps it in one
 * call, while a caller that keeps its pills drawn uses those parts separately.
 */
#include "world/PillSprite.h"

#include <cstddef>
#include <cstdint>

#include "gfx/Display.h"
#include "gfx/Rect.h"
#include "platform/Video.h"

CPillSprite::CPillSprite() : m_rcOpaque{} {}

CPillSprite::~CPillSprite() = default;

void CPillSprite::Load(CFrameTimer* timer, CDisplay* display, const char* bmpPath, const char* datPath) {
    CAnimSprite::Load(timer, display, bmpPath, datPath);
    // Reads the frame rectangles and pixels that the base load fills in, so it has to come second.
    FindOpaqueBoxes();
}

void CPillSprite::FindOpaqueBoxes() {
    const ANIMATION& anim = m_anims[0];
    const PSurface* s = m_pSurface;
    // Runs over the whole array rather than nFrames, so a second Load leaves no box from the
    // previous image.
    for (int k = 0; k < MAX_ANIM_FRAMES; ++k) {
        const RECT& r = anim.rcFrames[k];
        RECT& box = m_rcOpaque[k];
        box = r;
        const bool inside = s && r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom &&
                            r.right <= s->width && r.bottom <= s->height;
        // A frame outside its image draws nothing (the surface's drawing
        // refuses it whole): an empty box.
        if (!inside) box = RECT{0, 0, 0, 0};
        // Without a colour key every pixel is drawn, so the box stays the full frame.
        if (k >= anim.nFrames || !inside || !s->hasKey) continue;
        // Starts inside out so that the first opaque pixel sets all four sides. In a frame
        // spanning x 0 to 20 with opaque columns 8 to 11, left ends at 8 and right at 12, one past
        // the last.
        RECT found = {r.right, r.bottom, r.left, r.top};
        for (int y = r.top; y < r.bottom; ++y) {
            const uint8_t* row = s->pixels + static_cast<size_t>(y) * s->pitch;
            for (int x = r.left; x < r.right; ++x) {
                if (row[x] == s->key) continue;
                if (x < found.left) found.left = x;
                if (x >= found.right) found.right = x + 1;
                if (y < found.top) found.top = y;
                // Rows are scanned downwards, so the last opaque row wins without a comparison.
                found.bottom = y + 1;
            }
        }
        // No opaque pixel at all: nothing to draw.
        box = found.left < found.right ? found : RECT{r.left, r.top, r.left, r.top};
    }
}

void CPillSprite::DrawFrameOn(PSurface* dst, int x, int y, const RECT& clip, int frame) const {
    if (!dst || frame < 0 || frame >= MAX_ANIM_FRAMES) return;
    const RECT& frameRect = m_anims[0].rcFrames[frame];
    const RECT& box = m_rcOpaque[frame];
    if (box.left >= box.right || box.top >= box.bottom) return;
    // Keeps the box's offset within its frame: with x 50, frame left 20 and box left 28, drawing
    // starts at 58. The sum is 64-bit so it cannot overflow.
    const int64_t dx = int64_t(x) + box.left - frameRect.left, dy = int64_t(y) + box.top - frameRect.top;
    // A box wholly inside the clip (every pill of the maze) needs no
    // clipping: the box lies inside the image, checked at load.
    if (dx >= clip.left && dy >= clip.top && dx + (box.right - box.left) <= clip.right &&
        dy + (box.bottom - box.top) <= clip.bottom) {
        Surf_BltFast(dst, int(dx), int(dy), m_pSurface, box, true);
        return;
    }
    // As CSurface::Draw clips, onto dst.
    const int left = int(dx), top = int(dy);
    RECT from = box;
    RECT to = {left, top, static_cast<int32_t>(static_cast<int64_t>(left) + box.right - box.left),
               static_cast<int32_t>(static_cast<int64_t>(top) + box.bottom - box.top)};
    if (ClipRects(from, to, clip)) Surf_BltFast(dst, to.left, to.top, m_pSurface, from, true);
}

// Uses the same offset as DrawFrameOn; change both together, or the reported rectangle no longer
// matches the pixels drawn.
RECT CPillSprite::DrawnRect(int x, int y, int frame) const {
    if (frame < 0 || frame >= MAX_ANIM_FRAMES) return RECT{0, 0, 0, 0};
    const RECT& frameRect = m_anims[0].rcFrames[frame];
    const RECT& box = m_rcOpaque[frame];
    if (box.left >= box.right || box.top >= box.bottom) return RECT{0, 0, 0, 0};
    const int64_t dx = int64_t(x) + box.left - frameRect.left, dy = int64_t(y) + box.top - frameRect.top;
    return RECT{int(dx), int(dy), static_cast<int32_t>(static_cast<int64_t>(int(dx)) + box.right - box.left),
                static_cast<int32_t>(static_cast<int64_t>(int(dy)) + box.bottom - box.top)};
}

// CellFrame also writes a corrected frame back through the reference, so the draw below can use it
// directly. Stepping comes last, so a new frame first shows on the next pass.
void CPillSprite::DrawCell(int x, int y, const RECT& clip, int& frame, int32_t& nextFrame) const {
    if (CellFrame(frame) < 0) return;
    DrawFrameOn(m_pDisplay ? m_pDisplay->GetBackBuffer() : nullptr, x, y, clip, frame);
    StepCell(frame, nextFrame);
}

// Measures whole frames, not opaque boxes, so clear margins count too.
bool CPillSprite::FramesFit(int w, int h) const {
    const ANIMATION& anim = m_anims[0];
    for (int k = 0; k < anim.nFrames && k < MAX_ANIM_FRAMES; ++k) {
        const RECT& r = anim.rcFrames[k];
        if (r.right - r.left > w || r.bottom - r.top > h) return false;
    }
    return true;
}
