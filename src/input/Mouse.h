#pragma once
// The mouse: relative motion moves a software pointer kept inside a bounds
// rectangle; the first two buttons have hold counters.
#include <cstdint>

#include "platform/Types.h"

class CInput;
class CSurface;
struct PMouse;

class CMouse {
public:
    CMouse();
    virtual ~CMouse();
    CMouse(const CMouse&) = delete;
    CMouse& operator=(const CMouse&) = delete;

    void Init(CInput* input, CSurface* pointer, const RECT& bounds);  // fatal on failure
    void Update();
    void Draw() const;
    POINT GetPosition() const { return POINT{m_nX, m_nY}; }
    int IsButtonPressed(int button, int repeat) const;
    void Release();

private:
    CInput* m_pInput;
    CSurface* m_pPointer;
    PMouse* m_pDevice;
    int32_t m_nX;
    int32_t m_nY;
    int32_t m_nButtonHeld[2];
    RECT m_rcBounds;
};
