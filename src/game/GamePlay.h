#pragma once
// The play flow: new game, level start, get-ready, play, level clear, death
// and respawn, with the maze, the player, the ghosts and their score pop-ups.
// The game object runs it in the play states and borrows its picture for
// the pause dialog, game over and name entry.
#include <cstdint>
#include <string>

#include "game/GameState.h"
#include "gfx/AnimSprite.h"
#include "platform/Types.h"
#include "world/Ghost.h"
#include "world/Level.h"
#include "world/Player.h"

class CBitmapFont;
class CDisplay;
class CFrameTimer;
class CKeyboard;
class CScoreBoard;
class CSoundSet;
struct PassProbe;

// The game's own maze files, in data/.
const LevelFiles& GameLevelFiles();

// A score shown for 250 frames where something was eaten.
struct ScorePopup {
    std::string text;
    POINT at = {0, 0};
    int32_t end = 0;  // frame at which it stops showing
};

// What one pass of the play flow led to.
struct PlayPass {
    GameState next;  // the state of the next pass
    bool mayPause;   // the pass showed play (or resumed it): the pause keys count
};

class CGamePlay {
public:
    CGamePlay();
    CGamePlay(const CGamePlay&) = delete;
    CGamePlay& operator=(const CGamePlay&) = delete;

    // Loads the maze, the actors and the extra-life sign; the other objects
    // are the game's and outlive this one.
    void Load(CFrameTimer* timer, CDisplay* display, CKeyboard* keyboard, CBitmapFont* font,
              CSoundSet* sounds, CScoreBoard* scoreBoard);
    // The extra-life sign, last of the game's files.
    void LoadExtraLife();
    void Release();

    // The title screen's start: level index 0, level number 1.
    void ToFirstLevel();
    // One pass of play state `state` (3..10).
    PlayPass Run(GameState state);

    // The pictures the other screens show over the stopped play.
    // Under the pause dialog: the flashing maze of a cleared level, else the
    // maze and the ghosts with their pop-ups; the player and the HUD.
    void DrawPaused(bool levelClear);
    // Game over: the ghosts roam on; maze, bonus item, its pop-up, score,
    // ghosts and lives.
    void RoamGameOver();
    // Name entry: the ghosts roam on over the maze.
    void RoamNameEntry();
    // The maze's border alone (the title screen).
    void DrawBorder();

    // What this pass showed of play (GameProbe.h; in the vx_probe library).
    void FillProbe(PassProbe& probe) const;

    int GetDeadline() const { return m_nDeadline; }
    const CPlayer& GetPlayer() const { return m_player; }
    CPlayer& GetPlayer() { return m_player; }
    const CLevel& GetLevelMaze() const { return m_level; }

private:
    GameState OnNewGame();
    GameState OnLevelStart();
    PlayPass OnGetReady();
    GameState OnPlaying();
    PlayPass OnLevelClear();
    PlayPass OnPlayerDying();
    GameState OnRespawn();
    GameState OnResume();
    // The steps of one pass of play, in this order.
    void PlayerStep(GameState& state);
    void GhostStep(int ghost, GameState& state);
    void DrawPlay();
    void BonusStep();
    void ExtraLifeStep();
    // What the player's and the ghosts' steps lead to.
    void PillEaten(GameState& state);
    void BonusEaten();
    void SuperPillEaten(GameState& state);
    GameState PlayerCaught();
    void GhostEaten(int ghost);
    // The bonus item's pop-up, and each ghost's drawn just after that ghost.
    void DrawPopup(const ScorePopup& popup) const;
    void DrawGhosts(bool withPopups);
    void DrawHud();
    void DrawLevelNumber(int y);
    void SetReleaseTimes();

    CFrameTimer* m_pTimer;
    CDisplay* m_pDisplay;
    CBitmapFont* m_pFont;
    CSoundSet* m_pSounds;
    CScoreBoard* m_pScoreBoard;
    CLevel m_level;
    CPlayer m_player;
    CGhost m_ghosts[4];
    CAnimSprite m_extraLife;
    ScorePopup m_bonusPopup;
    ScorePopup m_ghostPopups[4];
    int32_t m_nLevelIndex;
    int32_t m_nLevel;
    int32_t m_nGhostsEaten;
    int32_t m_nDeadline;  // end of get-ready, level clear or the death
    int32_t m_bExtraLifeShown;
};
