// Software 8-bit surfaces: fills and the keyed fast blit, which never clips.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/FrameCopy.h"
#include "platform/Video.h"

namespace {
// unique_ptr does not run its deleter on a null pointer, so a surface that Surf_Create refused
// never reaches Surf_Destroy.
struct SurfaceDeleter {
    void operator()(PSurface* s) const { Surf_Destroy(s); }
};
using SurfacePtr = std::unique_ptr<PSurface, SurfaceDeleter>;

SurfacePtr Make(int w, int h) { return SurfacePtr(Surf_Create(w, h)); }

// Steps by pitch, not width, because rows may be padded. There is no bounds check, so the caller
// keeps x and y inside the surface.
uint8_t At(const PSurface* s, int x, int y) { return s->pixels[y * s->pitch + x]; }

// Source pattern: value 10 * y + x + 1 except a key-coloured centre.
SurfacePtr Pattern(int w, int h, uint8_t key) {
    // Values stay distinct only while w is at most 10, and must fit a byte: a 6 by 6 pattern ends
    // at 10 * 5 + 5 + 1 = 56.
    SurfacePtr s = Make(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s->pixels[y * s->pitch + x] = static_cast<uint8_t>(10 * y + x + 1);
    // Integer division picks the centre, so both 5 by 4 and 4 by 4 put the key at (2, 2).
    s->pixels[(h / 2) * s->pitch + w / 2] = key;
    return s;
}
}  // namespace

TEST(Surface, CreateRefusesBadSizesAndPadsRows) {
    EXPECT_EQ(Surf_Create(0, 5), nullptr);
    EXPECT_EQ(Surf_Create(5, -1), nullptr);
    EXPECT_EQ(Surf_Create(16385, 1), nullptr);
    SurfacePtr s = Make(5, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_GE(s->pitch, 5);
    EXPECT_EQ(At(s.get(), 4, 2), 0);  // starts cleared
}

TEST(Surface, LockHandsOutPixelsAndUnlockBalances) {
    SurfacePtr s = Make(4, 4);
    uint8_t* pixels = nullptr;
    int pitch = 0;
    // Unlocking before any lock must fail; after the single lock below, exactly one unlock
    // succeeds.
    EXPECT_FALSE(Surf_Unlock(s.get()));
    ASSERT_TRUE(Surf_Lock(s.get(), &pixels, &pitch));
    EXPECT_EQ(pixels, s->pixels);
    EXPECT_EQ(pitch, s->pitch);
    EXPECT_TRUE(Surf_Unlock(s.get()));
    EXPECT_FALSE(Surf_Unlock(s.get()));
}

TEST(Surface, FillCoversExactlyTheRect) {
    SurfacePtr s = Make(7, 5);  // pitch 8: the padding column must stay untouched
    // Right and bottom are exclusive: this covers x 2 to 4 and y 1 to 3, nine pixels.
    const RECT r{2, 1, 5, 4};
    ASSERT_TRUE(Surf_Fill(s.get(), &r, 9));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < s->pitch; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 4;
            EXPECT_EQ(s->pixels[y * s->pitch + x], inside ? 9 : 0) << x << "," << y;
        }
    // A null rect means the whole surface, checked at its first and last pixel.
    ASSERT_TRUE(Surf_Fill(s.get(), nullptr, 3));
    EXPECT_EQ(At(s.get(), 0, 0), 3);
    EXPECT_EQ(At(s.get(), 6, 4), 3);
}

TEST(Surface, FillRefusesRectsNotInside) {
    SurfacePtr s = Make(8, 8);
    // Each rect breaks one condition on the 8 by 8 surface: negative left, negative top, right
    // past 8, bottom past 8, and left greater than right. A fill refuses these instead of clipping
    // them.
    const RECT bad[] = {{-1, 0, 4, 4}, {0, -1, 4, 4}, {0, 0, 9, 4}, {0, 0, 4, 9}, {5, 0, 4, 4}};
    for (const RECT& r : bad) {
        EXPECT_FALSE(Surf_Fill(s.get(), &r, 7)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    for (int i = 0; i < 64; ++i) EXPECT_EQ(s->pixels[i], 0);
}

TEST(Surface, BltCopiesRowsAcrossDifferentPitches) {
    SurfacePtr src = Pattern(5, 4, 200);
    SurfacePtr dst = Make(13, 9);
    // With equal pitches, a blit that stepped both surfaces by the same stride would still pass.
    ASSERT_NE(src->pitch, dst->pitch);
    const RECT r{1, 1, 4, 3};
    ASSERT_TRUE(Surf_BltFast(dst.get(), 6, 5, src.get(), r, false));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) {
            const bool inside = x >= 6 && x < 9 && y >= 5 && y < 7;
            // Maps back to the source: (6, 5) comes from (1, 1), value 12. (7, 6) comes from the
            // centre (2, 2), so the 200 there must be copied as an ordinary value.
            const uint8_t want = inside ? At(src.get(), x - 6 + 1, y - 5 + 1) : 0;
            EXPECT_EQ(At(dst.get(), x, y), want) << x << "," << y;
        }
}

TEST(Surface, ColourKeySkipsOnlyKeyPixelsAndOnlyWhenAsked) {
    const uint8_t key = 200;
    SurfacePtr src = Pattern(4, 4, key);
    SurfacePtr dst = Make(4, 4);
    const RECT all{0, 0, 4, 4};

    // 77 does not occur in the source, which holds 1 to 34 and 200, so a 77 left after the blit
    // proves the pixel was skipped.
    Surf_Fill(dst.get(), nullptr, 77);
    ASSERT_TRUE(Surf_BltFast(dst.get(), 0, 0, src.get(), all, true));
    EXPECT_EQ(At(dst.get(), 2, 2), key) << "no key set yet: every pixel copies";

    // The key belongs to the source surface and stays set for the last blit, where only the false
    // argument turns it off.
    ASSERT_TRUE(Surf_SetColorKey(src.get(), key));
    Surf_Fill(dst.get(), nullptr, 77);
    ASSERT_TRUE(Surf_BltFast(dst.get(), 0, 0, src.get(), all, true));
    EXPECT_EQ(At(dst.get(), 2, 2), 77);
    EXPECT_EQ(At(dst.get(), 1, 2), At(src.get(), 1, 2));
    EXPECT_EQ(At(dst.get(), 3, 3), At(src.get(), 3, 3));

    Surf_Fill(dst.get(), nullptr, 77);
    ASSERT_TRUE(Surf_BltFast(dst.get(), 0, 0, src.get(), all, false));
    EXPECT_EQ(At(dst.get(), 2, 2), key) << "an unkeyed blit copies key pixels";
}

TEST(Surface, BltRefusesWhatDoesNotFitEitherSurface) {
    SurfacePtr src = Pattern(6, 6, 0);
    SurfacePtr dst = Make(10, 10);
    struct Case {
        int x, y;
        RECT r;
        const char* what;
    };
    // The position is in the destination, the rect in the source. At x 8 a width of 3 ends at 11,
    // past 10. In the last case x plus 3 exceeds the int range, so a check that simply adds them
    // could wrap and accept it.
    const Case cases[] = {
        {0, 0, {-1, 0, 3, 3}, "source left outside"},
        {0, 0, {0, 0, 7, 3}, "source right outside"},
        {0, 0, {0, 4, 3, 7}, "source bottom outside"},
        {0, 0, {3, 0, 2, 3}, "inverted source"},
        {-1, 0, {0, 0, 3, 3}, "destination left outside"},
        {0, -1, {0, 0, 3, 3}, "destination top outside"},
        {8, 0, {0, 0, 3, 3}, "destination right outside"},
        {0, 8, {0, 0, 3, 3}, "destination bottom outside"},
        {2147483646, 0, {0, 0, 3, 3}, "destination far outside"},
    };
    for (const Case& c : cases) EXPECT_FALSE(Surf_BltFast(dst.get(), c.x, c.y, src.get(), c.r, false)) << c.what;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(At(dst.get(), x, y), 0) << "a refused blit wrote " << x << "," << y;

    // 7 + 3 equals the destination size and the source rect ends at 6, its own size: the limits
    // are inclusive for exclusive edges.
    EXPECT_TRUE(Surf_BltFast(dst.get(), 7, 7, src.get(), RECT{3, 3, 6, 6}, false)) << "touching both far edges fits";
    EXPECT_EQ(At(dst.get(), 9, 9), At(src.get(), 5, 5));
    // Position 10 is one past the last pixel, but 10 + 0 still fits, so an empty rect succeeds and
    // copies nothing.
    EXPECT_TRUE(Surf_BltFast(dst.get(), 10, 10, src.get(), RECT{2, 2, 2, 2}, false)) << "empty rect";
    EXPECT_FALSE(Surf_BltFast(nullptr, 0, 0, src.get(), RECT{0, 0, 1, 1}, false));
    EXPECT_FALSE(Surf_BltFast(dst.get(), 0, 0, nullptr, RECT{0, 0, 1, 1}, false));
}

TEST(Surface, KeyedBltMatchesPixelByPixelCopyAtEveryWidthAndOffset) {
    // The keyed copy works on 16 and 8 pixels at a time, a row narrower than
    // 8 on one masked 8-pixel block where that block stays inside both rows,
    // and per pixel where it does not: every width, source offset and place
    // (up to the right edge of either surface) must give what a plain
    // per-pixel rule gives, never touching pixels beside the rectangle.
    const uint8_t key = 0;
    SurfacePtr src = Make(64, 3);
    uint32_t seed = 12345;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 64; ++x) {
            // Unsigned arithmetic wraps by definition, so the fixed seed gives the same pixels on
            // every run. The top byte is used because the low bits of such a generator repeat
            // quickly.
            seed = seed * 1103515245u + 12345u;
            const uint8_t v = static_cast<uint8_t>(seed >> 24);
            // Multiples of 3 become the key, so 0 is never an opaque value and 99, the background
            // used below, never occurs in the source.
            src->pixels[y * src->pitch + x] = (v % 3 == 0) ? key : v;  // a third transparent
        }
    ASSERT_TRUE(Surf_SetColorKey(src.get(), key));
    // Rows end where the buffers end: a block past the last row would be
    // caught by the sanitizer build.
    SurfacePtr dst = Make(80, 4);
    for (int w = 0; w <= 40; ++w) {
        // The last offset puts the rect against the source's right edge: for w 40 it is 24, and 24
        // + 40 = 64.
        const int offsets[] = {0, 1, 2, 3, 4, 64 - w};
        for (int offset : offsets) {
            for (int at : {7, 80 - w}) {
                // Refilled for each blit, or pixels left by the previous one could hide a missed
                // write.
                Surf_Fill(dst.get(), nullptr, 99);
                const RECT r{offset, 0, offset + w, 3};
                ASSERT_TRUE(Surf_BltFast(dst.get(), at, 1, src.get(), r, true));
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 80; ++x) {
                        const bool inside = x >= at && x < at + w && y >= 1 && y < 4;
                        // Outside the rectangle the key stands in, so the source is not read out
                        // of range and the background is expected.
                        const uint8_t s = inside ? At(src.get(), offset + x - at, y - 1) : key;
                        const uint8_t want = (inside && s != key) ? s : 99;
                        ASSERT_EQ(At(dst.get(), x, y), want)
                            << "w " << w << " offset " << offset << " to x " << at << " at " << x << "," << y;
                    }
            }
        }
    }
}

TEST(Surface, KeyRunsDrawExactlyWhatTheKeyedBltDraws) {
    // Images the runs cut differently: wide opaque and clear bands (copied
    // and skipped), short runs (blended), rows that change every line, rows
    // with more runs than one row may hold, and more bands than fit.
    struct Case {
        const char* what;
        uint8_t (*pixel)(int x, int y);
    };
    const Case cases[] = {
        {"opaque with a clear box", [](int x, int y) -> uint8_t {
             // The opaque value runs from 1 to 200 and never hits 0, so only the box is clear.
             return x >= 40 && x < 100 && y >= 20 && y < 50 ? 0 : static_cast<uint8_t>(1 + (x + y) % 200);
         }},
        {"short clear gaps", [](int x, int y) -> uint8_t { return x % 37 < 3 ? 0 : static_cast<uint8_t>(5 + y); }},
        {"every pixel alternates", [](int x, int y) -> uint8_t { return (x + y) % 2 ? 0 : 9; }},
        {"more wide runs than a row holds", [](int x, int) -> uint8_t { return x / 32 % 2 ? 0 : 77; }},
        {"a new band every row, more than fit", [](int x, int y) -> uint8_t {
             // The clear left margin differs between neighbouring rows: 32 pixels in row 0, 39 in
             // row 1, and after 116 in row 12 it wraps to 33 in row 13.
             return x < 32 + (y * 7) % 90 || x > 1000 ? 0 : 3;
         }},
        {"all clear", [](int, int) -> uint8_t { return 0; }},
        {"all opaque", [](int, int) -> uint8_t { return 200; }},
    };
    SurfacePtr src = Make(1100, 240);
    // The keyed blit draws the reference here, and the runs must match it. Both targets have the
    // same size, 10 more each way than the source, so the full rect fits at (4, 6).
    SurfacePtr want = Make(1110, 250);
    SurfacePtr got = Make(1110, 250);
    ASSERT_TRUE(Surf_SetColorKey(src.get(), 0));
    auto fillBoth = [&] {
        // Only the 1110 visible columns are refilled; any padding keeps its cleared value, and the
        // comparison over the full pitch would show a write there.
        for (int y = 0; y < 250; ++y)
            for (int x = 0; x < 1110; ++x)
                want->pixels[y * want->pitch + x] = got->pixels[y * got->pitch + x] = static_cast<uint8_t>(250 - x % 7);
    };
    static PKeyRuns runs;  // large: not on the stack
    for (const Case& c : cases) {
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 1100; ++x) src->pixels[y * src->pitch + x] = c.pixel(x, y);
        // The whole image, an inner part with odd edges, and a rect of zero width that both calls
        // must accept without drawing.
        for (const RECT r : {RECT{0, 0, 1100, 240}, RECT{13, 7, 151, 99}, RECT{5, 5, 5, 9}}) {
            // The runs carry the rect and describe the pixels as they are now, so they are found
            // again after each change. The same object is reused, so nothing from an earlier case
            // may linger.
            Surf_FindKeyRuns(src.get(), r, &runs);
            fillBoth();
            ASSERT_TRUE(Surf_BltFast(want.get(), 4, 6, src.get(), r, true));
            ASSERT_TRUE(Surf_BltKeyRuns(got.get(), 4, 6, src.get(), runs));
            for (int i = 0; i < 250 * want->pitch; ++i)
                ASSERT_EQ(got->pixels[i], want->pixels[i])
                    << c.what << ", rect " << r.left << "," << r.top << " at " << i % want->pitch << ","
                    << i / want->pitch;
        }
    }
    // Placed where the whole rectangle does not fit, it draws nothing, as the
    // keyed blit refuses it.
    Surf_FindKeyRuns(src.get(), RECT{0, 0, 1100, 240}, &runs);
    // 11 + 1100 is 1111, one column more than the target has; x 10 would fit.
    EXPECT_FALSE(Surf_BltKeyRuns(got.get(), 11, 0, src.get(), runs));
    EXPECT_FALSE(Surf_BltKeyRuns(got.get(), 0, -1, src.get(), runs));
    EXPECT_FALSE(Surf_BltKeyRuns(nullptr, 0, 0, src.get(), runs));
}

// A whole copy of a kept screen onto the back buffer copies only what either
// was written since their last such copy: random drawing on both (fills,
// keyed blits, a pixel through a lock, now and then more writes than the log
// keeps), the back buffer traded away at presents as the headless display
// does and drawn on before its next copy, copies from a second screen in
// between. Every copy must give the screen as it is and every present the
// back buffer as drawn: checked against plain images beside them that take
// each drawing pixel by pixel.
TEST(Surface, AWholeCopyGivesTheScreenWhateverWasDrawnSince) {
    constexpr int W = VIDEO_WIDTH, H = VIDEO_HEIGHT;  // the screens' size: rectangles of a frame add up to little of it
    SurfacePtr kept[2] = {Make(W, H), Make(W, H)};
    SurfacePtr back = Make(W, H);
    SurfacePtr sprite = Make(8, 6);
    ASSERT_TRUE(back && sprite && kept[0] && kept[1]);
    ASSERT_EQ(back->pitch, W);  // tradeable
    static PPresentedFrame presented;
    const uint8_t palette[256 * 3] = {};
    std::vector<uint8_t> spareStore(size_t(W) * H);
    uint8_t* spare = spareStore.data();
    const uint8_t* shown = nullptr;
    // However the test ends, the surface frees the buffer it was made with.
    struct GiveBack {
        PSurface* s;
        uint8_t*& spare;
        uint8_t* store;
        ~GiveBack() {
            if (s->pixels == store) s->pixels = spare;
            s->restoreFrom = nullptr;
        }
    } giveBack{back.get(), spare, spareStore.data()};
    {
        uint8_t* p = nullptr;
        int pitch = 0;
        ASSERT_TRUE(Surf_Lock(sprite.get(), &p, &pitch));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) p[y * pitch + x] = (x + y) % 3 == 0 ? 0 : static_cast<uint8_t>(100 + x + y);
        Surf_Unlock(sprite.get());
        Surf_SetColorKey(sprite.get(), 0);
    }
    std::vector<uint8_t> want[2] = {std::vector<uint8_t>(size_t(W) * H), std::vector<uint8_t>(size_t(W) * H)};
    std::vector<uint8_t> wantBack(size_t(W) * H);
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    // One drawing onto s, and the same onto its plain image.
    auto draw = [&](PSurface* s, std::vector<uint8_t>& image) {
        const int kind = next(10), x = next(W - 8), y = next(H - 6);
        if (kind < 5) {
            const int left = next(W - 30);  // 1 to 30 wide: every way a row is copied
            const RECT r = {left, y, left + 1 + next(30), y + 1 + next(6)};
            const uint8_t c = static_cast<uint8_t>(1 + next(250));
            EXPECT_TRUE(Surf_Fill(s, &r, c));
            for (int py = r.top; py < r.bottom; ++py)
                for (int px = r.left; px < r.right; ++px) image[py * W + px] = c;
        } else if (kind < 9) {
            EXPECT_TRUE(Surf_BltFast(s, x, y, sprite.get(), RECT{0, 0, 8, 6}, true));
            for (int py = 0; py < 6; ++py)
                for (int px = 0; px < 8; ++px)
                    if (const uint8_t v = sprite->pixels[py * sprite->pitch + px]) image[(y + py) * W + x + px] = v;
        } else {
            uint8_t* p = nullptr;
            int pitch = 0;
            EXPECT_TRUE(Surf_Lock(s, &p, &pitch));
            p[y * pitch + x] = image[y * W + x] = static_cast<uint8_t>(next(256));
            Surf_Unlock(s);
        }
    };
    // Now and then more writes than the log keeps: a corner, then one pixel
    // over and over, so the corner's write is the one the log lost.
    auto drawSome = [&](PSurface* s, std::vector<uint8_t>& image, int usual) {
        if (next(40) != 0) {
            for (int k = next(usual); k > 0; --k) draw(s, image);
            return;
        }
        const RECT corner = {W - 8, H - 6, W, H}, dot = {0, 0, 1, 1};
        const uint8_t c = static_cast<uint8_t>(1 + next(250));
        EXPECT_TRUE(Surf_Fill(s, &corner, c));
        for (int py = corner.top; py < corner.bottom; ++py)
            for (int px = corner.left; px < corner.right; ++px) image[py * W + px] = c;
        for (int k = 0; k < SURF_LOG_RECTS + 2; ++k) EXPECT_TRUE(Surf_Fill(s, &dot, static_cast<uint8_t>(k)));
        image[0] = static_cast<uint8_t>(SURF_LOG_RECTS + 1);
    };
    int presents = 0;
    for (int round = 0; round < 2000; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const int which = next(8) == 0 ? 1 : 0;
        drawSome(kept[which].get(), want[which], 4);
        if (next(5) == 0) draw(back.get(), wantBack);  // over what was presented
        ASSERT_TRUE(Surf_BltFast(back.get(), 0, 0, kept[which].get(), RECT{0, 0, W, H}, false));
        ASSERT_EQ(0, std::memcmp(back->pixels, want[which].data(), want[which].size()));
        wantBack = want[which];
        drawSome(back.get(), wantBack, 12);
        if (next(6) != 0) {
            Frame_Trade(presented, back.get(), spare, shown, palette);
            ++presents;
            ASSERT_EQ(0, std::memcmp(shown, wantBack.data(), wantBack.size())) << "present " << presents;
        }
    }
    EXPECT_GT(presents, 1500);
}
