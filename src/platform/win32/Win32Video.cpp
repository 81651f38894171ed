// The display device on GDI: the game draws into an 8-bit back buffer; a
// present copies it (only when the frame or the palette changed) into the
// shown frame, an 8-bit DIB with the palette as its colour table, and
// StretchDIBits draws that where PlanPicture puts it, with black bars
// around. A whole multiple is drawn pixel for pixel; the smooth full-screen
// plan is scaled by GDI's halftone stretch. A demo's mark goes on the bars.
#include <cstring>

#include "platform/DemoMark.h"
#include "platform/MemoryDisplay.h"
#include "platform/PicturePlan.h"
#include "platform/Video.h"
#include "platform/win32/Win32Backend.h"

struct PVideo : PMemoryDisplay {
    uint8_t shown[VIDEO_WIDTH * VIDEO_HEIGHT] = {};
    bool shownValid = false;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } dib = {};
    bool paletteChanged = true;
    int outW = 0, outH = 0;  // the client size the bars were painted for
    bool fullscreen = false;
};

namespace {
PVideo* g_video = nullptr;

// The demo's mark on the bars, painted with them (the picture never covers it).
void DrawDemoMark(HDC dc, const PicturePlan& plan, int outH) {
    DemoMarkDot dots[DEMO_MARK_DOTS];
    const int n = DemoMark_Dots(outH, plan.x, plan.y, plan.w, plan.h, dots);
    if (n == 0) return;
    HBRUSH grey = CreateSolidBrush(RGB(DEMO_MARK_GREY, DEMO_MARK_GREY, DEMO_MARK_GREY));
    if (!grey) return;
    for (int i = 0; i < n; ++i) {
        const WINRECT r = {dots[i].x, dots[i].y, dots[i].x + dots[i].size, dots[i].y + dots[i].size};
        FillRect(dc, &r, grey);
    }
    DeleteObject(grey);
}

void Draw(PVideo* v, bool everything) {
    Win32Backend& w = Win32_State();
    if (!w.window || !v->shownValid) return;
    WINRECT client;
    GetClientRect(w.window, &client);
    const int outW = client.right, outH = client.bottom;
    if (outW <= 0 || outH <= 0) return;  // minimised
    const PicturePlan plan = PlanPicture(outW, outH, w.fullscreen);
    w.pictureX = plan.x;
    w.pictureY = plan.y;
    w.pictureW = plan.w;
    w.pictureH = plan.h;
    HDC dc = GetDC(w.window);
    if (!dc) return;
    if (everything || outW != v->outW || outH != v->outH || w.fullscreen != v->fullscreen) {
        // The bars, once per size.
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        const WINRECT bars[4] = {{0, 0, outW, plan.y},
                                 {0, plan.y + plan.h, outW, outH},
                                 {0, plan.y, plan.x, plan.y + plan.h},
                                 {plan.x + plan.w, plan.y, outW, plan.y + plan.h}};
        for (const WINRECT& r : bars)
            if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, black);
        if (w.demoMark) DrawDemoMark(dc, plan, outH);
        v->outW = outW;
        v->outH = outH;
        v->fullscreen = w.fullscreen;
    }
    if (plan.smooth) {
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
    } else {
        SetStretchBltMode(dc, COLORONCOLOR);
    }
    StretchDIBits(dc, plan.x, plan.y, plan.w, plan.h, 0, 0, VIDEO_WIDTH, VIDEO_HEIGHT, v->shown,
                  reinterpret_cast<const BITMAPINFO*>(&v->dib), DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(w.window, dc);
}

void Repaint() {
    if (g_video) Draw(g_video, true);
}
}  // namespace

PVideo* Video_Open(WindowHandle window) {
    if (!window) return nullptr;
    PVideo* v = MemDisplay_Open<PVideo>();
    if (!v) return nullptr;
    BITMAPINFOHEADER& h = v->dib.header;
    h.biSize = sizeof h;
    h.biWidth = VIDEO_WIDTH;
    h.biHeight = -VIDEO_HEIGHT;  // top-down rows, as the back buffer's
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biCompression = BI_RGB;
    h.biClrUsed = 256;
    g_video = v;
    Win32_SetRepaint(Repaint);
    // The display opens in the mode asked for.
    Win32_State().displayOpen = true;
    Win32_SetFullscreen(Win32_State().startFullscreen);
    return v;
}

void Video_Close(PVideo* video) {
    if (!video) return;
    if (g_video == video) {
        g_video = nullptr;
        Win32_State().displayOpen = false;
        Win32_SetRepaint(nullptr);
    }
    MemDisplay_Close(video);
}

PSurface* Video_GetBackBuffer(PVideo* video) { return video ? video->back : nullptr; }

bool Video_SetPalette(PVideo* video, const uint8_t rgb[256 * 3]) {
    if (!video || !rgb) return false;
    if (std::memcmp(video->palette.rgb, rgb, sizeof video->palette.rgb) != 0) video->paletteChanged = true;
    return Pal32_SetPalette(video->palette, rgb);
}

bool Video_Present(PVideo* video) {
    if (!video) return false;
    Win32_Pump();
    const PSurface* back = video->back;
    bool changed = !video->shownValid || video->paletteChanged;
    for (int y = 0; y < VIDEO_HEIGHT; ++y) {
        const uint8_t* src = back->pixels + static_cast<size_t>(y) * back->pitch;
        uint8_t* dst = video->shown + y * VIDEO_WIDTH;
        if (!changed && std::memcmp(src, dst, VIDEO_WIDTH) == 0) continue;
        changed = true;
        std::memcpy(dst, src, VIDEO_WIDTH);
    }
    if (!changed) return true;  // the window shows this frame already
    if (video->paletteChanged) {
        for (int i = 0; i < 256; ++i) {
            const uint8_t* c = video->palette.rgb + i * 3;
            video->dib.colors[i] = RGBQUAD{c[2], c[1], c[0], 0};
        }
        video->paletteChanged = false;
    }
    video->shownValid = true;
    Draw(video, false);
    return true;
}
