#pragma once
// The maze: 27 x 23 cells of 20 pixels read from the level file, with its
// tile sheet, pills, ghost box, bonus item and the per-level difficulty table.
#include <cstdint>

#include "gfx/AnimSprite.h"
#include "gfx/FrameSheet.h"
#include "platform/Types.h"
#include "platform/Video.h"
#include "world/PillSprite.h"

class CDisplay;
class CFrameTimer;

constexpr int MAZE_COLS = 27;
constexpr int MAZE_ROWS = 23;
constexpr int CELL_SIZE = 20;
constexpr int MAZE_LEFT = 50;  // screen x of column 0
constexpr int LEVEL_PARAM_ROWS = 10;

// Tile frames with a meaning of their own.
constexpr int TILE_PILL = 0;
constexpr int TILE_SUPER_PILL = 6;
constexpr int TILE_INVISIBLE_WALL = 7;
constexpr int TILE_FLASH = 8;

struct MAZECELL {
    POINT pt;            // screen position of the top-left pixel
    int nTile;           // tile frame; 0 pill cell, 6 super-pill cell
    int nPillFrame;      // this cell's frame of the shared pill animation
    int32_t nPillNextFrame;  // frame number at which that frame ends
    RECT rcPill;         // eating rectangle; empty without a pill
    int bOpen;           // actors may enter
    int bHasPill;        // starts every level with a pill or super pill
    int bPillPresent;    // that pill is not eaten yet
};

struct LEVELPARAMS {
    int nChaseThreshold;   // chase when a 1..100 roll is at least this
    int nReleaseInterval;  // frames between ghost releases
    int nFrightenedTime;   // frames of a super pill's frightened time
    int nBonusTime;        // frames the bonus item stays
};

// Results of CLevel::Eat: what the mouth found (one thing per call).
enum EatResult { EAT_NOTHING = 0, EAT_PILL = 1, EAT_SUPER_PILL = 2, EAT_BONUS = 3 };

// The bonus item's states (CLevel::GetBonusState) and its two animations.
enum BonusState { BONUS_WAITING = 0, BONUS_SHOWN = 1, BONUS_GONE = 2 };
enum BonusAnim { BONUS_ANIM_SHOWN = 0, BONUS_ANIM_GONE = 1, BONUS_ANIM_COUNT = 2 };

enum BonusEvent { BONUS_NO_CHANGE = 0, BONUS_APPEARED = 1, BONUS_EXPIRED = 2 };

// The files of a maze: its tile sheet, the two pill kinds, the bonus item,
// the cell codes and the ghost box (each image with its .dat).
struct LevelFiles {
    const char* tilesBmp;
    const char* tilesDat;
    const char* pillBmp;
    const char* pillDat;
    const char* superPillBmp;
    const char* superPillDat;
    const char* bonusBmp;
    const char* bonusDat;
    const char* level;
    const char* ghostBoxBmp;
    const char* ghostBoxDat;
};

class CLevel : public CFrameSheet {
public:
    CLevel();
    virtual ~CLevel();

    // Fatal on any file the maze cannot use.
    void Load(CFrameTimer* timer, CDisplay* display, const LevelFiles& files);
    void ResetPills();
    void ScheduleBonus(int levelIndex);
    BonusEvent UpdateBonus();
    EatResult Eat(const RECT& mouth);
    // 1 if rect overlaps a blocking cell (touching edges count).
    int HitsWall(const RECT& rect) const;
    int GetPillsLeft() const { return m_nPillsLeft; }
    // Level indices outside 0..9 read the nearest row.
    int GetChaseThreshold(int levelIndex) const { return Params(levelIndex).nChaseThreshold; }
    int GetReleaseInterval(int levelIndex) const { return Params(levelIndex).nReleaseInterval; }
    int GetFrightenedTime(int levelIndex) const { return Params(levelIndex).nFrightenedTime; }
    int GetBonusTime(int levelIndex) const { return Params(levelIndex).nBonusTime; }
    void Draw();
    // The whole screen as a clear to colour 0 and Draw leave it: where the
    // maze is composed, one copy of it (black wherever no tile is) instead
    // of a clear and a keyed blit.
    void DrawScreen();
    void DrawFlashing();
    void DrawBorder();
    void Release();

    BonusState GetBonusState() const { return m_nBonusState; }
    int GetBonusAppear() const { return m_nBonusAppear; }
    int GetBonusExpire() const { return m_nBonusExpire; }
    int IsFlashOn() const { return m_bFlashOn; }
    // col 0..26, row 0..22; outside, the nearest cell.
    const MAZECELL& GetCell(int col, int row) const;

private:
    const LEVELPARAMS& Params(int levelIndex) const;
    int Now() const;
    void ReadLevelFile(const char* path, int codes[MAZE_COLS][MAZE_ROWS]) const;
    void BuildBackground();
    void DrawPills();
    // DrawScreen from the kept screen: its pills brought to the frames they
    // show now, then one copy of it.
    void DrawKeptScreen(PSurface* back);

    CAnimSprite m_sprGhostBox;
    MAZECELL m_cells[MAZE_COLS][MAZE_ROWS];
    int m_nPillsLeft;
    LEVELPARAMS m_params[LEVEL_PARAM_ROWS];
    int m_bFlashOn;
    int m_nNextFlash;
    CAnimSprite m_sprBonus;
    BonusState m_nBonusState;
    int m_nBonusAppear;
    int m_nBonusExpire;
    CPillSprite m_sprPill;       // shared by every pill cell
    CPillSprite m_sprSuperPill;  // shared by every super-pill cell
    // The maze's tiles composed once at load (they never change while it is
    // drawn normally): one blit a frame instead of one per cell. Null when
    // tiles or pills reach beyond their cell, where the drawing order of
    // the cells would show.
    PSurface* m_pBackground;
    RECT m_rcBackground;
    PKeyRuns m_bgRuns;  // m_rcBackground cut into copied, skipped and blended runs
    RECT m_rcGhostBox;  // on screen: wherever a frame of the ghost box can be
    // The composed maze with every pill in the frame it showed at the last
    // kept draw, unkeyed: a pass copies it whole and mends only the cells
    // whose pill changed (a new frame, eaten, back at a level's start). What
    // it holds is written down per cell, so nothing has to tell it what
    // changed. Pills under the ghost box are not kept (the box is drawn
    // under them every pass). Null without a composed background.
    PSurface* m_pScreen;
    int8_t m_nScreenFrame[MAZE_COLS][MAZE_ROWS];  // the pill frame it shows there, -1 none
    // The ghost box's animation and frame it shows under the maze; -1 none.
    int m_nScreenBoxAnim;
    int m_nScreenBoxFrame;
    struct PillCell {
        MAZECELL* cell;
        const CPillSprite* sprite;
        int8_t* shown;  // its entry of m_nScreenFrame
        bool kept;      // not under the ghost box
    };
    // The kept screen's pill at p in frame (-1: none) instead of the one it shows.
    void MendPill(const PillCell& p, int frame);
    // Per pill kind, a pill cell (its tile with the pill over it) in every
    // frame side by side, made with the kept screen: a frame change is one
    // copy of the few pixels the two frames cover. Null where a kind has no
    // cell.
    PSurface* m_pPillFrames[2];
    int m_nPillCells;
    PillCell m_pillCells[MAZE_COLS * MAZE_ROWS];  // in reading order
    // When a kept pill's frame next ends (pills, super pills), unless a pill
    // changed otherwise since (eaten, back, stepped by a whole compose):
    // until then a kept draw need not look at the pills.
    int32_t m_nPillsDue[2];
    bool m_bPillsChanged;
};
