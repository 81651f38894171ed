#pragma once
// An image cut into up to 100 frames by a .dat descriptor.
#include "gfx/Surface.h"

constexpr int MAX_FRAMES = 100;

class CFrameSheet : public CSurface {
public:
    CFrameSheet();
    virtual ~CFrameSheet();

    void Load(CDisplay* display, const char* bmpPath, const char* datPath);
    // No range check beyond the array: callers pass indices below the count.
    void DrawFrame(int index, int x, int y, const RECT& clip) const;
    RECT GetFrameRect(int index) const;
    int GetFrameCount() const { return m_nFrames; }
    void Release();

protected:
    RECT m_rcFrames[MAX_FRAMES];
    int m_nFrames;
};
