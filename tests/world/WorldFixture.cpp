/*
 * Builds small mazes, sprites and descriptors as strings, serves them from memory, and lets the
 * game's own classes load them as if from disk. SetUp empties the shared file store and fills it
 * with the art; a test then puts a maze, loads the level and after it the actors, which are handed
 * pointers to it. Flat colours tie each picture to its tile or animation number, so a test can
 * tell from one back buffer pixel what was drawn. Tick and Hold then drive the clock and the keys.
 */
#include "support/TestBmp.h"
#include "WorldFixture.h"
#include "support/MemoryFiles.h"

#include <cstring>
#include <map>

#include "core/FatalError.h"
#include "core/Random.h"
#include "platform/File.h"
#include "platform/Platform.h"
#include "platform/Video.h"
#include "platform/headless/Headless.h"

namespace wt {

namespace {

// What PutFile served, for the rest of the test.
MemoryFiles& Files() {
    // Built on first use and kept until the program exits, so it outlives every World; Clear is
    // what separates one test from the next.
    static MemoryFiles files;
    return files;
}


// The tab goes in before each value but the first: {20, 0, 20, 20} becomes "20\t0\t20\t20\n".
std::string Tabbed(std::initializer_list<int> values) {
    std::string line;
    for (int v : values) {
        if (!line.empty()) line += '\t';
        line += std::to_string(v);
    }
    return line + "\n";
}

// Every image is one or more 20 x 20 frames side by side.
std::vector<Frame> Row(int count, int delay) {
    std::vector<Frame> frames;
    for (int k = 0; k < count; ++k) frames.push_back({20 * k, 0, 20, 20, delay});
    return frames;
}

// Taking x modulo 20 makes one test serve both frames: columns 8 to 12 and 28 to 32.
bool InPillDot(int x) { return (x % 20) >= 8 && (x % 20) < 13; }

}  // namespace

void PutFile(const std::string& path, const std::string& bytes) {
    Files().Serve(path.c_str(), bytes);
}

// A plain function pointer takes only lambdas without captures. Colours are cut to a byte, so they
// must lie in 0 to 255.
std::string MakeBmp(int width, int height, int (*colour)(int x, int y)) {
    return MakeBmp8(width, height, [colour](int x, int y) { return static_cast<uint8_t>(colour(x, y)); });
}

std::string FrameSheetDat(const std::vector<RECT>& frames) {
    std::string s = "Frames=" + std::to_string(frames.size()) + "\nx\ty\tw\th\n";
    // The right and bottom edges lie outside the rectangle, so {20, 0, 40, 20} is written as 20,
    // 0, 20, 20.
    for (const RECT& r : frames) s += Tabbed({r.left, r.top, r.right - r.left, r.bottom - r.top});
    return s;
}

std::string AnimDat(const std::vector<Anim>& anims) {
    std::string s = "Animations=" + std::to_string(anims.size()) + "\n";
    for (size_t i = 0; i < anims.size(); ++i) {
        s += "\nAnimation " + std::to_string(i) + "\n";
        s += "Loop=" + std::to_string(anims[i].loop) + "\n";
        s += "Frames=" + std::to_string(anims[i].frames.size()) + "\n";
        s += "x\ty\tw\th\tdelay\n";
        for (const Frame& f : anims[i].frames) s += Tabbed({f.x, f.y, f.w, f.h, f.delay});
    }
    return s;
}

// Row lengths are not checked here, so a misshapen maze is written just as given.
std::string MazeText(const std::vector<std::string>& rows) {
    std::string s;
    for (const std::string& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c) s += '\t';
            s += row[c];
        }
        s += "\r\n";  // as a text editor on the old platform writes it
    }
    return s;
}

std::vector<std::string> EmptyMaze() {
    std::vector<std::string> rows(MAZE_ROWS, std::string(MAZE_COLS, '5'));
    for (int r = 0; r < MAZE_ROWS; ++r) {
        for (int c = 0; c < MAZE_COLS; ++c) {
            if (r == 0 || r == MAZE_ROWS - 1 || c == 0 || c == MAZE_COLS - 1) rows[r][c] = '1';
        }
    }
    return rows;
}

void PutArt() {
    // Ten tiles, each one flat colour.
    PutFile("fx\\tiles.bmp", MakeBmp(200, 20, [](int x, int) { return kTileColour + x / 20; }));
    // Tile 3 is the rectangle 60 to 80, where the image above holds colour 13.
    std::vector<RECT> tiles;
    for (int k = 0; k < 10; ++k) tiles.push_back({20 * k, 0, 20 * k + 20, 20});
    PutFile("fx\\tiles.dat", FrameSheetDat(tiles));

    // Pills: a dot over the cell's eating rectangle, transparent around it.
    PutFile("fx\\pill.bmp", MakeBmp(40, 20, [](int x, int y) {
                // Pixel (28, 8) is in the second frame's dot and gets kPillColour + 1; a pixel
                // outside the dot gets 0.
                return InPillDot(x) && y >= 8 && y < 13 ? kPillColour + x / 20 : 0;
            }));
    PutFile("fx\\pill.dat", AnimDat({{1, Row(2, 3)}}));
    PutFile("fx\\super.bmp", MakeBmp(40, 20, [](int x, int y) {
                return InPillDot(x) && y >= 8 && y < 13 ? kSuperColour + x / 20 : 0;
            }));
    PutFile("fx\\super.dat", AnimDat({{1, Row(2, 3)}}));

    PutFile("fx\\bonus.bmp", MakeBmp(40, 20, [](int x, int) { return kBonusColour + x / 20; }));
    // Two animations of one frame each: the first loops and shows the left half, the second does
    // not loop and shows the right.
    PutFile("fx\\bonus.dat", AnimDat({{1, {{0, 0, 20, 20, 5}}}, {0, {{20, 0, 20, 20, 5}}}}));
    PutFile("fx\\ghostbox.bmp", MakeBmp(20, 20, [](int, int) { return 0; }));
    PutFile("fx\\ghostbox.dat", AnimDat({{1, Row(1, 1)}}));

    PutFile("fx\\player.bmp", MakeBmp(40, 20, [](int, int) { return 70; }));
    // The five animations share the same two frames; only the last one does not loop.
    PutFile(
        "fx\\player.dat",
        AnimDat({{1, Row(2, 4)}, {1, Row(2, 4)}, {1, Row(2, 4)}, {1, Row(2, 4)}, {0, Row(2, 4)}}));

    // Ghost: animation k is painted kGhostColour + k; materialising takes
    // three frames, being eaten two.
    PutFile("fx\\ghost.bmp",
            MakeBmp(20 * GHOST_ANIM_COUNT, 20, [](int x, int) { return kGhostColour + x / 20; }));
    std::vector<Anim> ghost;
    for (int k = 0; k < GHOST_ANIM_COUNT; ++k) {
        const int frames = k == GHOST_ANIM_MATERIALISING ? 3 : k == GHOST_ANIM_EATEN ? 2 : 1;
        // The frames repeat one rectangle, so an animation's length varies while its colour stays
        // the same.
        ghost.push_back({k != GHOST_ANIM_MATERIALISING && k != GHOST_ANIM_EATEN,
                         std::vector<Frame>(frames, Frame{20 * k, 0, 20, 20, 1})});
    }
    PutFile("fx\\ghost.dat", AnimDat(ghost));
}

void PutMaze(const std::vector<std::string>& rows) { PutLevelFile(MazeText(rows)); }

void PutLevelFile(const std::string& text) { PutFile("fx\\level.dat", text); }

void Advance(CFrameTimer& timer, int frames) {
    for (int i = 0; i < frames; ++i) {
        timer.BeginFrame();
        timer.EndFrame();
    }
}

// The input device is set up before the keyboard, which is given its address.
World::World() {
    display.Init();
    input.Init();
    keyboard.Init(&input);
}

// Releases in the reverse order of setup, so that users go before the objects they were given
// pointers to.
World::~World() {
    for (CGhost& g : ghosts) g.Release();
    player.Release();
    level.Release();
    keyboard.Release();
    input.Release();
    display.Release();
}

void World::LoadLevel(const char* levelPath) {
    const LevelFiles files = {"fx\\tiles.bmp", "fx\\tiles.dat", "fx\\pill.bmp",     "fx\\pill.dat",
                              "fx\\super.bmp", "fx\\super.dat", "fx\\bonus.bmp",    "fx\\bonus.dat",
                              levelPath,        "fx\\ghostbox.bmp", "fx\\ghostbox.dat"};
    level.Load(&timer, &display, files);
    level.ResetPills();
}

// Needs LoadLevel first. The player is loaded before the ghosts, as each ghost is given a pointer
// to it.
void World::LoadActors() {
    player.Load(&timer, &display, &keyboard, &level, "fx\\player.bmp", "fx\\player.dat");
    for (CGhost& g : ghosts)
        g.Load(&timer, &display, &level, &player, "fx\\ghost.bmp", "fx\\ghost.dat");
}

void World::Load(const std::vector<std::string>& rows) {
    PutMaze(rows);
    LoadLevel();
    LoadActors();
}

// Letting go of all keys first drops those of an earlier call, so an empty list means no key held.
// The update makes the change visible without a Tick.
void World::Hold(std::initializer_list<int> scanCodes) {
    Headless_ReleaseAllKeys();
    for (int sc : scanCodes) Headless_SetKey(sc, true);
    keyboard.Update();
}

void World::Tick() {
    Advance(timer, 1);
    keyboard.Update();
}

// Rows are pitch bytes apart, which need not equal the width. The coordinates are not checked.
int World::Pixel(int x, int y) const {
    const PSurface* back = display.GetBackBuffer();
    return back->pixels[y * back->pitch + x];
}

// The hook comes first so that a fatal error in the later steps throws too. Clearing must precede
// PutArt, or the art would be lost; the fixed seed makes random choices repeat.
void WorldTest::SetUp() {
    Sys_SetFatalHook(ThrowFatal);
    Headless_Reset();
    Files().Clear();
    PutArt();
    Random_Seed(1);
}

void WorldTest::TearDown() {
    Files().Clear();
    Headless_Reset();
    Sys_SetFatalHook(nullptr);
}

// The world lives on the heap because its members hold pointers to one another: returning it moves
// only the owning pointer, not the objects.
std::unique_ptr<World> WorldTest::MakeWorld(const std::vector<std::string>& rows) {
    auto world = std::make_unique<World>();
    world->Load(rows);
    return world;
}

}  // namespace wt
