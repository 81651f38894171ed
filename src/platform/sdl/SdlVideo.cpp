// The display device on SDL2: the game draws into an 8-bit back buffer; each
// present turns it through the palette into one 32-bit streaming texture,
// which the renderer scales to the window (nearest-neighbour, letterboxed).
#include <cstdio>
#include <cstring>

#include "platform/Palette32.h"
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
    Pal32_BuildTable(v->palette, v->lut);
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
    Sdl_SetFullscreen(sdl.startFullscreen);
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
    Pal32_Convert(back->pixels, back->pitch, video->lut, texPixels, texPitch, VIDEO_WIDTH, VIDEO_HEIGHT);
    SDL_UnlockTexture(video->texture);

    SDL_RenderClear(video->renderer);
    SDL_RenderCopy(video->renderer, video->texture, nullptr, nullptr);
    SDL_RenderPresent(video->renderer);
    return true;
}
