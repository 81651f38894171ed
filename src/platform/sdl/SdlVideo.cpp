// The display device on SDL2: the game draws into an 8-bit back buffer; each
// present turns it through the palette into one 32-bit streaming texture,
// which is scaled to the window as PlanPicture decides (ShowPicture). Only
// the rows that changed since the last present are turned and uploaded.
// Where GL runs on a software rasteriser it costs more than it gives: there
// the renderer draws straight into the window's own framebuffer instead,
// and a smooth plan is scaled by the game itself (CPictureScaler), only for
// the rows that changed, into a texture the size of the picture on screen.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/Palette32.h"
#include "platform/Video.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/PicturePlan.h"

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
    uint8_t* shown = nullptr;  // the frame the texture holds, as palette indices
    bool shownValid = false;
    bool framebuffer = false;  // SDL's software renderer into the window surface
    // The framebuffer path's smooth plan: the frame in 32 bits (the rows the
    // scaler reads around a changed band), scaled into `scaled` at the
    // picture's size on screen.
    uint32_t* frame32 = nullptr;
    CPictureScaler scaler;
    SDL_Texture* scaled = nullptr;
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
            Sdl_DrawDemoMark(v->renderer, dst);
            return;
        }
    }
    SDL_RenderCopy(v->renderer, v->texture, nullptr, &dst);
    Sdl_DrawDemoMark(v->renderer, dst);
}

void RebuildLut(PVideo* v) {
    Pal32_BuildTable(v->palette, v->lut);
    v->lutDirty = false;
    v->shownValid = false;  // every pixel changes colour
}


// True when the renderer is SDL's GL one and its context's renderer or
// vendor string names a software rasteriser. The GL renderer leaves its
// context current; glGetString is looked up through SDL, with the two
// enumerants of the published GL interface.
bool OnSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    if (!SDL_GL_GetCurrentContext()) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned int kGlVendor = 0x1F00, kGlRenderer = 0x1F01;
    return Sdl_NamesSoftwareRasteriser(reinterpret_cast<const char*>(getString(kGlRenderer))) ||
           Sdl_NamesSoftwareRasteriser(reinterpret_cast<const char*>(getString(kGlVendor)));
}

// Any window event (exposed, resized, shown...) or a renderer reset: the
// next present draws everything again.
int SDLCALL OnEvent(void* data, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT || e->type == SDL_RENDER_TARGETS_RESET || e->type == SDL_RENDER_DEVICE_RESET)
        static_cast<PVideo*>(data)->shownValid = false;
    return 0;
}

SDL_Renderer* MakeRenderer(SDL_Window* w) {
    // A renderer named in SDL_RENDER_DRIVER is the player's choice, kept.
    // The software one named so draws into the window surface directly, as
    // where the game chooses it below: otherwise SDL puts that surface on
    // the screen through GL, on a software rasteriser most of all, which
    // costs several times the drawing. A framebuffer setting from the
    // environment still wins.
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (named && SDL_strcasecmp(named, "software") == 0 && !SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (r && !named && OnSoftwareGl(r)) {
        // The window framebuffer path: SDL's software renderer into the
        // window surface, without SDL routing that surface through GL again
        // (which it does unless told not to). A setting from the environment
        // still wins.
        SDL_DestroyRenderer(r);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Said nowhere: a normal start is quiet.
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    return r;
}

// The first and last rows (inclusive) where the back buffer differs from
// what the texture shows; false when none does.
bool ChangedRows(const PVideo* v, int* first, int* last) {
    const PSurface* back = v->back;
    int top = 0;
    while (top < VIDEO_HEIGHT && std::memcmp(back->pixels + static_cast<size_t>(top) * back->pitch,
                                             v->shown + static_cast<size_t>(top) * VIDEO_WIDTH, VIDEO_WIDTH) == 0)
        ++top;
    if (top == VIDEO_HEIGHT) return false;
    int bottom = VIDEO_HEIGHT - 1;
    while (bottom > top && std::memcmp(back->pixels + static_cast<size_t>(bottom) * back->pitch,
                                       v->shown + static_cast<size_t>(bottom) * VIDEO_WIDTH, VIDEO_WIDTH) == 0)
        --bottom;
    *first = top;
    *last = bottom;
    return true;
}

// The texture the scaler writes: the window surface's own format where that
// is 32-bit RGB, so SDL's copy to the screen is a plain copy.
SDL_Texture* MakeScaledTexture(PVideo* v, int w, int h) {
    Uint32 format = SDL_GetWindowPixelFormat(v->window);
    if (format != SDL_PIXELFORMAT_RGB888) format = SDL_PIXELFORMAT_ARGB8888;
    SDL_Texture* t = SDL_CreateTexture(v->renderer, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    return t;
}

// A smooth plan on the framebuffer path: the changed rows (first..last) are
// turned into 32 bits, the output rows they reach (the filter reads one row
// beyond them) are scaled into the texture, and only those go to the
// window surface, which keeps the rest. `full`: the surface holds nothing.
bool PresentScaled(PVideo* v, const PicturePlan& plan, int first, int last, bool full) {
    if (!v->scaled || !v->scaler.Planned(VIDEO_WIDTH, VIDEO_HEIGHT, plan.multiple, plan.w, plan.h)) {
        // A new size (not a per-frame cost): new taps and texture.
        if (v->scaled) SDL_DestroyTexture(v->scaled);
        v->scaled = MakeScaledTexture(v, plan.w, plan.h);
        if (!v->frame32) v->frame32 = new (std::nothrow) uint32_t[size_t(VIDEO_WIDTH) * VIDEO_HEIGHT];
        if (!v->scaled || !v->frame32 || !v->scaler.Plan(VIDEO_WIDTH, VIDEO_HEIGHT, plan.multiple, plan.w, plan.h))
            return false;
        full = true;
    }
    if (full) {
        first = 0;
        last = VIDEO_HEIGHT - 1;
    }
    const PSurface* back = v->back;
    Pal32_Convert(back->pixels + static_cast<size_t>(first) * back->pitch, back->pitch, v->lut,
                  v->frame32 + static_cast<size_t>(first) * VIDEO_WIDTH, VIDEO_WIDTH * 4, VIDEO_WIDTH,
                  last - first + 1);
    int outFirst = 0, outLast = 0;
    v->scaler.OutputRows(first, last, &outFirst, &outLast);
    SDL_Rect band = {0, outFirst, plan.w, outLast - outFirst + 1};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(v->scaled, &band, &pixels, &pitch) != 0) return false;
    v->scaler.Scale(v->frame32, VIDEO_WIDTH, outFirst, outLast, static_cast<uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(v->scaled);

    const SDL_Rect dst = {plan.x, plan.y, plan.w, plan.h};
    Sdl_State().picture = dst;
    if (full) {
        SDL_RenderClear(v->renderer);
        SDL_RenderCopy(v->renderer, v->scaled, nullptr, &dst);
        Sdl_DrawDemoMark(v->renderer, dst);
    } else {
        const SDL_Rect to = {plan.x, plan.y + outFirst, plan.w, band.h};
        SDL_RenderCopy(v->renderer, v->scaled, &band, &to);
    }
    SDL_RenderPresent(v->renderer);
    return true;
}
}  // namespace

bool Sdl_NamesSoftwareRasteriser(const char* text) {
    if (!text) return false;
    char lower[256];
    size_t n = 0;
    for (; text[n] && n + 1 < sizeof lower; ++n)
        lower[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[n])));
    lower[n] = '\0';
    // Mesa's classic swrast calls itself "Software Rasterizer".
    return std::strstr(lower, "llvmpipe") || std::strstr(lower, "softpipe") || std::strstr(lower, "swrast") ||
           std::strstr(lower, "software rasterizer");
}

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
    v->renderer = MakeRenderer(w);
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
    v->shown = new (std::nothrow) uint8_t[size_t(VIDEO_WIDTH) * VIDEO_HEIGHT];
    if (!v->texture || !v->back || !v->shown) {
        Fail("no frame texture");
        Video_Close(v);
        return nullptr;
    }
    SDL_SetTextureScaleMode(v->texture, SDL_ScaleModeNearest);
    SDL_SetRenderDrawColor(v->renderer, 0, 0, 0, 255);
    SDL_RendererInfo info;
    v->framebuffer = SDL_GetRendererInfo(v->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_AddEventWatch(OnEvent, v);
    // The game draws its own pointer.
    SDL_ShowCursor(SDL_DISABLE);
    sdl.renderer = v->renderer;
    return v;
}

void Video_Close(PVideo* video) {
    if (!video) return;
    SdlBackend& sdl = Sdl_State();
    if (sdl.renderer == video->renderer) sdl.renderer = nullptr;
    SDL_DelEventWatch(OnEvent, video);
    if (video->large) SDL_DestroyTexture(video->large);
    if (video->scaled) SDL_DestroyTexture(video->scaled);
    if (video->texture) SDL_DestroyTexture(video->texture);
    if (video->renderer) SDL_DestroyRenderer(video->renderer);
    Surf_Destroy(video->back);
    delete[] video->shown;
    delete[] video->frame32;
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

    // Straight into the texture's memory, and only the band of rows that
    // changed: the title pages stand still, and the upload is most of a
    // present's cost.
    int first = 0, last = VIDEO_HEIGHT - 1;
    const bool changed = !video->shownValid || ChangedRows(video, &first, &last);
    // The window surface keeps what it was last given, so on the
    // framebuffer path a frame like the last needs no present at all.
    if (!changed && video->framebuffer) return true;
    bool presented = false;
    if (video->framebuffer) {
        int outW = 0, outH = 0;
        if (SDL_GetRendererOutputSize(video->renderer, &outW, &outH) != 0) return false;
        const PicturePlan plan = PlanPicture(outW, outH, Sdl_State().fullscreen);
        // A mode or size change is a window event: everything again.
        presented = plan.smooth && PresentScaled(video, plan, first, last, !video->shownValid);
        if (plan.smooth && !presented) {
            // No texture for it (out of memory): SDL scales the whole frame
            // texture instead, which the scaled presents left behind.
            first = 0;
            last = VIDEO_HEIGHT - 1;
        }
    }
    if (changed && !presented) {
        const SDL_Rect band = {0, first, VIDEO_WIDTH, last - first + 1};
        void* texPixels = nullptr;
        int texPitch = 0;
        if (SDL_LockTexture(video->texture, &band, &texPixels, &texPitch) != 0) return false;
        const PSurface* back = video->back;
        const uint8_t* rows = back->pixels + static_cast<size_t>(first) * back->pitch;
        Pal32_Convert(rows, back->pitch, video->lut, texPixels, texPitch, VIDEO_WIDTH, band.h);
        SDL_UnlockTexture(video->texture);
    }
    if (changed) {
        for (int y = first; y <= last; ++y)
            std::memcpy(video->shown + static_cast<size_t>(y) * VIDEO_WIDTH,
                        video->back->pixels + static_cast<size_t>(y) * video->back->pitch, VIDEO_WIDTH);
        video->shownValid = true;
    }
    if (presented) return true;

    ShowPicture(video);
    SDL_RenderPresent(video->renderer);
    return true;
}
