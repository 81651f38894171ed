#pragma once
// One image copied from a BMP file into an off-screen 8-bit surface, drawn
// onto the display's back buffer with colour key 0 and exact clipping.
#include "platform/Types.h"

class CDisplay;
class CDib;
struct PSurface;

class CSurface {
public:
    CSurface();
    virtual ~CSurface();
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    // Fatal on any failure (missing file, refused image, ...).
    void Load(CDisplay* display, const char* path);
    // Copies src to (x, y) on the back buffer, clipped to clip. A source
    // that does not lie wholly in the image draws nothing.
    void Draw(int x, int y, const RECT& src, const RECT& clip) const;
    // The same onto any surface (null: nothing is drawn).
    void DrawTo(PSurface* dst, int x, int y, const RECT& src, const RECT& clip) const;
    // Whether r is a rectangle (not inverted) lying wholly in the image.
    bool HoldsRect(const RECT& r) const;
    void Release();
    RECT GetRect() const { return m_rcImage; }

    PSurface* GetSurface() const { return m_pSurface; }

protected:
    CDisplay* m_pDisplay;
    PSurface* m_pSurface;
    CDib* m_pDib;
    RECT m_rcImage;
};
