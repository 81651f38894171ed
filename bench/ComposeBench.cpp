// One 640 x 480 play frame composed the way the play screen makes it: clear,
// the 27 x 23 maze tiles, about 250 pill sprites, 5 actors and 40 glyphs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/FrameTimer.h"
#include "gfx/AnimSprite.h"
#include "gfx/BitmapFont.h"
#include "gfx/Display.h"
#include "gfx/FrameSheet.h"
#include "platform/File.h"
#include "platform/Video.h"
#include "support/AllocCounter.h"
#include "support/MemoryFiles.h"

namespace {

constexpr int kCols = 27, kRows = 23, kCell = 20;
constexpr int kMazeX = 50, kMazeY = 10;
constexpr RECT kScreen = {0, 0, 640, 480};

// An 8-bit bottom-up BMP; pixel(x, y) gives the palette index, 0 transparent.
template <typename F>
std::vector<uint8_t> MakeBmp(int w, int h, F pixel) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 would take 8, while the 200, 80
    // and 320 used here need no padding.
    const int stride = (w + 3) & ~3;
    // File header, info header and 256 palette entries of 4 bytes put the pixels at 1078; the 200
    // x 20 tile sheet makes 5078 bytes. Fields not written below, the palette among them, stay
    // zero.
    const uint32_t off = 14 + 40 + 1024, size = off + static_cast<uint32_t>(stride * h);
    std::vector<uint8_t> f(size, 0);
    // Writes the low byte first, as BMP requires: 0x4D42 becomes the letters B and M.
    auto put = [&f](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, 0x4D42, 2);
    put(2, size, 4);
    put(10, off, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(w), 4);
    put(22, static_cast<uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, 8, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f[off + static_cast<size_t>(h - 1 - y) * stride + x] = pixel(x, y);
    return f;
}

// Everything a frame needs, built from files served from memory, so no generated data is read.
// Each file must be served before the Load that names it.
struct Scene {
    CDisplay display;
    CFrameTimer timer;
    CFrameSheet tiles;
    CAnimSprite pills[250];
    CAnimSprite actors[5];
    CBitmapFont font;
    MemoryFiles files;
    int tileOf[kRows][kCols];


    Scene() {
        display.Init();
        // Tiles: ten opaque 20 x 20 cells with a border.
        files.Serve("data\\tiles.bmp", MakeBmp(200, 20, [](int x, int y) {
                  // Index 0 is never produced, which keeps the tiles opaque: the border is 1 and
                  // the cells run from 2 to 11.
                  return static_cast<uint8_t>(x % 20 == 0 || y == 0 ? 1 : 2 + x / 20);
              }));
        std::string dat = "frames=10\nx\ty\tw\th\n";
        for (int i = 0; i < 10; ++i) dat += std::to_string(i * 20) + "\t0\t20\t20\n";
        files.Serve("data\\tiles.dat", dat);
        tiles.Load(&display, "data\\tiles.bmp", "data\\tiles.dat");

        // Sprites: four 20 x 20 frames, a round blob on a transparent ground.
        files.Serve("data\\sprite.bmp", MakeBmp(80, 20, [](int x, int y) {
                  const int dx = x % 20 - 10, dy = y - 10;
                  // Pixels less than 8 from the cell's centre are drawn, in colours 20 to 23 by
                  // frame; the rest are transparent.
                  return static_cast<uint8_t>(dx * dx + dy * dy < 64 ? 20 + x / 20 : 0);
              }));
        std::string anim = "animations=1\nidle\n-\nloop=1\nframes=4\nx\ty\tw\th\tdelay\n";
        for (int i = 0; i < 4; ++i) anim += std::to_string(i * 20) + "\t0\t20\t20\t3\n";
        files.Serve("data\\sprite.dat", anim);
        for (CAnimSprite& p : pills) p.Load(&timer, &display, "data\\sprite.bmp", "data\\sprite.dat");
        for (CAnimSprite& a : actors) a.Load(&timer, &display, "data\\sprite.bmp", "data\\sprite.dat");

        // Font: 40 glyphs of 8 x 8.
        files.Serve("data\\font.bmp", MakeBmp(320, 8, [](int x, int y) {
                  return static_cast<uint8_t>((x + y) % 3 ? 30 + x / 8 : 0);
              }));
        // This local hides the member of the same name, hence this->font below.
        std::string font = "glyphs=40\n-\n";
        for (int i = 0; i < 40; ++i) font += std::to_string(i * 8) + "\t0\t8\t8\n";
        // The characters after the equals sign must match the glyph rows in number and order: 10
        // digits, 26 letters and 4 others make 40.
        files.Serve("data\\font.dat", font + "=0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ :-.\n");
        this->font.Load(&display, "data\\font.bmp", "data\\font.dat");

        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) tileOf[r][c] = (r * 7 + c * 3) % 10;
    }

    // The maze spans x 50 to 590 and y 10 to 470, inside the screen, so its tiles need no
    // clipping.
    void Compose() {
        display.Clear(0);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                tiles.DrawFrame(tileOf[r][c], kMazeX + c * kCell, kMazeY + r * kCell, kScreen);
        // Pills on every other cell, as on the corridors of a fresh level.
        for (int i = 0; i < 250; ++i) {
            // 5 and the 621 cells share no factor, so the 250 pills land on different cells: pill
            // 124 takes the last, 620, and pill 125 wraps to 4.
            const int cell = (i * 5) % (kRows * kCols);
            pills[i].Draw(kMazeX + (cell % kCols) * kCell, kMazeY + (cell / kCols) * kCell, kScreen);
        }
        for (int i = 0; i < 5; ++i) actors[i].Draw(kMazeX + 40 + i * 96, kMazeY + 200 + (i % 2) * 40, kScreen);
        font.DrawString(10, 2, "SCORE 0012340 HI 000");
        font.DrawString(10, 470, "LEVEL 3 LIVES 2 :-.0");
    }
};

// The library may call this several times while it settles the iteration count; the static scene
// is built once and shared by those calls.
void BM_PlayFrameCompose(benchmark::State& state) {
    static Scene* scene = new Scene;
    scene->Compose();  // warm: every heap allocation from here on is counted
    AllocCounter_SetCounting(true);
    const long before = AllocCounter_Count();
    for (auto _ : state) {
        scene->Compose();
        // These two keep the compiler from dropping pixel writes that nothing reads.
        benchmark::DoNotOptimize(scene->display.GetBackBuffer()->pixels);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllocCounter_Count() - before) / static_cast<double>(state.iterations());
    AllocCounter_SetCounting(false);
    // 621 tiles, 250 pills, 5 actors and two strings of 20 characters: 916. It is a fixed sum, so
    // change it together with Compose.
    state.counters["blits_per_frame"] = kRows * kCols + 250 + 5 + 40;
}
BENCHMARK(BM_PlayFrameCompose)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
