#pragma once
// In-process play on a test maze: the game runner with the test's own
// level.dat, started from the title with Return, a driver called after
// every pass that sees the probe and steers through the keys.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/Game.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "support/GameRunner.h"

// Cell codes of a test maze, [row][col]. Starts as solid wall with a top row
// of invisible walls, so the HUD is drawn over black.
struct TestMaze {
    char cells[MAZE_ROWS][MAZE_COLS];

    TestMaze();
    void Set(int col, int row, char code) { cells[row][col] = code; }
    void Row(int row, int fromCol, int toCol, char code);
    void Col(int col, int fromRow, int toRow, char code);
    // Open for the player and the ghosts (what a BFS may walk on).
    bool Open(int col, int row) const;
    std::string Text() const;  // the level.dat text
    // The ghost box (cols 12..14, rows 10..12) with its exit cell (13, 9)
    // walled in: the ghosts walk out and stand there for good.
    void AddTrapBox();
    // The ghost box inside a closed ring (cols 11..15, rows 9..13): the
    // ghosts circle it and never meet the player.
    void AddRingBox();
    // A lane above the box exit (column 13, rows 3..9) that the ghosts walk
    // up one by one towards a player waiting at its foot (13, 9), where the
    // box wall stops the player; the player comes in along row 7. Super pill
    // A beside the start (12, 19), B up the lane (13, 5), and one pill out of
    // reach (1, 1) so that the level never ends.
    static TestMaze Lane();
};

class MazeGame {
public:
    using Driver = std::function<void(MazeGame& rig, const PassProbe& probe)>;

    MazeGame() = default;
    MazeGame(const MazeGame&) = delete;
    MazeGame& operator=(const MazeGame&) = delete;

    void WriteMaze(const TestMaze& maze);
    const TestMaze& Maze() const { return m_maze; }

    // Runs the game from the title screen: Return at pass 1 starts level 1;
    // the driver runs after every pass; the window closes when the driver
    // calls Stop, or after maxPasses.
    void Run(const Driver& driver, int maxPasses);

    // Only while Run runs (from the driver).
    CGame& Game() { return m_runner.Game(); }
    const std::vector<PassRecord>& Passes() const { return m_runner.Passes(); }
    int PassCount() const { return m_runner.PassCount(); }
    void Stop() { m_runner.Stop(); }

    // Holds one key (scan code), releasing every other key held by the rig.
    void Hold(int scanCode);
    void ReleaseKeys();
    // On a cell boundary, holds the key towards the next cell of a shortest
    // open way to (col, row). True when the player is on that cell.
    bool SteerTo(const PassProbe& probe, int col, int row);

    // The frame presented in the pass that just ended (640 x 480 indices).
    static const uint8_t* Frame() { return Headless_GetPresentedPixels(); }
    const std::string& Dir() const { return m_runner.Dir(); }

    // Makes the next RandomRange(300, 4000) give `delay`, other draws
    // untouched: the bonus item of the level that starts in the next pass
    // then appears `delay` frames after that start. Call it in the pass that
    // shows state 4.
    static void ForceBonusDelay(int delay);

private:
    GameRunner m_runner;
    TestMaze m_maze;
    int m_heldKey = -1;
};

// Text drawn with one of the game's fonts, checked against the glyph pixels
// of the font files themselves (colour key 0).
class FontOracle {
public:
    // Paths relative to the rig's run directory, e.g. "data/font".
    FontOracle(const std::string& dir, const char* name);
    bool Loaded() const { return !m_rects.empty() && !m_chars.empty(); }
    // True when every opaque glyph pixel of text shows at (x, y).
    bool Shows(const uint8_t* frame, int x, int y, const std::string& text) const;

private:
    struct Glyph {
        int x, y, w, h;
    };
    std::vector<Glyph> m_rects;
    std::string m_chars;
    std::vector<uint8_t> m_pixels;  // top-down, m_width wide
    int m_width = 0, m_height = 0;
};

// The frames of an animation sheet (a .bmp with its .dat), compared with
// the screen the same way.
class ArtOracle {
public:
    ArtOracle(const std::string& dir, const char* name);
    int FrameCount() const { return static_cast<int>(m_rects.size()); }
    // The frame whose opaque pixels all show at (x, y), or -1.
    int FrameShown(const uint8_t* frame, int x, int y) const;

private:
    struct Rect {
        int x, y, w, h;
    };
    std::vector<Rect> m_rects;
    std::vector<uint8_t> m_pixels;
    int m_width = 0, m_height = 0;
};

// Cell of a screen position that lies exactly on a cell, else false.
bool OnCell(int x, int y, int* col, int* row);
