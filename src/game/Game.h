#pragma once
// The game object: holds every object of the running game by value, runs the
// one frame loop and the state machine of the screens: the title, the pause
// dialog, game over and name entry are its own, the play states the play
// flow's (GamePlay.h).
#include <cstdint>

#include "audio/SoundSet.h"
#include "audio/SoundSystem.h"
#include "core/FrameTimer.h"
#include "game/GamePlay.h"
#include "game/GameState.h"
#include "game/OptionsScreen.h"
#include "gfx/AnimSprite.h"
#include "gfx/BitmapFont.h"
#include "gfx/Display.h"
#include "gfx/ImageButton.h"
#include "gfx/Surface.h"
#include "input/Input.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "score/ScoreBoard.h"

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

    // The state handlers.
    void OnTitle();
    // One pass of the play flow in play state `state` (3..10), which
    // becomes the game's state with what it leads to.
    void OnPlay(GameState state);
    void OnGameOver();
    void OnNameEntry();
    void OnPauseEnter();
    void OnPaused();
    // The options screen (F1 on the title and in the pause dialog), and
    // back to the screen it was opened from.
    void OpenOptions();
    void OnOptions();

    // Runs the handler of the current state (one pass's step 5).
    void DispatchState();
    // What this pass showed (GameProbe.h; in the vx_probe library).
    void FillProbe(PassProbe& probe) const;

    int GetState() const { return m_nState; }
    const CScoreBoard& GetScoreBoard() const { return m_scoreBoard; }
    const CGamePlay& GetPlay() const { return m_play; }
    CGamePlay& GetPlay() { return m_play; }

private:
    // The title screen's two ways out.
    void StartGame();
    void Quit();
    void TestPauseKeys();
    void LeaveGameOver();
    void Resume();
    void Abandon();
    void DrawPointsTable();
    void DrawCredits();
    void DrawHint();
    // What every title page shows under its own parts: the black screen, the
    // maze's border, the panel and the title art. Composed at the first
    // title pass and kept (made at Init, so no pass allocates).
    void DrawTitleBackground();
    // F12: the frame into the player's pictures, and a short notice.
    void TakeScreenshot();
    void DrawNotice();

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
    CGamePlay m_play;
    CAnimSprite m_pillIcon;
    CAnimSprite m_superPillIcon;
    CAnimSprite m_ghostIcons[4];
    CAnimSprite m_bonusPillIcon;
    CSurface m_iconFrame;
    COptionsScreen m_options;
    int32_t m_nSavedState;
    int32_t m_nState;
    int32_t m_nDispatched;  // the state of the last pass
    int32_t m_nDeadline;  // the title page's or the game-over screen's end
    int32_t m_bShowFps;
    int32_t m_nOptionsFrom;  // the state the options screen returns to
    int32_t m_nHintEnd;      // the frame the first start's hint ends
    int32_t m_nNoticePasses;  // passes the screenshot's notice still shows
    const char* m_pNotice;
    PSurface* m_pTitleScreen;  // the kept title background; null where it cannot be made
    bool m_bTitleScreenDrawn;
};

