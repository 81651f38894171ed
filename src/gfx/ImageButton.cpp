#include "gfx/ImageButton.h"

#include "gfx/Rect.h"
#include "platform/Video.h"

namespace {
constexpr RECT kScreen = {0, 0, VIDEO_WIDTH, VIDEO_HEIGHT};
}

CImageButton::CImageButton() : m_rcButton{0, 0, 0, 0} {}

CImageButton::~CImageButton() {}

void CImageButton::Load(CDisplay* display, const char* bmpPath, const char* datPath, int x, int y) {
    CFrameSheet::Load(display, bmpPath, datPath);
    // The hover area is frame 0's size, whatever frame 1 holds.
    const RECT normal = GetFrameRect(0);
    m_rcButton = {x, y, x + (normal.right - normal.left), y + (normal.bottom - normal.top)};
}

void CImageButton::Draw(int px, int py) const {
    DrawFrame(IsOver(px, py) ? 1 : 0, m_rcButton.left, m_rcButton.top, kScreen);
}

int CImageButton::IsOver(int px, int py) const { return PointInRect(px, py, m_rcButton); }

void CImageButton::Release() {}
