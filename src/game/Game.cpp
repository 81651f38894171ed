// Construction, start-up, shutdown and the main loop of the game object.
#include "game/Game.h"

#include <cstdio>

#include "core/FatalError.h"
#include "core/Random.h"
#include "platform/Platform.h"
#include "platform/Prefs.h"
#include "platform/Screenshot.h"
#include "platform/Video.h"

CGame::CGame()
    : m_nSavedState(STATE_TITLE_POINTS),
      m_nState(STATE_TITLE_POINTS),
      m_nDispatched(STATE_TITLE_POINTS),
      m_nDeadline(0),
      m_bShowFps(0),
      m_nOptionsFrom(STATE_TITLE_POINTS),
      m_nHintEnd(0),
      m_nNoticePasses(0),
      m_pNotice(nullptr),
      m_pTitleScreen(nullptr),
      m_bTitleScreenDrawn(false) {}

// Release is public and runs here as well, so after an explicit call it runs a second time on the
// same members.
CGame::~CGame() { Release(); }

void CGame::Init() {
    m_display.Init();
    m_display.LoadPalette("data\\palette.pal");
    m_font.Load(&m_display, "data\\font.bmp", "data\\font.dat");
    m_bonusFont.Load(&m_display, "data\\bonus_font.bmp", "data\\bonus_font.dat");
    m_pointer.Load(&m_display, "data\\pointer.bmp");
    m_title.Load(&m_display, "data\\title.bmp");
    m_input.Init();
    m_keyboard.Init(&m_input);
    m_mouse.Init(&m_input, &m_pointer, SCREEN_RECT);
    m_soundSystem.Init();
    m_sounds.Load(&m_soundSystem);
    m_playButton.Load(&m_display, "data\\play_butt.bmp", "data\\play_butt.dat", 210, 400);
    m_exitButton.Load(&m_display, "data\\exit_butt.bmp", "data\\play_butt.dat", 330, 400);
    m_pauseDialog.Load(&m_display, "data\\pause_dlg.bmp");
    m_yesButton.Load(&m_display, "data\\yes_butt.bmp", "data\\yes_butt.dat", 240, 250);
    m_noButton.Load(&m_display, "data\\no_butt.bmp", "data\\yes_butt.dat", 340, 250);
    m_scoreBoard.Load(&m_timer, &m_keyboard, &m_font, &m_bonusFont, "data\\hiscores.dat");
    m_play.Load(&m_timer, &m_display, &m_keyboard, &m_font, &m_sounds, &m_scoreBoard);
    m_iconFrame.Load(&m_display, "data\\menu_obj_rect.bmp");
    m_pillIcon.Load(&m_timer, &m_display, "data\\pill.bmp", "data\\pill.dat");
    m_superPillIcon.Load(&m_timer, &m_display, "data\\super_pill.bmp", "data\\super_pill.dat");
    m_bonusPillIcon.Load(&m_timer, &m_display, "data\\bonus_pill.bmp", "data\\bonus_pill.dat");
    for (CAnimSprite& icon : m_ghostIcons) {
        icon.Load(&m_timer, &m_display, "data\\ghost01.bmp", "data\\ghost.dat");
        icon.SetAnimation(GHOST_ANIM_FRIGHTENED, 0);
    }
    m_play.LoadExtraLife();
    m_options.Load(&m_display, &m_font, &m_keyboard, &m_mouse, &m_sounds, &m_play);
    m_pTitleScreen = Surf_Create(VIDEO_WIDTH, VIDEO_HEIGHT);
    m_bTitleScreenDrawn = false;
    SeedRandom();
    m_display.Clear(0);
    m_display.Flip();
    m_sounds.Play(SND_MUSIC1);
    m_sounds.Play(SND_MUSIC2);
    // A new player is told once where the options are; the program's entry
    // says who is new (the headless machine has no new players).
    if (Prefs_Get().firstStart) {
        m_nHintEnd = m_timer.GetFrameCount() + HINT_FRAMES;
        Prefs_MarkStarted();
    }
}

void CGame::TakeScreenshot() {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    PSurface* back = m_display.GetBackBuffer();
    if (!back || !Surf_Lock(back, &pixels, &pitch)) return;
    uint8_t rgb[768];
    const PALETTEENTRY* palette = m_display.GetPalette();
    for (int i = 0; i < 256; ++i) {
        rgb[3 * i] = palette[i].peRed;
        rgb[3 * i + 1] = palette[i].peGreen;
        rgb[3 * i + 2] = palette[i].peBlue;
    }
    const ShotResult result = Shot_Take(pixels, pitch, rgb);
    Surf_Unlock(back);
    if (result == SHOT_NOT_TAKEN) return;
    m_pNotice = result == SHOT_SAVED ? "SCREENSHOT SAVED" : "SCREENSHOT NOT SAVED";
    m_nNoticePasses = NOTICE_PASSES;
}

void CGame::DrawNotice() {
    --m_nNoticePasses;
    if (!m_pNotice) return;
    const int width = m_font.TextWidth(m_pNotice);
    m_display.FillRect(RECT{316 - width / 2, 456, 324 + width / 2, 478}, 94, SCREEN_RECT);
    m_font.DrawString(320 - width / 2, 459, m_pNotice);
}

void CGame::OpenOptions() {
    m_nOptionsFrom = m_nState;
    m_nState = STATE_OPTIONS;
    m_options.Open();
    m_sounds.Play(SND_BONUS_EAT);
}

void CGame::OnOptions() {
    if (!m_options.Update()) return;
    m_nState = m_nOptionsFrom;
    // The title page shown again gets its whole time.
    if (m_nState <= STATE_TITLE_HISCORES) m_nDeadline = m_timer.GetFrameCount() + PAGE_FRAMES;
}

void CGame::Release() {
    Surf_Destroy(m_pTitleScreen);
    m_pTitleScreen = nullptr;
    m_bTitleScreenDrawn = false;
    m_scoreBoard.Release();
    m_play.Release();
    m_pillIcon.Release();
    m_superPillIcon.Release();
    m_bonusPillIcon.Release();
    m_iconFrame.Release();
    for (CAnimSprite& icon : m_ghostIcons) icon.Release();
    m_playButton.Release();
    m_exitButton.Release();
    m_pauseDialog.Release();
    m_yesButton.Release();
    m_noButton.Release();
    // Surfaces are software buffers of their own, so the fonts and images
    // released after the display are still released safely.
    m_display.Release();
    m_font.Release();
    m_bonusFont.Release();
    m_title.Release();
    m_pointer.Release();
    m_input.Release();
    m_keyboard.Release();
    m_mouse.Release();
    m_sounds.Release();
    m_soundSystem.Release();
}

void CGame::DispatchState() {
    // The high-score page shows what another game saved meanwhile.
    if (m_nState == STATE_TITLE_HISCORES && m_nDispatched != STATE_TITLE_HISCORES) m_scoreBoard.Refresh();
    m_nDispatched = m_nState;
    switch (m_nState) {
        case STATE_TITLE_CREDITS:
        case STATE_TITLE_POINTS:
        case STATE_TITLE_HISCORES: OnTitle(); break;
        case STATE_NEW_GAME:
        case STATE_LEVEL_START:
        case STATE_GET_READY:
        case STATE_PLAYING:
        case STATE_LEVEL_CLEAR:
        case STATE_PLAYER_DYING:
        case STATE_RESPAWN:
        case STATE_RESUME: OnPlay(static_cast<GameState>(m_nState)); break;
        case STATE_GAME_OVER: OnGameOver(); break;
        case STATE_NAME_ENTRY: OnNameEntry(); break;
        case STATE_PAUSE_ENTER: OnPauseEnter(); break;
        case STATE_PAUSED: OnPaused(); break;
        case STATE_OPTIONS: OnOptions(); break;
        default: break;
    }
}

void CGame::OnPlay(GameState state) {
    const PlayPass pass = m_play.Run(state);
    m_nState = pass.next;
    if (m_nState == STATE_GAME_OVER) m_nDeadline = m_timer.GetFrameCount() + PAGE_FRAMES;
    if (pass.mayPause) TestPauseKeys();
}

void CGame::TestPauseKeys() {
    // A window that lost the focus pauses as Escape does: the player comes
    // back to the dialog, not to a lost life.
    const bool focusLost = !m_keyboard.IsAcquired();
    if (m_keyboard.IsKeyPressed(KEY_ESCAPE, 0) || m_keyboard.IsKeyPressed(KEY_P, 0) || focusLost) {
        m_nSavedState = m_nState;
        m_nState = STATE_PAUSE_ENTER;
    }
}

void CGame::MainLoop() {
    char fpsText[16] = "0";  // a buffer of its own: the loop allocates nothing
    m_nDeadline = m_timer.GetFrameCount() + PAGE_FRAMES;
    while (m_nState != STATE_QUIT) {
        m_keyboard.Update();
        m_mouse.Update();
        Sys_PeekAndDispatch();
        const uint32_t frameStart = m_timer.BeginFrame();
        DispatchState();
        if (m_keyboard.IsKeyPressed(KEY_LMENU, 1) && m_keyboard.IsKeyPressed(KEY_TAB, 0)) m_nState = STATE_QUIT;
        if (m_keyboard.IsKeyPressed(KEY_LCONTROL, 1) && m_keyboard.IsKeyPressed(KEY_F, 0)) m_bShowFps = !m_bShowFps;
        if (m_bShowFps) m_font.DrawString(0, 0, fpsText);
        if (m_nNoticePasses > 0) DrawNotice();
        // The frame as the player sees it; its notice shows from the next pass.
        if (m_keyboard.IsKeyPressed(KEY_F12, 0)) TakeScreenshot();
        m_display.Flip();
        m_timer.EndFrame();
        if (m_timer.GetFrameCount() % 10 == 0) {
            // While paused no 15 ms wait took place and the time can be 0:
            // the counter then keeps its last value.
            const uint32_t elapsed = Sys_GetTickCount() - frameStart;
            if (elapsed != 0) std::snprintf(fpsText, sizeof fpsText, "%u", 1000u / elapsed);
        }
        Sys_PassEnd();
        // A closed window ends the game the orderly way, so the table is saved.
        if (Sys_QuitRequested()) m_nState = STATE_QUIT;
    }
    // A lost score is not a normal end: the player is told, and the status says so.
    if (!m_scoreBoard.Save()) FatalError(m_scoreBoard.GetSaveError().c_str());
}
