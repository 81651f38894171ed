// The smooth plan's scaler: one step from the 640 x 480 picture to the
// screen, which must show what SDL's own two steps showed (nearest-neighbour
// up to a whole multiple into a texture, then a linear scale down), and
// redo only the rows a changed band reaches.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/PicturePlan.h"

namespace {

std::vector<uint32_t> RandomPicture(int w, int h, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (uint32_t& p : pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
    return pixels;
}

std::vector<uint32_t> Scaled(CPictureScaler& scaler, const std::vector<uint32_t>& src, int srcW) {
    std::vector<uint32_t> out(static_cast<size_t>(scaler.OutWidth()) * scaler.OutHeight(), 0);
    scaler.Scale(src.data(), srcW, 0, scaler.OutHeight() - 1, out.data(), scaler.OutWidth());
    return out;
}

// What SDL's software renderer makes of it, the way the present did it
// before: a streaming texture copied nearest-neighbour into a target texture
// `multiple` times as large, and that copied linearly to the output size.
std::vector<uint32_t> ScaledBySdl(const std::vector<uint32_t>& src, int srcW, int srcH, int multiple, int outW,
                                  int outH) {
    std::vector<uint32_t> out(static_cast<size_t>(outW) * outH, 0);
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormatFrom(out.data(), outW, outH, 32, outW * 4,
                                                             SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = screen ? SDL_CreateSoftwareRenderer(screen) : nullptr;
    SDL_Texture* frame = r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, srcW, srcH)
                           : nullptr;
    SDL_Texture* large = r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                               srcW * multiple, srcH * multiple)
                           : nullptr;
    EXPECT_TRUE(frame && large) << SDL_GetError();
    if (frame && large) {
        SDL_UpdateTexture(frame, nullptr, src.data(), srcW * 4);
        SDL_SetTextureScaleMode(frame, SDL_ScaleModeNearest);
        SDL_SetTextureScaleMode(large, SDL_ScaleModeLinear);
        SDL_SetRenderTarget(r, large);
        SDL_RenderCopy(r, frame, nullptr, nullptr);
        SDL_SetRenderTarget(r, nullptr);
        SDL_RenderCopy(r, large, nullptr, nullptr);
        SDL_RenderPresent(r);
    }
    if (large) SDL_DestroyTexture(large);
    if (frame) SDL_DestroyTexture(frame);
    if (r) SDL_DestroyRenderer(r);
    if (screen) SDL_FreeSurface(screen);
    return out;
}

struct Sizes {
    int srcW, srcH, multiple, outW, outH;
};

TEST(PictureScaler, ShowsWhatSdlsTwoStepsShowed) {
    // The smooth plans of 1024 x 768 and 1366 x 768, of a screen narrower
    // than 4:3 (1000 x 1000), of 1280 x 720, and small odd sizes that end
    // rows between blocks of four.
    const Sizes cases[] = {
        {640, 480, 2, 1024, 768}, {640, 480, 2, 1000, 750}, {640, 480, 2, 960, 720},
        {13, 7, 2, 19, 11},       {9, 9, 3, 23, 17},
    };
    for (const Sizes& c : cases) {
        SCOPED_TRACE(testing::Message() << c.srcW << " x " << c.srcH << " at " << c.multiple << " to " << c.outW
                                        << " x " << c.outH);
        const std::vector<uint32_t> src = RandomPicture(c.srcW, c.srcH, static_cast<uint32_t>(c.outW));
        CPictureScaler scaler;
        ASSERT_TRUE(scaler.Plan(c.srcW, c.srcH, c.multiple, c.outW, c.outH));
        const std::vector<uint32_t> ours = Scaled(scaler, src, c.srcW);
        const std::vector<uint32_t> sdl = ScaledBySdl(src, c.srcW, c.srcH, c.multiple, c.outW, c.outH);
        int differ = 0, worst = 0;
        for (size_t i = 0; i < ours.size(); ++i)
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = std::abs(int((ours[i] >> shift) & 0xFF) - int((sdl[i] >> shift) & 0xFF));
                if (d) ++differ;
                if (d > worst) worst = d;
            }
        EXPECT_EQ(differ, 0) << "largest difference in a channel: " << worst;
    }
}

TEST(PictureScaler, TapsOfTheLargePicturesTwoNearestPixels) {
    std::vector<ScaleTap> taps;
    // 640 at 2 to 1024: each 8 output pixels come from 5 source pixels, in
    // the same pattern of pixels alone and eighths of two; the last output
    // pixel is the last source pixel alone.
    CPictureScaler::MakeTaps(640, 2, 1024, &taps);
    ASSERT_EQ(taps.size(), 1024u);
    const ScaleTap start[] = {{0, 0}, {0, 48}, {1, 0}, {1, 112}, {2, 16}, {3, 0}, {3, 80}, {4, 0}, {5, 0}, {5, 48}};
    for (size_t i = 0; i < sizeof start / sizeof start[0]; ++i) {
        EXPECT_EQ(taps[i].index, start[i].index) << "output pixel " << i;
        EXPECT_EQ(taps[i].weight, start[i].weight) << "output pixel " << i;
    }
    EXPECT_EQ(taps[1023].index, 639);
    EXPECT_EQ(taps[1023].weight, 0);
    // Larger than the large picture: the edges hold their pixel.
    CPictureScaler::MakeTaps(2, 1, 4, &taps);
    ASSERT_EQ(taps.size(), 4u);
    const ScaleTap up[] = {{0, 0}, {0, 32}, {0, 96}, {1, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(taps[i].index, up[i].index) << "output pixel " << i;
        EXPECT_EQ(taps[i].weight, up[i].weight) << "output pixel " << i;
    }
    CPictureScaler::MakeTaps(0, 2, 10, &taps);
    EXPECT_TRUE(taps.empty());
    CPictureScaler scaler;
    EXPECT_FALSE(scaler.Plan(640, 480, 0, 1024, 768));
}

TEST(PictureScaler, RowsAChangedBandReachesAreAllThatChange) {
    CPictureScaler scaler;
    ASSERT_TRUE(scaler.Plan(640, 480, 2, 1024, 768));
    std::vector<uint32_t> src = RandomPicture(640, 480, 1);
    std::vector<uint32_t> shown = Scaled(scaler, src, 640);
    const struct {
        int first, last;
    } bands[] = {{0, 0}, {479, 479}, {100, 140}, {1, 1}, {2, 3}, {0, 479}, {4, 4}, {317, 318}};
    uint32_t seed = 2;
    for (const auto& b : bands) {
        SCOPED_TRACE(testing::Message() << "source rows " << b.first << " to " << b.last);
        const std::vector<uint32_t> fresh = RandomPicture(640, b.last - b.first + 1, seed++);
        std::copy(fresh.begin(), fresh.end(), src.begin() + b.first * 640);
        int outFirst = -1, outLast = -1;
        scaler.OutputRows(b.first, b.last, &outFirst, &outLast);
        ASSERT_GE(outFirst, 0);
        ASSERT_LE(outLast, 767);
        ASSERT_LE(outFirst, outLast);
        scaler.Scale(src.data(), 640, outFirst, outLast, shown.data() + outFirst * 1024, 1024);
        const std::vector<uint32_t> whole = Scaled(scaler, src, 640);
        EXPECT_EQ(shown, whole);
        // No more than the band and the filter's one row beyond each edge
        // (1.6 output rows a source row).
        EXPECT_GE(outFirst, (b.first - 1) * 768 / 480);
        EXPECT_LE(outLast, (b.last + 2) * 768 / 480);
    }
}

}  // namespace
