// Game over and the name entry of a new high score.
#include "game/Game.h"

void CGame::LeaveGameOver() {
    if (m_scoreBoard.InsertScore()) {
        m_nState = STATE_NAME_ENTRY;
    } else {
        m_nDeadline = m_timer.GetFrameCount() + PAGE_FRAMES;
        m_nState = STATE_TITLE_HISCORES;
    }
}

void CGame::OnGameOver() {
    if (m_timer.GetFrameCount() >= m_nDeadline) {
        LeaveGameOver();
        return;
    }
    m_play.RoamGameOver();
    m_font.DrawString(262, 200, "GAME OVER");
    if (m_keyboard.IsKeyPressed(KEY_RETURN, 0) || m_keyboard.IsKeyPressed(KEY_SPACE, 0) ||
        m_keyboard.IsKeyPressed(KEY_ESCAPE, 0))
        LeaveGameOver();
}

void CGame::OnNameEntry() {
    m_play.RoamNameEntry();
    if (m_scoreBoard.EnterName()) {
        m_nDeadline = m_timer.GetFrameCount() + PAGE_FRAMES;
        m_nState = STATE_TITLE_HISCORES;
    }
}
