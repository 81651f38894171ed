// Software 8-bit surfaces and their blits, shared by both backends.
#include <cstdlib>
#include <cstring>

#include "platform/Video.h"

namespace {
constexpr int kMaxSide = 16384;

bool RectInside(const RECT& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.left <= r.right &&
           r.top <= r.bottom;
}
}  // namespace

PSurface* Surf_Create(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    PSurface* s = new PSurface;
    s->width = width;
    s->height = height;
    s->pitch = (width + 3) & ~3;
    s->pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(s->pitch) * height, 1));
    if (!s->pixels) {
        delete s;
        return nullptr;
    }
    return s;
}

void Surf_Destroy(PSurface* surface) {
    if (!surface) return;
    std::free(surface->pixels);
    delete surface;
}

bool Surf_Lock(PSurface* surface, uint8_t** pixels, int* pitch) {
    if (!surface || !pixels || !pitch) return false;
    ++surface->locks;
    *pixels = surface->pixels;
    *pitch = surface->pitch;
    return true;
}

bool Surf_Unlock(PSurface* surface) {
    if (!surface || surface->locks <= 0) return false;
    --surface->locks;
    return true;
}

bool Surf_SetColorKey(PSurface* surface, uint8_t key) {
    if (!surface) return false;
    surface->hasKey = true;
    surface->key = key;
    return true;
}

bool Surf_Fill(PSurface* dst, const RECT* rect, uint8_t color) {
    if (!dst) return false;
    RECT r = rect ? *rect : RECT{0, 0, dst->width, dst->height};
    if (!RectInside(r, dst->width, dst->height)) return false;
    const int w = r.right - r.left;
    if (w == 0) return true;
    uint8_t* row = dst->pixels + static_cast<size_t>(r.top) * dst->pitch + r.left;
    for (int y = r.top; y < r.bottom; ++y, row += dst->pitch) std::memset(row, color, static_cast<size_t>(w));
    return true;
}

bool Surf_BltFast(PSurface* dst, int x, int y, const PSurface* src, const RECT& srcRect, bool keyed) {
    if (!dst || !src) return false;
    if (!RectInside(srcRect, src->width, src->height)) return false;
    const int w = srcRect.right - srcRect.left;
    const int h = srcRect.bottom - srcRect.top;
    if (w == 0 || h == 0) return true;
    if (x < 0 || y < 0 || x > dst->width - w || y > dst->height - h) return false;

    const uint8_t* s = src->pixels + static_cast<size_t>(srcRect.top) * src->pitch + srcRect.left;
    uint8_t* d = dst->pixels + static_cast<size_t>(y) * dst->pitch + x;
    if (!keyed || !src->hasKey) {
        for (int row = 0; row < h; ++row, s += src->pitch, d += dst->pitch) std::memcpy(d, s, static_cast<size_t>(w));
        return true;
    }
    const uint8_t key = src->key;
    for (int row = 0; row < h; ++row, s += src->pitch, d += dst->pitch) {
        for (int col = 0; col < w; ++col) {
            const uint8_t p = s[col];
            if (p != key) d[col] = p;
        }
    }
    return true;
}
