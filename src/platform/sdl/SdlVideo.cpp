// The display device on SDL2: the game draws into an 8-bit back buffer; each
// present turns it through the palette into one 32-bit streaming texture,
// which is scaled to the window as PlanPicture decides (ShowPicture).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Palette32.h"
#include "platform/Video.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlPicture.h"

struct PVideo {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Texture* large = nullptr;  // the whole-multiple picture a smooth plan scales down
    int largeMultiple = 0;
    PSurface* back = nullptr;
    uint8_t palette[256 * 3] = {};
    uint32_t lut[256] = {};  // palette index -> ARGB8888
    bool lutDirty = true;
};

namespace {
// The reason goes to standard error after the game's own message.
void Fail(const char* what) { Sdl_SetFailure((std::string(what) + ": " + SDL_GetError()).c_str()); }

// True when SDL_VIDEODRIVER names this driver (it may hold a list).
bool DriverAskedFor(const char* driver) {
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    std::string list = wanted ? wanted : "";
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (SDL_strcasecmp(list.substr(start, end - start).c_str(), driver) == 0) return true;
        start = end + 1;
    }
    return false;
}

// A driver that shows nothing is only right when it was asked for: without
// a display SDL falls back to one, and the game would play unseen.
bool ShowsNothingUnasked(const char* driver) {
    return (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0) &&
           !DriverAskedFor(driver);
}

// Scales the frame texture to the window: the one place that does.
void ShowPicture(PVideo* v) {
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(v->renderer, &outW, &outH) != 0) return;
    const PicturePlan plan = PlanPicture(outW, outH, Sdl_State().fullscreen);
    const SDL_Rect dst = {plan.x, plan.y, plan.w, plan.h};
    Sdl_State().picture = dst;
    SDL_RenderClear(v->renderer);
    if (plan.smooth && SDL_RenderTargetSupported(v->renderer)) {
        if (v->large && v->largeMultiple != plan.multiple) {
            SDL_DestroyTexture(v->large);
            v->large = nullptr;
        }
        if (!v->large) {
            v->large = SDL_CreateTexture(v->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                         VIDEO_WIDTH * plan.multiple, VIDEO_HEIGHT * plan.multiple);
            v->largeMultiple = plan.multiple;
            if (v->large) SDL_SetTextureScaleMode(v->large, SDL_ScaleModeLinear);
        }
        if (v->large && SDL_SetRenderTarget(v->renderer, v->large) == 0) {
            SDL_RenderCopy(v->renderer, v->texture, nullptr, nullptr);
            SDL_SetRenderTarget(v->renderer, nullptr);
            SDL_RenderCopy(v->renderer, v->large, nullptr, &dst);
            return;
        }
    }
    SDL_RenderCopy(v->renderer, v->texture, nullptr, &dst);
}

void RebuildLut(PVideo* v) {
    Pal32_BuildTable(v->palette, v->lut);
    v->lutDirty = false;
}
}  // namespace

PVideo* Video_Open(WindowHandle window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) {
        Sdl_SetFailure(Sdl_StartFailure());
        return nullptr;
    }
    if (ShowsNothingUnasked(driver)) {
        Sdl_SetFailure((std::string("no display (SDL chose its \"") + driver +
                        "\" video driver; SDL_VIDEODRIVER=dummy asks for it)").c_str());
        return nullptr;
    }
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
    if (video->large) SDL_DestroyTexture(video->large);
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

    ShowPicture(video);
    SDL_RenderPresent(video->renderer);
    return true;
}
