// The pill sprite draws only the opaque part of each frame: what it draws must
// be exactly what the whole frame would draw, wherever the clip cuts it.
#include <cstdint>
#include <vector>

#include "WorldFixture.h"
#include "platform/Video.h"
#include "world/PillSprite.h"

namespace wt {
namespace {

// Frame 0: three lone pixels near different edges; frame 1: clear; frame 2:
// opaque to every edge with a clear hole; frame 3: a single pixel in a corner.
int PillArt(int x, int y) {
    const int fx = x % 20, fy = y;
    switch (x / 20) {
        case 0:
            if ((fx == 3 && fy == 5) || (fx == 9 && fy == 17) || (fx == 16 && fy == 1)) return 60 + fx;
            return 0;
        case 1:
            return 0;
        case 2:
            return fx == 10 && fy == 10 ? 0 : 70 + (fx + fy) % 5;
        default:
            return fx == 19 && fy == 19 ? 90 : 0;
    }
}

class PillSpriteTest : public WorldTest {};

TEST_F(PillSpriteTest, DrawsWhatTheWholeFrameDrawsWhereverItIsClipped) {
    PutFile("fx\\pills.bmp", MakeBmp(80, 20, PillArt));
    std::vector<Frame> frames;
    for (int k = 0; k < 4; ++k) frames.push_back({k * 20, 0, 20, 20, 5});
    PutFile("fx\\pills.dat", AnimDat({{1, frames}}));
    World w;
    CPillSprite sprite;
    sprite.Load(&w.timer, &w.display, "fx\\pills.bmp", "fx\\pills.dat");
    const PSurface* back = w.display.GetBackBuffer();

    struct Place {
        int x, y;
        RECT clip;
        const char* what;
    };
    const RECT screen = {0, 0, 640, 480};
    const Place places[] = {
        {100, 100, screen, "inside"},
        {-7, 30, screen, "cut by the left edge"},
        {630, 470, screen, "cut by the right and bottom edges"},
        {200, 200, RECT{204, 204, 212, 215}, "inside a small clip"},
        {300, 300, RECT{0, 0, 305, 305}, "clip through the frame"},
    };
    std::vector<uint8_t> want(static_cast<size_t>(back->pitch) * back->height);
    for (int k = 0; k < 4; ++k) {
        const RECT frameRect = {k * 20, 0, k * 20 + 20, 20};
        for (const Place& p : places) {
            w.display.Clear(7);
            static_cast<const CSurface&>(sprite).Draw(p.x, p.y, frameRect, p.clip);
            want.assign(back->pixels, back->pixels + want.size());

            w.display.Clear(7);
            int frame = k, nextFrame = INT32_MAX;  // no frame change
            sprite.DrawCell(p.x, p.y, p.clip, frame, nextFrame);
            for (size_t i = 0; i < want.size(); ++i)
                ASSERT_EQ(back->pixels[i], want[i]) << "frame " << k << ", " << p.what << ", at x "
                                                    << i % back->pitch << " y " << i / back->pitch;
        }
    }
    sprite.Release();
}

}  // namespace
}  // namespace wt
