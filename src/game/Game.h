#pragma once
// The game object: holds every object of the running game by value, runs the
// one frame loop and the state machine of the screens.
#include <cstdint>

#include "audio/SoundSet.h"
#include "audio/SoundSystem.h"
#include "game/FrameTimer.h"
#include "game/GameState.h"
#include "gfx/AnimSprite.h"
#include "gfx/BitmapFont.h"
#include "gfx/Display.h"
#include "gfx/ImageButton.h"
#include "gfx/Surface.h"
#include "input/Input.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "score/ScoreBoard.h"
#include "world/Ghost.h"
#include "world/Level.h"
#include "world/Player.h"

struct PassProbe;

class CGame {
public:
    CGame();
    virtual ~CGame();
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;

    void Init();
    void MainLoop();
    void Release();

    // Title screen.
    void OnTitle();
    // Play flow.
    void OnNewGame();
    void OnLevelStart();
    void OnGetReady();
    void OnPlaying();
    void OnLevelClear();
    void OnPlayerDying();
    void OnRespawn();
    void OnResume();
    void DrawLevelNumber(int y);
    // Game over and name entry.
    void OnGameOver();
    void OnNameEntry();
    // Pause dialog.
    void OnPauseEnter();
    void OnPaused();

    // Runs the handler of the current state (one pass's step 5).
    void DispatchState();
    // What this pass showed (GameProbe.h; in the vx_probe library).
    void FillProbe(PassProbe& probe) const;

    int GetState() const { return m_nState; }
    int GetLevel() const { return m_nLevel; }
    int GetLevelIndex() const { return m_nLevelIndex; }
    int GetDeadline() const { return m_nDeadline; }
    int IsShowingFps() const { return m_bShowFps; }
    const CFrameTimer& GetTimer() const { return m_timer; }
    const CScoreBoard& GetScoreBoard() const { return m_scoreBoard; }
    const CPlayer& GetPlayer() const { return m_player; }
    CPlayer& GetPlayer() { return m_player; }
    const CLevel& GetLevelMaze() const { return m_level; }

private:
    // The steps of one pass of play, in this order.
    void PlayerStep();
    void GhostStep(int ghost);
    void DrawPlay();
    void BonusStep();
    void ExtraLifeStep();
    // What the player's and the ghosts' steps lead to.
    void PillEaten();
    void BonusEaten();
    void SuperPillEaten();
    void PlayerCaught();
    void GhostEaten(int ghost);
    // The score pop-ups: the bonus item's, and each ghost's drawn just
    // after that ghost.
    void DrawBonusPopup();
    void DrawGhosts(bool withPopups);
    // The title screen's two ways out.
    void StartGame();
    void Quit();
    void TestPauseKeys();
    void DrawHud();
    void SetReleaseTimes();
    void LeaveGameOver();
    void Resume();
    void Abandon();
    void DrawPointsTable();
    void DrawCredits();

    CFrameTimer m_timer;
    CDisplay m_display;
    CBitmapFont m_font;
    CBitmapFont m_bonusFont;
    CSurface m_title;
    CSurface m_pointer;
    CInput m_input;
    CKeyboard m_keyboard;
    CMouse m_mouse;
    CSoundSystem m_soundSystem;
    CSoundSet m_sounds;
    CImageButton m_playButton;
    CImageButton m_exitButton;
    CSurface m_pauseDialog;
    CImageButton m_yesButton;
    CImageButton m_noButton;
    CScoreBoard m_scoreBoard;
    CLevel m_level;
    CPlayer m_player;
    CGhost m_ghosts[4];
    CAnimSprite m_pillIcon;
    CAnimSprite m_superPillIcon;
    CAnimSprite m_ghostIcons[4];
    CAnimSprite m_bonusPillIcon;
    CSurface m_iconFrame;
    CAnimSprite m_extraLife;
    int32_t m_nSavedState;
    int32_t m_nState;
    int32_t m_nLevelIndex;
    int32_t m_nLevel;
    int32_t m_nGhostsEaten;
    int32_t m_nDeadline;
    int32_t m_bShowFps;
    int32_t m_bExtraLifeShown;
};

