// Game over and the name entry of a new high score.
#include "game/Game.h"

#include <cstdio>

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
        // Saved now, not only at the end: a hang-up, a crash or a power
        // loss later in the run keeps the name. A failure is tried again
        // when the game ends, where it is reported.
        if (!m_scoreBoard.Save())
            std::fprintf(stderr, "Vornix: %s (tried again when the game ends)\n",
                         m_scoreBoard.GetSaveError().c_str());
        m_nDeadline = m_timer.GetFrameCount() + PAGE_FRAMES;
        m_nState = STATE_TITLE_HISCORES;
    }
}
