#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "core/Random.h"
#include "gfx/ComposeCache.h"
#include "gfx/Rect.h"

namespace wt {
namespace {

// The maze text with one field replaced by arbitrary text.
std::string MazeWithField(int col, int row, const std::string& field) {
    const std::vector<std::string> rows = EmptyMaze();
    std::string s;
    for (int r = 0; r < MAZE_ROWS; ++r) {
        for (int c = 0; c < MAZE_COLS; ++c) {
            if (c) s += '\t';
            s += (c == col && r == row) ? field : std::string(1, rows[r][c]);
        }
        s += '\n';
    }
    return s;
}

class LevelTest : public WorldTest {
protected:
    std::unique_ptr<World> LoadText(const std::string& text) {
        PutLevelFile(text);
        auto world = std::make_unique<World>();
        world->LoadLevel();
        return world;
    }
};

struct CodeCase {
    const char* field;
    int tileLo, tileHi;  // the tile lies in [lo, hi]
    int open;
    int pill;  // 0 none, 1 pill, 2 super pill
};

TEST_F(LevelTest, CellCodesBecomeTilesWallsAndPills) {
    // Only the first character of a field is read: "12" is a wall, "3x" a 3.
    const CodeCase cases[] = {
        {"0", 0, 0, 1, 1}, {"1", 1, 4, 0, 0}, {"2", 2, 2, 1, 0},  {"3", 3, 3, 1, 0},
        {"4", 4, 4, 1, 0}, {"5", 5, 5, 1, 0}, {"6", 6, 6, 1, 2},  {"7", 7, 7, 0, 0},
        {"8", 8, 8, 1, 0}, {"9", 9, 9, 1, 0}, {"12", 1, 4, 0, 0}, {"3x", 3, 3, 1, 0},
    };
    for (const CodeCase& k : cases) {
        SCOPED_TRACE(std::string("field '") + k.field + "'");
        auto world = LoadText(MazeWithField(5, 7, k.field));
        const MAZECELL& cell = world->level.GetCell(5, 7);
        EXPECT_GE(cell.nTile, k.tileLo);
        EXPECT_LE(cell.nTile, k.tileHi);
        EXPECT_EQ(cell.bOpen, k.open);
        EXPECT_EQ(cell.bHasPill, k.pill ? 1 : 0);
        EXPECT_EQ(world->level.GetPillsLeft(), k.pill ? 1 : 0);
        if (k.pill) {
            const RECT expected = {158, 148, 163, 153};  // cell at (150, 140)
            EXPECT_EQ(cell.rcPill, expected);
            // The fields after it are still read from the right places.
            EXPECT_EQ(world->level.GetCell(6, 7).nTile, 5);
        }
    }
}

TEST_F(LevelTest, WallCodeDrawsTilesOneToFourAtRandom) {
    auto world = LoadText(MazeText(EmptyMaze()));
    std::set<int> tiles;
    for (int c = 0; c < MAZE_COLS; ++c) {
        const MAZECELL& top = world->level.GetCell(c, 0);
        ASSERT_GE(top.nTile, 1);
        ASSERT_LE(top.nTile, 4);
        EXPECT_EQ(top.bOpen, 0);
        tiles.insert(top.nTile);
    }
    EXPECT_GT(tiles.size(), 1u);
}

TEST_F(LevelTest, PillEverywhereInsideTheRing) {
    std::vector<std::string> rows = EmptyMaze();
    for (int r = 1; r < MAZE_ROWS - 1; ++r)
        for (int c = 1; c < MAZE_COLS - 1; ++c) rows[r][c] = '0';
    auto world = LoadText(MazeText(rows));
    EXPECT_EQ(world->level.GetPillsLeft(), 25 * 21);
    EXPECT_EQ(world->level.HitsWall({71, 21, 569, 439}), 0);
    EXPECT_EQ(world->level.GetCell(13, 12).pt.x, 310);
    EXPECT_EQ(world->level.GetCell(13, 12).pt.y, 240);
}

TEST_F(LevelTest, RefusesFilesTheMazeCannotUse) {
    std::vector<std::string> ring = EmptyMaze();
    ring[0][3] = '5';
    std::vector<std::string> ringPill = EmptyMaze();
    ringPill[12][26] = '0';
    std::vector<std::string> shortFile = EmptyMaze();
    shortFile.pop_back();
    std::string shortLine = MazeText(EmptyMaze());
    shortLine.erase(shortLine.find("\t1\r\n"), 2);  // the first line loses its last field

    struct Case {
        const char* name;
        std::string text;
        const char* expect;
    } cases[] = {
        {"22 lines", MazeText(shortFile), "fx\\level.dat: has 22 lines"},
        {"26 fields", shortLine, "fx\\level.dat: line 1 has only 26 of the 27 fields"},
        {"blank line", MazeText(EmptyMaze()).insert(0, "\n"),
         "fx\\level.dat: line 1 has only 0 of the 27 fields"},
        {"open ring", MazeText(ring),
         "fx\\level.dat: open cell on the outer ring at column 3, row 0"},
        {"pill on ring", MazeText(ringPill), "column 26, row 12"},
        {"empty", "", "fx\\level.dat: has 0 lines"},
        // An empty last field reads as a pill, which opens the ring.
        {"trailing TAB", MazeWithField(26, 4, ""), "open cell on the outer ring at column 26, row 4"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string message = FatalMessageOf([&] { LoadText(k.text); });
        EXPECT_NE(message.find(k.expect), std::string::npos) << message;
    }

    EXPECT_EQ(GameMessage(FatalMessageOf([&] {
                  World world;
                  world.LoadLevel("fx\\missing.dat");
              })),
              "fx\\missing.dat cannot be found!");
}

TEST_F(LevelTest, ANonDigitFieldReadsAsAPill) {
    for (const char* field : {"x", "", " 5", "-"}) {
        SCOPED_TRACE(std::string("field '") + field + "'");
        auto world = LoadText(MazeWithField(5, 7, field));
        EXPECT_EQ(world->level.GetCell(5, 7).nTile, 0);
        EXPECT_EQ(world->level.GetCell(5, 7).bOpen, 1);
        EXPECT_EQ(world->level.GetCell(5, 7).bHasPill, 1);
        EXPECT_EQ(world->level.GetCell(6, 7).nTile, EmptyMaze()[7][6] - '0');
    }
}

TEST_F(LevelTest, AcceptsExtraFieldsAndLines) {
    std::string text;
    for (const std::string& row : EmptyMaze()) {
        for (char ch : row) text += std::string(1, ch) + "\t";
        text += "5\t5\n";  // two fields beyond the 27th
    }
    text += "garbage after the last row\n";
    auto world = LoadText(text);
    EXPECT_EQ(world->level.GetCell(26, 5).bOpen, 0);
    EXPECT_EQ(world->level.GetCell(25, 5).nTile, 5);
}

TEST_F(LevelTest, RefusesCodesWithoutATile) {
    // Nine tiles: code 9 has none, and the flash tile 8 is still there.
    std::vector<RECT> tiles;
    for (int k = 0; k < 9; ++k) tiles.push_back({20 * k, 0, 20 * k + 20, 20});
    PutFile("fx\\tiles.dat", FrameSheetDat(tiles));
    EXPECT_NE(FatalMessageOf([&] {
                  LoadText(MazeWithField(4, 4, "9"));
              }).find("fx\\level.dat: code 9 at column 4, row 4 has no tile"),
              std::string::npos);
    EXPECT_EQ(FatalMessageOf([&] { LoadText(MazeWithField(4, 4, "8")); }), "");

    tiles.pop_back();
    PutFile("fx\\tiles.dat", FrameSheetDat(tiles));
    EXPECT_EQ(FatalMessageOf([&] { LoadText(MazeText(EmptyMaze())); }),
              "fx\\tiles.dat: the maze needs tiles 0 to 8!");
}

TEST_F(LevelTest, RefusesSpritesWithoutTheirAnimations) {
    PutFile("fx\\bonus.dat", AnimDat({{1, {{0, 0, 20, 20, 5}}}}));  // no "gone" animation
    EXPECT_NE(FatalMessageOf([&] { LoadText(MazeText(EmptyMaze())); }).find("fx\\bonus.dat"),
              std::string::npos);
    PutArt();
    PutFile("fx\\pill.dat", AnimDat({{1, {}}}));
    EXPECT_NE(FatalMessageOf([&] { LoadText(MazeWithField(3, 3, "0")); }).find("fx\\pill.dat"),
              std::string::npos);
}

TEST_F(LevelTest, WallContactCountsTouchingEdges) {
    // A wall at column 5, row 5: x 150..170, y 100..120.
    auto world = LoadText(MazeWithField(5, 5, "1"));
    struct Case {
        RECT r;
        int hits;
    } cases[] = {
        {{171, 101, 189, 119}, 0}, {{170, 101, 188, 119}, 1},  // right side
        {{131, 101, 149, 119}, 0}, {{132, 101, 150, 119}, 1},  // left side
        {{151, 81, 169, 99}, 0},   {{151, 82, 169, 100}, 1},   // above
        {{151, 121, 169, 139}, 0}, {{151, 120, 169, 138}, 1},  // below
        {{155, 105, 165, 115}, 1},                             // inside
        {{0, 100, 40, 120}, 0},                                // left of the grid
        {{71, 21, 89, 39}, 0},                                 // flush in the top-left corner
        {{70, 21, 88, 39}, 1},                                 // touching the ring
    };
    for (const Case& k : cases) {
        EXPECT_EQ(world->level.HitsWall(k.r), k.hits)
            << k.r.left << "," << k.r.top << "," << k.r.right << "," << k.r.bottom;
    }
}

// The wall test looks only at the cells around the rect; it must answer as
// a look at every cell would, for any rect: touching, straddling, inverted,
// partly or wholly off the grid, huge.
TEST_F(LevelTest, WallContactAsEveryCellWouldSay) {
    std::vector<std::string> rows = EmptyMaze();
    Random_Seed(11);
    for (int r = 1; r < MAZE_ROWS - 1; ++r)
        for (int c = 1; c < MAZE_COLS - 1; ++c)
            if (RandomRange(0, 3) == 0) rows[r][c] = '1';
    auto world = LoadText(MazeText(rows));
    const CLevel& level = world->level;
    const auto everyCell = [&level](const RECT& rect) {
        for (int r = 0; r < MAZE_ROWS; ++r)
            for (int c = 0; c < MAZE_COLS; ++c) {
                const MAZECELL& cell = level.GetCell(c, r);
                if (!cell.bOpen && RectsOverlap(rect, {cell.pt.x, cell.pt.y, cell.pt.x + 20, cell.pt.y + 20})) return 1;
            }
        return 0;
    };
    std::vector<RECT> rects = {{-100000, -100000, 100000, 100000}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                               {600, 200, 40, 100},  {-40, -40, -21, -21}, {590, 460, 700, 700},
                               {-20, 0, 0, 20},       {30, -20, 50, 0}};
    Random_Seed(12);
    for (int i = 0; i < 20000; ++i) {
        const int x = RandomRange(-60, 660), y = RandomRange(-60, 540);
        const int w = RandomRange(-25, 45), h = RandomRange(-25, 45);
        rects.push_back({x, y, x + w, y + h});
        // On the grid's lines, as actors' boxes meet walls.
        const int gx = MAZE_LEFT + 20 * RandomRange(-2, 28) + RandomRange(-1, 1), gy = 20 * RandomRange(-2, 24) + RandomRange(-1, 1);
        rects.push_back({gx, gy, gx + 18, gy + 18});
    }
    int hits = 0;
    for (const RECT& r : rects) {
        const int want = everyCell(r);
        hits += want;
        ASSERT_EQ(level.HitsWall(r), want) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    EXPECT_GT(hits, 1000);
    EXPECT_LT(hits, static_cast<int>(rects.size()) - 1000);
}

// The mouth tries only the cells around it, with the answer a look at every
// cell in reading order gives: which pill goes (the first one it overlaps),
// for any rectangle, inverted and far-off ones too.
TEST_F(LevelTest, EatingFindsThePillEveryCellWouldGive) {
    std::vector<std::string> rows = EmptyMaze();
    Random_Seed(21);
    for (int r = 1; r < MAZE_ROWS - 1; ++r)
        for (int c = 1; c < MAZE_COLS - 1; ++c) rows[r][c] = RandomRange(0, 4) == 0 ? '6' : '0';
    auto world = LoadText(MazeText(rows));
    CLevel& level = world->level;
    const auto firstPill = [&level](const RECT& mouth) {
        for (int r = 0; r < MAZE_ROWS; ++r)
            for (int c = 0; c < MAZE_COLS; ++c) {
                const MAZECELL& cell = level.GetCell(c, r);
                if (cell.bPillPresent && RectsOverlap(mouth, cell.rcPill)) return c * 100 + r;
            }
        return -1;
    };
    std::vector<RECT> mouths = {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {600, 200, 40, 100}, {-40, -40, -21, -21},
                                {163, 13, 158, 8}, {590, 460, 700, 700}, {70, 0, 70, 0}};
    Random_Seed(22);
    for (int i = 0; i < 6000; ++i) {
        const int x = RandomRange(-40, 640), y = RandomRange(-40, 500);
        mouths.push_back({x, y, x + RandomRange(-12, 30), y + RandomRange(-12, 30)});
    }
    int eaten = 0;
    for (const RECT& m : mouths) {
        const int want = firstPill(m);
        const int left = level.GetPillsLeft();
        const EatResult got = level.Eat(m);
        ASSERT_EQ(got != EAT_NOTHING, want >= 0) << m.left << "," << m.top << "," << m.right << "," << m.bottom;
        if (want < 0) continue;
        ++eaten;
        ASSERT_EQ(level.GetCell(want / 100, want % 100).bPillPresent, 0) << m.left << "," << m.top;
        ASSERT_EQ(got, level.GetCell(want / 100, want % 100).nTile == TILE_SUPER_PILL ? EAT_SUPER_PILL : EAT_PILL);
        ASSERT_EQ(level.GetPillsLeft(), left - 1);
        if (level.GetPillsLeft() < 100) level.ResetPills();
    }
    EXPECT_GT(eaten, 500);
}

TEST_F(LevelTest, EatsOnePillPerCallInReadingOrder) {
    std::vector<std::string> rows = EmptyMaze();
    rows[5][5] = '0';
    rows[5][6] = '0';
    rows[6][5] = '6';
    auto world = LoadText(MazeText(rows));
    CLevel& level = world->level;
    ASSERT_EQ(level.GetPillsLeft(), 3);
    // Overlaps all three eating rectangles.
    const RECT mouth = {155, 105, 180, 130};

    EXPECT_EQ(level.Eat(mouth), 1);
    EXPECT_EQ(level.GetCell(5, 5).bPillPresent, 0);
    EXPECT_EQ(level.GetCell(6, 5).bPillPresent, 1);
    EXPECT_EQ(level.Eat(mouth), 1);
    EXPECT_EQ(level.GetCell(6, 5).bPillPresent, 0);
    EXPECT_EQ(level.GetPillsLeft(), 1);
    EXPECT_EQ(level.Eat(mouth), 2);
    EXPECT_EQ(level.Eat(mouth), 0);
    EXPECT_EQ(level.GetPillsLeft(), 0);

    level.ResetPills();
    EXPECT_EQ(level.GetPillsLeft(), 3);
    EXPECT_EQ(level.GetCell(6, 6).bPillPresent, 0);  // no pill there to restore
    // Edge contact eats: the mouth's right edge on the pill's left edge.
    EXPECT_EQ(level.Eat({150, 108, 158, 113}), 1);
}

TEST_F(LevelTest, BonusWaitsShowsAndExpiresOnce) {
    auto world = LoadText(MazeText(EmptyMaze()));
    CLevel& level = world->level;
    const RECT onBonus = {318, 188, 323, 193};

    level.ScheduleBonus(9);
    const int start = world->timer.GetFrameCount();
    EXPECT_GE(level.GetBonusAppear() - start, 300);
    EXPECT_LE(level.GetBonusAppear() - start, 4000);
    EXPECT_EQ(level.GetBonusExpire() - level.GetBonusAppear(), 150);

    Advance(world->timer, level.GetBonusAppear() - 1 - start);
    EXPECT_EQ(level.UpdateBonus(), 0);
    EXPECT_EQ(level.Eat(onBonus), 0);  // still waiting
    Advance(world->timer, 1);
    EXPECT_EQ(level.UpdateBonus(), 1);
    EXPECT_EQ(level.UpdateBonus(), 0);
    EXPECT_EQ(level.GetBonusState(), 1);

    Advance(world->timer, 149);
    EXPECT_EQ(level.UpdateBonus(), 0);
    Advance(world->timer, 1);
    EXPECT_EQ(level.UpdateBonus(), 2);
    EXPECT_EQ(level.Eat(onBonus), 0);  // gone
    Advance(world->timer, 10);
    EXPECT_EQ(level.UpdateBonus(), 0);
    EXPECT_EQ(level.GetBonusState(), 2);
}

TEST_F(LevelTest, EatenBonusNeverExpires) {
    auto world = LoadText(MazeText(EmptyMaze()));
    CLevel& level = world->level;
    level.ScheduleBonus(0);
    EXPECT_EQ(level.GetBonusExpire() - level.GetBonusAppear(), 600);
    Advance(world->timer, level.GetBonusAppear() - world->timer.GetFrameCount());
    ASSERT_EQ(level.UpdateBonus(), 1);
    EXPECT_EQ(level.Eat({300, 170, 315, 185}), 3);  // touches the bonus rectangle's corner
    EXPECT_EQ(level.GetBonusState(), 2);
    Advance(world->timer, 700);
    EXPECT_EQ(level.UpdateBonus(), 0);

    // A new schedule starts over.
    level.ScheduleBonus(0);
    EXPECT_EQ(level.GetBonusState(), 0);
}

TEST_F(LevelTest, BonusAppearsWithinItsBoundsForEverySeed) {
    auto world = LoadText(MazeText(EmptyMaze()));
    for (unsigned seed = 0; seed < 300; ++seed) {
        Random_Seed(seed);
        world->level.ScheduleBonus(4);
        const int wait = world->level.GetBonusAppear() - world->timer.GetFrameCount();
        ASSERT_GE(wait, 300);
        ASSERT_LE(wait, 4000);
    }
}

TEST_F(LevelTest, DifficultyTable) {
    auto world = LoadText(MazeText(EmptyMaze()));
    const CLevel& level = world->level;
    struct Row {
        int index, chase, release, fright, bonus;
    } rows[] = {{0, 50, 100, 600, 600}, {4, 30, 60, 400, 400}, {9, 5, 10, 150, 150}};
    for (const Row& r : rows) {
        EXPECT_EQ(level.GetChaseThreshold(r.index), r.chase);
        EXPECT_EQ(level.GetReleaseInterval(r.index), r.release);
        EXPECT_EQ(level.GetFrightenedTime(r.index), r.fright);
        EXPECT_EQ(level.GetBonusTime(r.index), r.bonus);
    }
    // Out of range indices read the nearest row instead of past the table,
    // from exactly one past either end on.
    const struct {
        int index, row;
    } clamped[] = {{LEVEL_PARAM_ROWS, 9}, {LEVEL_PARAM_ROWS + 1, 9}, {12, 9}, {INT_MAX, 9},
                   {-1, 0},               {-2, 0},                   {INT_MIN, 0}};
    for (const auto& c : clamped) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(level.GetChaseThreshold(c.index), level.GetChaseThreshold(c.row));
        EXPECT_EQ(level.GetReleaseInterval(c.index), level.GetReleaseInterval(c.row));
        EXPECT_EQ(level.GetFrightenedTime(c.index), level.GetFrightenedTime(c.row));
        EXPECT_EQ(level.GetBonusTime(c.index), level.GetBonusTime(c.row));
    }
}

TEST_F(LevelTest, DrawShowsTilesPillsAndBonus) {
    std::vector<std::string> rows = EmptyMaze();
    rows[3][3] = '7';
    rows[4][4] = '0';
    rows[4][6] = '0';
    auto world = LoadText(MazeText(rows));
    CLevel& level = world->level;
    World& w = *world;
    const MAZECELL& a = level.GetCell(4, 4);  // at (130, 80)
    const MAZECELL& b = level.GetCell(6, 4);  // at (170, 80)
    const int frameA = a.nPillFrame, frameB = b.nPillFrame;
    ASSERT_GE(frameA, 0);
    ASSERT_LE(frameA, 1);

    w.display.Clear(0);
    level.Draw();
    EXPECT_EQ(w.Pixel(115, 65), 0);                     // the invisible wall draws nothing
    EXPECT_EQ(w.Pixel(131, 81), kTileColour + 0);       // pill cell's tile
    EXPECT_EQ(w.Pixel(140, 90), kPillColour + frameA);  // its pill, at its own frame
    EXPECT_EQ(w.Pixel(180, 90), kPillColour + frameB);
    EXPECT_EQ(w.Pixel(200, 200), kTileColour + 5);
    EXPECT_EQ(w.Pixel(315, 185), kTileColour + 5);  // no bonus yet
    // Each pill advanced its own frame once (a fresh pill changes at once).
    EXPECT_EQ(a.nPillFrame, 1 - frameA);
    EXPECT_EQ(b.nPillFrame, 1 - frameB);

    // Within the 3-frame delay a pill keeps its frame; an eaten pill is not drawn
    // and the other keeps its own timing.
    ASSERT_EQ(level.Eat(a.rcPill), 1);
    Advance(w.timer, 2);
    w.display.Clear(0);
    level.Draw();
    EXPECT_EQ(w.Pixel(140, 90), kTileColour + 0);
    EXPECT_EQ(w.Pixel(180, 90), kPillColour + 1 - frameB);
    EXPECT_EQ(b.nPillFrame, 1 - frameB);

    level.ScheduleBonus(0);
    Advance(w.timer, level.GetBonusAppear() - w.timer.GetFrameCount());
    ASSERT_EQ(level.UpdateBonus(), 1);
    level.Draw();
    EXPECT_EQ(w.Pixel(315, 185), kBonusColour + 0);
    ASSERT_EQ(level.Eat({318, 188, 323, 193}), 3);
    level.Draw();
    EXPECT_EQ(w.Pixel(315, 185), kBonusColour + 1);  // the "gone" animation stays drawn
}

// A maze with walls of random tiles, an invisible wall, pills, a super pill
// and an eaten pill, drawn twice 5 frames apart; the two screens.
std::vector<std::vector<uint8_t>> DrawTwice() {
    std::vector<std::string> rows = EmptyMaze();
    rows[3][3] = '7';
    rows[5][5] = '1';
    for (int c = 2; c < 12; ++c) rows[8][c] = '0';
    rows[9][4] = '6';
    Random_Seed(7);  // the same wall tiles and pill frames for every fixture
    PutMaze(rows);
    World w;
    w.LoadLevel();
    w.level.Eat(w.level.GetCell(2, 8).rcPill);
    std::vector<std::vector<uint8_t>> screens;
    for (int i = 0; i < 2; ++i) {
        w.display.Clear(0);
        w.level.Draw();
        const PSurface* back = w.display.GetBackBuffer();
        std::vector<uint8_t> screen(VIDEO_WIDTH * VIDEO_HEIGHT);
        for (int y = 0; y < VIDEO_HEIGHT; ++y)
            for (int x = 0; x < VIDEO_WIDTH; ++x) screen[y * VIDEO_WIDTH + x] = back->pixels[y * back->pitch + x];
        screens.push_back(screen);
        Advance(w.timer, 5);
    }
    return screens;
}

// DrawScreen over whatever the back buffer held shows what a clear to black
// and Draw show, frame after frame: tiles with holes, the animated ghost box
// under the maze's holes and over its edges, pills with their frames, an
// eaten one, the bonus.
TEST_F(LevelTest, DrawScreenShowsWhatAClearAndDrawShow) {
    PutArt();
    PutFile("fx\\tiles.bmp", MakeBmp(200, 20, [](int x, int y) { return (x + y) % 3 == 0 ? 0 : kTileColour + x / 20; }));
    PutFile("fx\\ghostbox.bmp", MakeBmp(60, 30, [](int x, int y) { return (x * y) % 4 == 0 ? 0 : 60 + x / 30; }));
    PutFile("fx\\ghostbox.dat", AnimDat({{1, {{0, 0, 30, 30, 1}, {30, 0, 30, 30, 1}}}}));
    std::vector<std::string> rows = EmptyMaze();
    for (int c = 9; c < 17; ++c) rows[11][c] = '0';  // pills under the ghost box (290, 200)
    for (int r = 8; r < 13; ++r) rows[r][11] = '1';  // walls of random tiles through it
    rows[9][15] = '6';
    rows[3][3] = '7';
    PutMaze(rows);
    // Both ways DrawScreen can go: from the screen it keeps between draws,
    // and composed whole.
    struct CachesBackOn {
        ~CachesBackOn() { Gfx_SetComposeCaches(true); }
    } restore;
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept screen" : "whole compose");
        Gfx_SetComposeCaches(kept);
        World cleared, drawn;
        for (World* w : {&cleared, &drawn}) {
            Random_Seed(7);  // the same tiles and pill frames
            w->LoadLevel();
            w->level.ScheduleBonus(0);
        }
        for (int frame = 0; frame < 40; ++frame) {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            for (World* w : {&cleared, &drawn}) {
                if (frame == 5) {
                    ASSERT_EQ(w->level.Eat(w->level.GetCell(10, 11).rcPill), 1);
                }
                if (frame == 20) {
                    Advance(w->timer, w->level.GetBonusAppear() - w->timer.GetFrameCount());
                    ASSERT_EQ(w->level.UpdateBonus(), 1);
                }
            }
            cleared.display.Clear(0);
            cleared.level.Draw();
            // Drawn over what the last DrawScreen left: a pattern everywhere
            // (through a lock) every fourth frame, else a few boxes, as
            // actors and text are drawn over it.
            PSurface* back = drawn.display.GetBackBuffer();
            if (frame % 4 == 0) {
                uint8_t* pixels = nullptr;
                int pitch = 0;
                ASSERT_TRUE(Surf_Lock(back, &pixels, &pitch));
                for (int y = 0; y < back->height; ++y)
                    for (int x = 0; x < back->width; ++x) pixels[y * pitch + x] = static_cast<uint8_t>(x * 7 + y);
                Surf_Unlock(back);
            } else {
                for (int k = 0; k < 3; ++k) {
                    const int x = (frame * 53 + k * 211) % 600, y = (frame * 31 + k * 97) % 440;
                    const RECT box = {x, y, x + 12 + 9 * k, y + 20};
                    Surf_Fill(back, &box, static_cast<uint8_t>(200 + k));
                }
            }
            drawn.level.DrawScreen();
            int differ = 0, first = -1;
            for (int y = 0; y < VIDEO_HEIGHT; ++y)
                for (int x = 0; x < VIDEO_WIDTH; ++x)
                    if (cleared.Pixel(x, y) != drawn.Pixel(x, y) && differ++ == 0) first = y * VIDEO_WIDTH + x;
            ASSERT_EQ(differ, 0) << "first at (" << first % VIDEO_WIDTH << ", " << first / VIDEO_WIDTH << ")";
            for (World* w : {&cleared, &drawn}) Advance(w->timer, 1);
        }
        // The ghost box showed through a hole of the maze.
        EXPECT_GE(drawn.Pixel(291, 201), 60);
    }
}

// Ten 20 x 20 tiles as the fixture has them, and an eleventh of w x h that
// no maze code uses (any size beyond a cell turns the composed background off).
void PutTilesWithSpare(int w, int h) {
    std::vector<RECT> tiles;
    for (int k = 0; k < 10; ++k) tiles.push_back({20 * k, 0, 20 * k + 20, 20});
    tiles.push_back({0, 0, w, h});
    PutFile("fx\\tiles.dat", FrameSheetDat(tiles));
}

// Where both can draw the maze, the cell-by-cell drawing (used when a tile
// or a pill does not fit its cell) gives the same screens as the composed
// background: walls, tiles, pills and their frames, to the pixel.
TEST_F(LevelTest, CellByCellDrawingMatchesTheComposedBackground) {
    const auto composed = DrawTwice();
    struct Case {
        const char* what;
        void (*put)();
    };
    const Case cases[] = {
        {"a spare tile wider than a cell", [] { PutTilesWithSpare(30, 20); }},
        {"a spare tile taller than a cell", [] { PutTilesWithSpare(20, 21); }},
        {"a pill frame larger than a cell", [] {
             // Frame 2 is 21 wide, but its colour beyond the cell's 20 pixels is
             // transparent, and the maze starts every pill on frames 0 and 1.
             PutFile("fx\\pill.bmp", MakeBmp(61, 20, [](int x, int y) {
                         return x < 40 && (x % 20) >= 8 && (x % 20) < 13 && y >= 8 && y < 13 ? kPillColour + x / 20 : 0;
                     }));
             PutFile("fx\\pill.dat", AnimDat({{1, {{0, 0, 20, 20, 3}, {20, 0, 20, 20, 3}}}}));
             PutFile("fx\\super.dat", AnimDat({{1, {{0, 0, 20, 20, 3}, {20, 0, 20, 20, 3}, {0, 0, 21, 20, 0}}}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutArt();
        c.put();
        const auto cellByCell = DrawTwice();
        for (int i = 0; i < 2; ++i) {
            int differ = 0, first = -1;
            for (size_t p = 0; p < composed[i].size(); ++p) {
                if (composed[i][p] == cellByCell[i][p]) continue;
                if (first < 0) first = static_cast<int>(p);
                ++differ;
            }
            EXPECT_EQ(differ, 0) << "draw " << i << ": first at (" << first % VIDEO_WIDTH << ", "
                                 << first / VIDEO_WIDTH << ")";
        }
    }
}

// Tiles of 24 x 24 reach 4 pixels into the cells to the right and below:
// cells are drawn in reading order, each tile with its pill over it, so a
// later cell covers the overhang of an earlier one, and the last column's
// tiles show beyond the maze.
TEST_F(LevelTest, TilesLargerThanACellDrawCellByCellInReadingOrder) {
    PutFile("fx\\tiles.bmp", MakeBmp(240, 24, [](int x, int) { return kTileColour + x / 24; }));
    std::vector<RECT> tiles;
    for (int k = 0; k < 10; ++k) tiles.push_back({24 * k, 0, 24 * k + 24, 24});
    PutFile("fx\\tiles.dat", FrameSheetDat(tiles));
    std::vector<std::string> rows = EmptyMaze();
    rows[4][4] = '0';
    rows[4][5] = '6';
    rows[4][6] = '7';  // draws nothing: the pill cell's overhang shows
    rows[4][7] = '0';
    auto world = LoadText(MazeText(rows));
    World& w = *world;
    const MAZECELL& pill = w.level.GetCell(4, 4);    // at (130, 80)
    const MAZECELL& super = w.level.GetCell(5, 4);   // at (150, 80)
    const MAZECELL& eaten = w.level.GetCell(7, 4);   // at (190, 80)
    const int pillFrame = pill.nPillFrame, superFrame = super.nPillFrame;
    ASSERT_EQ(w.level.Eat(eaten.rcPill), 1);
    w.display.Clear(0);
    w.level.Draw();

    EXPECT_EQ(w.Pixel(131, 81), kTileColour + 0);                  // the pill cell's tile
    EXPECT_EQ(w.Pixel(140, 90), kPillColour + pillFrame);          // its pill over it
    EXPECT_EQ(w.Pixel(160, 90), kSuperColour + superFrame);        // the super pill
    EXPECT_EQ(w.Pixel(151, 81), kTileColour + 6);                  // covers the pill tile's overhang
    EXPECT_EQ(w.Pixel(172, 86), kTileColour + 6);                  // the super tile's overhang, over the invisible wall
    EXPECT_EQ(w.Pixel(176, 86), 0);                                // the rest of the invisible wall
    EXPECT_EQ(w.Pixel(200, 90), kTileColour + 0);                  // eaten: the tile alone
    EXPECT_EQ(w.Pixel(60, 10), kTileColour + w.level.GetCell(0, 0).nTile);  // the ring's walls
    EXPECT_EQ(w.Pixel(100, 100), kTileColour + 5);                  // open cells
    EXPECT_EQ(w.Pixel(592, 30), kTileColour + w.level.GetCell(26, 1).nTile);  // beyond the last column
    EXPECT_EQ(w.Pixel(60, 462), kTileColour + w.level.GetCell(0, 22).nTile);  // below the last row
    EXPECT_EQ(w.Pixel(596, 30), 0);
}

// A pill animation without a loop runs to its last frame and stays there.
TEST_F(LevelTest, APillAnimationWithoutALoopStopsOnItsLastFrame) {
    PutFile("fx\\pill.bmp", MakeBmp(60, 20, [](int x, int y) {
                return (x % 20) >= 8 && (x % 20) < 13 && y >= 8 && y < 13 ? kPillColour + x / 20 : 0;
            }));
    PutFile("fx\\pill.dat", AnimDat({{0, {{0, 0, 20, 20, 2}, {20, 0, 20, 20, 2}, {40, 0, 20, 20, 2}}}}));
    std::vector<std::string> rows = EmptyMaze();
    rows[4][4] = '0';
    auto world = LoadText(MazeText(rows));
    World& w = *world;
    const MAZECELL& cell = w.level.GetCell(4, 4);
    std::vector<int> shown;
    for (int i = 0; i < 20; ++i) {
        w.level.Draw();
        shown.push_back(w.Pixel(140, 90) - kPillColour);
        Advance(w.timer, 1);
    }
    ASSERT_GE(shown[0], 0);
    ASSERT_LE(shown[0], 2);
    // From its start frame on, one frame per two draws, then the last for good.
    for (int i = 1; i < 20; ++i) {
        EXPECT_TRUE(shown[i] == shown[i - 1] || shown[i] == shown[i - 1] + 1) << "draw " << i;
        EXPECT_LE(shown[i], 2) << "draw " << i;
    }
    for (int i = 8; i < 20; ++i) EXPECT_EQ(shown[i], 2) << "draw " << i;
    EXPECT_EQ(cell.nPillFrame, 2);
}

TEST_F(LevelTest, FlashingTogglesEveryTenFrames) {
    auto world = LoadText(MazeText(EmptyMaze()));
    World& w = *world;
    std::vector<int> phase;
    for (int i = 0; i < 31; ++i) {
        w.level.DrawFlashing();
        const int open = w.Pixel(200, 200);
        ASSERT_TRUE(open == kTileColour + 5 || open == kTileColour + 8) << open;
        EXPECT_EQ(open == kTileColour + 5, w.level.IsFlashOn() == 1);
        EXPECT_EQ(w.Pixel(60, 10), kTileColour + w.level.GetCell(0, 0).nTile);  // walls stay
        phase.push_back(w.level.IsFlashOn());
        Advance(w.timer, 1);
    }
    // The first call toggles on; then every tenth frame.
    for (int i = 0; i < 31; ++i) EXPECT_EQ(phase[i], (i / 10) % 2 == 0 ? 1 : 0) << "frame " << i;
}

TEST_F(LevelTest, BorderDrawsOnlyTheOuterRing) {
    auto world = LoadText(MazeWithField(26, 11, "7"));
    World& w = *world;
    w.display.Clear(0);
    w.level.DrawBorder();
    EXPECT_EQ(w.Pixel(60, 230), kTileColour + w.level.GetCell(0, 11).nTile);
    EXPECT_EQ(w.Pixel(580, 230), kTileColour + 7);  // the invisible wall shows here
    EXPECT_EQ(w.Pixel(80, 230), 0);
}

}  // namespace
}  // namespace wt
