#pragma once
// Small worlds for the maze tests: images, descriptors and mazes written by
// the test into memory files, loaded through the real classes on the
// headless platform.
#include "support/FatalTrap.h"
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/FrameTimer.h"
#include "gfx/Display.h"
#include "input/Input.h"
#include "input/Keyboard.h"
#include "world/Ghost.h"
#include "world/Level.h"
#include "world/Player.h"

namespace wt {

// Palette indices the fixture images are painted with.
constexpr int kTileColour = 10;  // tile k is painted kTileColour + k
constexpr int kPillColour = 30;  // pill frame k is kPillColour + k
constexpr int kSuperColour = 40;
constexpr int kBonusColour = 50;  // animation k is kBonusColour + k
constexpr int kGhostColour = 80;  // animation k is kGhostColour + k

struct Frame {
    int x, y, w, h, delay;
};
struct Anim {
    int loop;
    std::vector<Frame> frames;
};

// Registers bytes as a memory file under a game path (kept alive here).
void PutFile(const std::string& path, const std::string& bytes);
// An 8-bit bottom-up BMP whose pixel (x, y) is colour(x, y).
std::string MakeBmp(int width, int height, int (*colour)(int x, int y));
std::string FrameSheetDat(const std::vector<RECT>& frames);
std::string AnimDat(const std::vector<Anim>& anims);
// 23 rows of 27 code characters become TAB-separated lines.
std::string MazeText(const std::vector<std::string>& rows);
// A closed ring of walls around open corridor cells (code 5: no pill).
std::vector<std::string> EmptyMaze();

// The fixture art under "fx\...", and the level file at "fx\level.dat".
void PutArt();
void PutMaze(const std::vector<std::string>& rows);
void PutLevelFile(const std::string& text);

// Counts frames on the clock (paced by the virtual tick count).
void Advance(CFrameTimer& timer, int frames);

// Display, clock, keyboard, maze, player and four ghosts of one test.
struct World {
    CDisplay display;
    CFrameTimer timer;
    CInput input;
    CKeyboard keyboard;
    CLevel level;
    CPlayer player;
    CGhost ghosts[4];

    World();
    ~World();
    // Loads the maze from "fx\level.dat" (PutMaze first); levelPath may name
    // another file (the generated maze).
    void LoadLevel(const char* levelPath = "fx\\level.dat");
    void LoadActors();
    void Load(const std::vector<std::string>& rows);
    // Holds exactly the keys given (scan codes) for the next updates.
    void Hold(std::initializer_list<int> scanCodes);
    // One frame: counts it, then reads the keyboard.
    void Tick();
    // The back buffer's pixel.
    int Pixel(int x, int y) const;
};

// Base fixture: a fatal hook that throws, fresh headless state, fixture art.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<World> MakeWorld(const std::vector<std::string>& rows);
};

}  // namespace wt
