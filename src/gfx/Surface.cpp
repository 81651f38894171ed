#include "gfx/Surface.h"

#include <cstring>

#include "core/FatalError.h"
#include "gfx/Dib.h"
#include "gfx/Display.h"
#include "gfx/Rect.h"
#include "platform/File.h"
#include "platform/Video.h"

namespace {
constexpr int32_t kMaxSide = 16384;

// The pixel copy reads W bytes from each of H rows S bytes apart: only an
// 8-bit bottom-up image of plain rows whose pixel data holds every one of
// those rows can be copied without reading past the buffer. The loader
// accepts compression 0 and 3 only; at 8 bits 3 has no masks and its rows
// are plain too.
bool CanCopy(const CDib& dib) {
    const int32_t width = dib.GetWidth();
    const int32_t height = dib.GetHeight();
    const uint8_t* info = dib.GetBitmapInfo();
    if (!info || !dib.GetBits() || dib.GetBitCount() != 8 || CDib::GetMaskSize(info) != 0) return false;
    const uint32_t compression = uint32_t(info[16]) | uint32_t(info[17]) << 8 | uint32_t(info[18]) << 16 |
                                 uint32_t(info[19]) << 24;
    if (compression != 0 && compression != 3) return false;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    const int64_t stride = dib.GetBytesPerLine();
    return (static_cast<int64_t>(height) - 1) * stride + width <= static_cast<int64_t>(dib.GetBitsSize());
}
}  // namespace

CSurface::CSurface() : m_pDisplay(nullptr), m_pSurface(nullptr), m_pDib(nullptr), m_rcImage{0, 0, 0, 0} {}

CSurface::~CSurface() { Release(); }

void CSurface::Load(CDisplay* display, const char* path) {
    if (!display || !display->GetDirectDraw()) FatalError("DirectDraw has not been initialized!");
    // A second load replaces the first image instead of leaking it.
    Release();
    m_rcImage = {0, 0, 0, 0};
    m_pDisplay = display;
    {
        // The file's own messages for what is not a file or cannot be read;
        // what it holds is the bitmap reader's to judge.
        PFile probe;
        OpenDataFile(probe, path, false, -1);
    }

    delete m_pDib;
    m_pDib = new CDib;
    m_pDib->Load(path);  // a refused file leaves it empty, refused below
    if (!CanCopy(*m_pDib)) {
        Release();
        FatalError("Unable to create DirectDraw surface!");
    }
    const int32_t width = m_pDib->GetWidth();
    const int32_t height = m_pDib->GetHeight();
    m_pSurface = Surf_Create(width, height);
    if (!m_pSurface) {
        Release();
        FatalError("Unable to create DirectDraw surface!");
    }

    uint8_t* pixels = nullptr;
    int pitch = 0;
    if (!Surf_Lock(m_pSurface, &pixels, &pitch)) {
        Release();
        FatalError("Unable to lock DirectDraw surface!");
    }
    // Bottom-up rows: surface row r is file row H - 1 - r.
    const int32_t stride = m_pDib->GetBytesPerLine();
    const uint8_t* bits = m_pDib->GetBits();
    for (int32_t r = 0; r < height; ++r)
        std::memcpy(pixels + static_cast<size_t>(r) * pitch,
                    bits + static_cast<size_t>(height - 1 - r) * static_cast<size_t>(stride), static_cast<size_t>(width));
    if (!Surf_Unlock(m_pSurface)) {
        Release();
        FatalError("Unable to unlock DirectDraw surface!");
    }
    m_rcImage = {0, 0, width, height};
    delete m_pDib;
    m_pDib = nullptr;
    if (!Surf_SetColorKey(m_pSurface, 0)) {
        Release();
        FatalError("Unable to set DirectDraw color key!");
    }
}

void CSurface::Draw(int x, int y, const RECT& src, const RECT& clip) const {
    if (m_pDisplay) DrawTo(m_pDisplay->GetBackBuffer(), x, y, src, clip);
}

void CSurface::DrawTo(PSurface* target, int x, int y, const RECT& src, const RECT& clip) const {
    // Checked before clipping: a frame reaching past its image must not be
    // drawn just because the clip happens to cut off the part outside.
    if (!target || !m_pSurface || !m_pDisplay || !HoldsRect(src)) return;
    RECT from = src;
    RECT dst = {x, y, static_cast<int32_t>(static_cast<int64_t>(x) + src.right - src.left),
                static_cast<int32_t>(static_cast<int64_t>(y) + src.bottom - src.top)};
    // Wholly inside the clip (nearly every draw), clipping would change nothing.
    const bool inside = dst.left >= clip.left && dst.top >= clip.top && dst.right <= clip.right &&
                        dst.bottom <= clip.bottom && dst.left <= dst.right && dst.top <= dst.bottom;
    if (!inside && !ClipRects(from, dst, clip)) return;
    // The blit refuses (draws nothing) a source outside the image or a
    // destination outside the back buffer; it never clips by itself.
    Surf_BltFast(target, dst.left, dst.top, m_pSurface, from, true);
}

bool CSurface::HoldsRect(const RECT& r) const {
    return r.left >= m_rcImage.left && r.top >= m_rcImage.top && r.right <= m_rcImage.right &&
           r.bottom <= m_rcImage.bottom && r.left <= r.right && r.top <= r.bottom;
}

void CSurface::Release() {
    delete m_pDib;
    m_pDib = nullptr;
    if (m_pSurface) Surf_Destroy(m_pSurface);
    m_pSurface = nullptr;
}
