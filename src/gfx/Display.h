#pragma once
// The game's screen: the 640 x 480 x 8 video device with its back buffer and
// the palette from the palette file.
#include <cstdint>

#include "platform/Platform.h"
#include "platform/Types.h"
#include "platform/Video.h"

// The whole screen: every draw of the game is clipped to it.
constexpr RECT SCREEN_RECT = {0, 0, VIDEO_WIDTH, VIDEO_HEIGHT};

struct PVideo;
struct PSurface;

struct PALETTEENTRY {
    uint8_t peRed;
    uint8_t peGreen;
    uint8_t peBlue;
    uint8_t peFlags;
};

class CDisplay {
public:
    CDisplay();
    virtual ~CDisplay();
    CDisplay(const CDisplay&) = delete;
    CDisplay& operator=(const CDisplay&) = delete;

    void Init();                          // fatal on failure
    void LoadPalette(const char* path);   // fatal on failure
    int Flip();                           // 0 on success
    int Clear(uint8_t colour);            // 0 on success
    void FillRect(const RECT& rect, uint8_t colour, const RECT& clip);
    int PutPixel(int x, int y, uint8_t colour, const RECT& clip);
    void Release();

    PVideo* GetDirectDraw() const { return m_pDD; }
    PSurface* GetBackBuffer() const { return m_pBack; }
    const PALETTEENTRY* GetPalette() const { return m_palette; }
    const RECT& GetScreenRect() const { return SCREEN_RECT; }

private:
    PALETTEENTRY m_palette[256];
    PVideo* m_pDD;
    PSurface* m_pPrimary;  // the video device shows it; kept for symmetry with the back buffer
    PSurface* m_pBack;
    int32_t m_bPalette;    // a palette is attached
};
