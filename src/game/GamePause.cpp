// The pause dialog over the frozen game: No resumes, Yes abandons.
#include "game/Game.h"

namespace {
constexpr int kLastEffect = SND_BONUS_EAT;  // the music loops play on
}  // namespace

void CGame::OnPauseEnter() {
    m_timer.SetPaused(1);
    for (int i = 0; i <= kLastEffect; ++i) m_sounds.Pause(i, 1);
    m_nState = STATE_PAUSED;
}

void CGame::Resume() {
    m_timer.SetPaused(0);
    m_sounds.PauseAll(0);
    // The state to go back to has to be in m_nSavedState before the pause begins; OnPaused picks
    // its picture from the same field.
    m_nState = m_nSavedState;
}

void CGame::Abandon() {
    m_timer.SetPaused(0);
    m_nDeadline = m_timer.GetFrameCount() + PAGE_FRAMES;
    m_nState = STATE_TITLE_HISCORES;
}

void CGame::OnPaused() {
    m_play.DrawPaused(m_nSavedState == STATE_LEVEL_CLEAR);
    m_pauseDialog.Draw(215, 170, m_pauseDialog.GetRect(), SCREEN_RECT);
    const POINT pointer = m_mouse.GetPosition();
    m_yesButton.Draw(pointer.x, pointer.y);
    m_noButton.Draw(pointer.x, pointer.y);
    m_mouse.Draw();

    if (m_keyboard.IsKeyPressed(KEY_N, 0) || m_keyboard.IsKeyPressed(KEY_SPACE, 0)) Resume();
    // Tested after the resume keys, so if both answers come in one pass Abandon runs last and its
    // state stands.
    if (m_keyboard.IsKeyPressed(KEY_Y, 0) || m_keyboard.IsKeyPressed(KEY_ESCAPE, 0)) Abandon();
    if (m_mouse.IsButtonPressed(0, 0)) {
        if (m_noButton.IsOver(pointer.x, pointer.y)) Resume();
        if (m_yesButton.IsOver(pointer.x, pointer.y)) Abandon();
    }
    // An answer above may already have changed m_nState in this pass; without the STATE_PAUSED
    // test, F1 would open the options over a game just resumed or given up.
    if (m_keyboard.IsKeyPressed(KEY_F1, 0) && m_nState == STATE_PAUSED) OpenOptions();
}
