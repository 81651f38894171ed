#include "gfx/ImageButton.h"

#include <algorithm>
#include <cstdint>

#include "gfx/Display.h"
#include "gfx/Rect.h"

CImageButton::CImageButton() : m_rcButton{0, 0, 0, 0} {}

CImageButton::~CImageButton() {}

void CImageButton::Load(CDisplay* display, const char* bmpPath, const char* datPath, int x, int y) {
    CFrameSheet::Load(display, bmpPath, datPath);
    // The hover area is frame 0's size, whatever frame 1 holds.
    // Frame 0's size as written, whether or not the frame lies in the image.
    const RECT normal = GetFrameRect(0);
    auto edge = [](int start, int32_t from, int32_t to) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t(start) + (int64_t(to) - from), INT32_MIN, INT32_MAX));
    };
    m_rcButton = {x, y, edge(x, normal.left, normal.right), edge(y, normal.top, normal.bottom)};
}

void CImageButton::Draw(int px, int py) const {
    DrawFrame(IsOver(px, py) ? 1 : 0, m_rcButton.left, m_rcButton.top, SCREEN_RECT);
}

int CImageButton::IsOver(int px, int py) const { return PointInRect(px, py, m_rcButton); }

void CImageButton::Release() {}
