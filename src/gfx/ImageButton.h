#pragma once
// A two-frame button (normal, highlighted) at a fixed screen position.
#include "gfx/FrameSheet.h"

class CImageButton : public CFrameSheet {
public:
    CImageButton();
    virtual ~CImageButton();

    void Load(CDisplay* display, const char* bmpPath, const char* datPath, int x, int y);
    void Draw(int px, int py) const;
    int IsOver(int px, int py) const;
    RECT GetButtonRect() const { return m_rcButton; }
    // Leaves the image alone; it goes when the button is destroyed.
    void Release();

private:
    RECT m_rcButton;
};
