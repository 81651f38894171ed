// The display device on SDL2: the game draws into an 8-bit back buffer; each
// present turns it through the palette into one 32-bit streaming texture,
// which the renderer scales to the window (nearest-neighbour, letterboxed).
#include <cstdio>
#include <cstring>

#include "platform/Video.h"
#include "platform/sdl/SdlBackend.h"

struct PVideo {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    PSurface* back = nullptr;
    uint8_t palette[256 * 3] = {};
    uint32_t lut[256] = {};  // palette index -> ARGB8888
    bool lutDirty = true;
};

namespace {
void Fail(const char* what) { std::fprintf(stderr, "Video: %s: %s\n", what, SDL_GetError()); }

void RebuildLut(PVideo* v) {
    for (int i = 0; i < 256; ++i) {
        const uint8_t* c = v->palette + i * 3;
        v->lut[i] = 0xFF000000u | (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | uint32_t{c[2]};
    }
    v->lutDirty = false;
}
}  // namespace

PVideo* Video_Open(WindowHandle window) {
    SDL_Window* w = static_cast<SDL_Window*>(window);
    if (!w) return nullptr;
    SdlBackend& sdl = Sdl_State();
    if (sdl.renderer) return nullptr;  // one display per window

    PVideo* v = new PVideo;
    v->window = w;
    v->renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!v->renderer) v->renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!v->renderer) {
        Fail("no renderer");
        Video_Close(v);
        return nullptr;
    }
    // Only now: making the renderer may recreate the window, which would
    // lose a full-screen size set before.
    Sdl_SetFullscreen(true);
    if (SDL_RenderSetLogicalSize(v->renderer, VIDEO_WIDTH, VIDEO_HEIGHT) != 0) {
        Fail("no logical size");
        Video_Close(v);
        return nullptr;
    }
    v->texture = SDL_CreateTexture(v->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, VIDEO_WIDTH,
                                   VIDEO_HEIGHT);
    v->back = Surf_Create(VIDEO_WIDTH, VIDEO_HEIGHT);
    if (!v->texture || !v->back) {
        Fail("no frame texture");
        Video_Close(v);
        return nullptr;
    }
    SDL_SetTextureScaleMode(v->texture, SDL_ScaleModeNearest);
    SDL_SetRenderDrawColor(v->renderer, 0, 0, 0, 255);
    // The game draws its own pointer.
    SDL_ShowCursor(SDL_DISABLE);
    sdl.renderer = v->renderer;
    return v;
}

void Video_Close(PVideo* video) {
    if (!video) return;
    SdlBackend& sdl = Sdl_State();
    if (sdl.renderer == video->renderer) sdl.renderer = nullptr;
    if (video->texture) SDL_DestroyTexture(video->texture);
    if (video->renderer) SDL_DestroyRenderer(video->renderer);
    Surf_Destroy(video->back);
    SDL_ShowCursor(SDL_ENABLE);
    delete video;
}

PSurface* Video_GetBackBuffer(PVideo* video) { return video ? video->back : nullptr; }

bool Video_SetPalette(PVideo* video, const uint8_t rgb[256 * 3]) {
    if (!video || !rgb) return false;
    if (std::memcmp(video->palette, rgb, sizeof video->palette) != 0) {
        std::memcpy(video->palette, rgb, sizeof video->palette);
        video->lutDirty = true;
    }
    return true;
}

bool Video_Present(PVideo* video) {
    if (!video || !video->texture) return false;
    if (video->lutDirty) RebuildLut(video);

    void* texPixels = nullptr;
    int texPitch = 0;
    if (SDL_LockTexture(video->texture, nullptr, &texPixels, &texPitch) != 0) return false;
    const PSurface* back = video->back;
    const uint8_t* src = back->pixels;
    uint8_t* dstRow = static_cast<uint8_t*>(texPixels);
    const uint32_t* lut = video->lut;
    for (int y = 0; y < VIDEO_HEIGHT; ++y, src += back->pitch, dstRow += texPitch) {
        uint32_t* dst = reinterpret_cast<uint32_t*>(dstRow);
        for (int x = 0; x < VIDEO_WIDTH; ++x) dst[x] = lut[src[x]];
    }
    SDL_UnlockTexture(video->texture);

    SDL_RenderClear(video->renderer);
    SDL_RenderCopy(video->renderer, video->texture, nullptr, nullptr);
    SDL_RenderPresent(video->renderer);
    return true;
}
