// The SDL present on the dummy video driver (no GL: SDL's software renderer
// into the window surface): a present that turns only the rows that changed,
// or skips a frame like the last, must show what a full present shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Platform.h"
#include "platform/Video.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/PicturePlan.h"

namespace {

class SdlVideoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(Sys_Startup());
        ASSERT_TRUE(Sys_CreateMainWindow("Vornix"));
    }
    static void TearDownTestSuite() { Sys_Shutdown(); }

    // What the window shows now.
    static std::vector<uint32_t> Shown() {
        SDL_Renderer* r = Sdl_State().renderer;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(r, &w, &h);
        std::vector<uint32_t> pixels(size_t(w) * h);
        EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4), 0)
            << SDL_GetError();
        return pixels;
    }

    // What a present that redraws everything shows: a window event makes the
    // next present start from nothing.
    static std::vector<uint32_t> ShownAfterFullPresent(PVideo* video) {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        SDL_PushEvent(&e);
        while (Sys_PeekAndDispatch()) {
        }
        EXPECT_TRUE(Video_Present(video));
        return Shown();
    }
};

// The dummy driver's 1024 x 768 desktop: full screen is the smooth plan (the
// game's own scaler), a window the whole multiple; each is run, the window
// after a full-screen present.
class SdlVideoPlans : public SdlVideoTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SdlVideoPlans, ChangedRowsAndSkippedFramesShowWhatAFullPresentShows) {
    PVideo* video = Video_Open(Sys_GetMainWindow());
    ASSERT_NE(video, nullptr);
    PSurface* back = Video_GetBackBuffer(video);
    uint8_t rgb[256 * 3];
    for (int i = 0; i < 256 * 3; ++i) rgb[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(Video_SetPalette(video, rgb));
    const bool fullscreen = GetParam();
    if (!fullscreen) {
        // A full-screen present first, then the window.
        ASSERT_TRUE(Video_Present(video));
        Sdl_SetFullscreen(false);
        while (Sys_PeekAndDispatch()) {
        }
    }
    int w = 0, h = 0;
    ASSERT_EQ(SDL_GetRendererOutputSize(Sdl_State().renderer, &w, &h), 0);
    ASSERT_EQ(PlanPicture(w, h, Sdl_State().fullscreen).smooth, fullscreen) << w << " x " << h;
    for (int y = 0; y < VIDEO_HEIGHT; ++y)
        for (int x = 0; x < VIDEO_WIDTH; ++x) back->pixels[y * back->pitch + x] = static_cast<uint8_t>(x ^ y);
    ASSERT_TRUE(Video_Present(video));
    const std::vector<uint32_t> first = Shown();

    struct Step {
        const char* what;
        int top, bottom;  // rows filled with colour, bottom exclusive
        uint8_t colour;
    };
    const Step steps[] = {
        {"a band in the middle", 100, 140, 9},
        {"the first row", 0, 1, 200},
        {"the last row", VIDEO_HEIGHT - 1, VIDEO_HEIGHT, 31},
        {"two rows far apart", 5, 6, 77},
        {"nothing", 0, 0, 0},
    };
    std::vector<uint32_t> before = first;
    for (const Step& s : steps) {
        for (int y = s.top; y < s.bottom; ++y) std::memset(back->pixels + y * back->pitch, s.colour, VIDEO_WIDTH);
        if (s.top == 5) std::memset(back->pixels + 400 * back->pitch, s.colour, VIDEO_WIDTH);
        ASSERT_TRUE(Video_Present(video));
        const std::vector<uint32_t> shown = Shown();
        EXPECT_EQ(shown, ShownAfterFullPresent(video)) << s.what;
        if (s.bottom > s.top) EXPECT_NE(shown, before) << s.what << " is seen";
        else EXPECT_EQ(shown, before) << s.what << " changes nothing";
        before = shown;
    }

    // A new palette recolours every pixel, changed rows or not.
    for (int i = 0; i < 256 * 3; ++i) rgb[i] = static_cast<uint8_t>(255 - i);
    ASSERT_TRUE(Video_SetPalette(video, rgb));
    ASSERT_TRUE(Video_Present(video));
    const std::vector<uint32_t> recoloured = Shown();
    EXPECT_NE(recoloured, before);
    EXPECT_EQ(recoloured, ShownAfterFullPresent(video));
    Video_Close(video);
    Sdl_SetFullscreen(true);
}

INSTANTIATE_TEST_SUITE_P(FullScreenAndWindow, SdlVideoPlans, ::testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "FullScreen" : "Window"; });

// The software renderer named by the player draws into the window surface
// directly (SDL would put that surface on the screen through GL); a
// framebuffer setting of the player's, and any other renderer, are kept.
TEST_F(SdlVideoTest, TheNamedSoftwareRendererDrawsIntoTheWindowWithoutGl) {
    const struct {
        const char* renderer;     // SDL_RENDER_DRIVER, null: unset
        const char* framebuffer;  // SDL_FRAMEBUFFER_ACCELERATION, null: unset
        const char* after;        // the framebuffer setting SDL then reads
    } cases[] = {
        {"software", nullptr, "0"},
        {"SOFTWARE", nullptr, "0"},
        {"software", "1", "1"},
        {"software", "opengl", "opengl"},
        {nullptr, nullptr, nullptr},  // on the dummy driver: no GL to look at
        {"opengl", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "renderer " << (c.renderer ? c.renderer : "(unset)") << ", framebuffer "
                                        << (c.framebuffer ? c.framebuffer : "(unset)"));
        if (c.renderer) setenv("SDL_RENDER_DRIVER", c.renderer, 1);
        if (c.framebuffer) setenv("SDL_FRAMEBUFFER_ACCELERATION", c.framebuffer, 1);
        PVideo* video = Video_Open(Sys_GetMainWindow());
        EXPECT_NE(video, nullptr);
        const char* after = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        if (c.after)
            EXPECT_STREQ(after, c.after);
        else
            EXPECT_EQ(after, nullptr) << after;
        Video_Close(video);
        unsetenv("SDL_RENDER_DRIVER");
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }
}

}  // namespace

namespace {
TEST(SoftwareRasteriser, NamedByTheRendererOrVendorString) {
    const struct {
        const char* text;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"Gallium 0.4 on softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"LLVMPIPE", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"Mesa", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sdl_NamesSoftwareRasteriser(c.text), c.software) << (c.text ? c.text : "(null)");
}
}  // namespace
