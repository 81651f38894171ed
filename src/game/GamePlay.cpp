// The play flow: new game, level start, get-ready, play, level clear, death
// and respawn.
#include "game/Game.h"
#include "game/IntToString.h"

namespace {
const RECT kScreen = {0, 0, 640, 480};
constexpr int kGetReadyFrames = 150;
constexpr int kLevelClearFrames = 150;
constexpr int kDeathFrames = 150;
constexpr int kGameOverFrames = 400;
constexpr int kPopupFrames = 250;
const int GHOST_POINTS[4] = {100, 200, 400, 800};
}  // namespace

void CGame::TestPauseKeys() {
    if (m_keyboard.IsKeyPressed(KEY_ESCAPE, 0) || m_keyboard.IsKeyPressed(KEY_P, 0)) {
        m_nSavedState = m_nState;
        m_nState = STATE_PAUSE_ENTER;
    }
}

void CGame::DrawHud() {
    m_scoreBoard.DrawScore(m_player.GetScore());
    m_scoreBoard.DrawLives(m_player.GetLives());
    DrawLevelNumber(0);
}

void CGame::DrawLevelNumber(int y) {
    // "LEVEL " + a leading 0 below 10 + the number; built in place, no heap.
    char text[24] = "LEVEL ";
    int n = 6;
    if (m_nLevel < 10) text[n++] = '0';
    const std::string digits = IntToString(m_nLevel);
    for (char c : digits)
        if (n < static_cast<int>(sizeof text) - 1) text[n++] = c;
    text[n] = '\0';
    m_font.DrawString(270, y, text);
}

void CGame::SetReleaseTimes() {
    int t = m_timer.GetFrameCount();
    for (CGhost& ghost : m_ghosts) {
        t += m_level.GetReleaseInterval(m_nLevelIndex);
        ghost.SetReleaseTime(t);
    }
}

void CGame::OnNewGame() {
    m_player.NewGame();
    for (CGhost& ghost : m_ghosts) ghost.NewGame();
    m_scoreBoard.ResetScore();
    m_nState = STATE_LEVEL_START;
}

void CGame::OnLevelStart() {
    m_level.ResetPills();
    m_level.ScheduleBonus(m_nLevelIndex);
    m_player.Reset();
    for (CGhost& ghost : m_ghosts) ghost.Reset();
    m_nGhostsEaten = 0;
    m_nDeadline = m_timer.GetFrameCount() + kGetReadyFrames;
    m_nState = STATE_GET_READY;
}

void CGame::OnGetReady() {
    if (m_timer.GetFrameCount() >= m_nDeadline) {
        m_nState = STATE_PLAYING;
        SetReleaseTimes();
        return;
    }
    m_display.Clear(0);
    m_level.Draw();
    m_player.Draw();
    m_scoreBoard.DrawScore(m_player.GetScore());
    m_scoreBoard.DrawLives(m_player.GetLives());
    DrawLevelNumber(200);
    TestPauseKeys();
}

void CGame::OnPlaying() {
    const int L = m_nLevel;
    switch (m_player.Update(m_nLevelIndex)) {
        case 3:
            m_sounds.Play(SND_REG_PILL);
            m_player.AddScore(10 * L);
            if (m_level.GetPillsLeft() <= 0) {
                m_sounds.Stop(SND_SUPER_WARNING);
                m_sounds.Play(SND_WIN_LEVEL);
                m_nDeadline = m_timer.GetFrameCount() + kLevelClearFrames;
                m_nState = STATE_LEVEL_CLEAR;
            }
            break;
        case 4: {
            const int points = 1000 * L;
            m_sounds.Play(SND_BONUS_EAT);
            m_player.AddScore(points);
            m_level.m_strBonusScore = IntToString(points);
            m_level.m_ptBonusScore = POINT{310 + 1, 180 + 5};
            if (points >= 10000) m_level.m_ptBonusScore.x -= 3;
            m_level.m_nBonusScoreEnd = m_timer.GetFrameCount() + kPopupFrames;
            break;
        }
        case 5:
            m_sounds.Stop(SND_SUPER_WARNING);
            m_sounds.Play(SND_SUPER_PILL);
            m_player.AddScore(100 * L);
            // No win sound and no new deadline: the old deadline has passed,
            // so the next level starts at once.
            if (m_level.GetPillsLeft() <= 0) m_nState = STATE_LEVEL_CLEAR;
            for (CGhost& ghost : m_ghosts) {
                ghost.SetFrightened(1);
                ghost.SetFrightenedSpeed();
            }
            break;
        case 6:
            m_sounds.Play(SND_SUPER_WARNING);
            for (CGhost& ghost : m_ghosts) ghost.SetFlashing(1);
            break;
        case 7:
            for (CGhost& ghost : m_ghosts) {
                ghost.SetFlashing(0);
                ghost.SetNormalSpeed();
            }
            m_nGhostsEaten = 0;
            break;
        default: break;
    }

    for (int i = 0; i < 4; ++i) {
        CGhost& ghost = m_ghosts[i];
        switch (ghost.Update(m_nLevelIndex)) {
            case 2: m_sounds.Play(SND_MATERIALIZE + i); break;
            case 4:
                m_sounds.Play(SND_PLAYER_DIE);
                m_nDeadline = m_timer.GetFrameCount() + kDeathFrames;
                m_player.SetAnimation(4, 0);
                m_player.LoseLife();
                m_nState = STATE_PLAYER_DYING;
                break;
            case 5: {
                m_sounds.Play(SND_GHOST_DIE + i);
                const int points = GHOST_POINTS[m_nGhostsEaten] * L;
                ghost.m_strScore = IntToString(points);
                const POINT at = ghost.GetPosition();
                ghost.m_ptScore = POINT{at.x + 1, at.y + 15};
                if (points < 1000) ghost.m_ptScore.x += 2;
                ghost.m_nScoreEnd = m_timer.GetFrameCount() + kPopupFrames;
                m_player.AddScore(points);
                m_nGhostsEaten = (m_nGhostsEaten + 1) % 4;
                break;
            }
            default: break;
        }
    }

    m_display.Clear(0);
    m_level.Draw();
    switch (m_level.UpdateBonus()) {
        case 1: m_sounds.Play(SND_BONUS_START); break;
        case 2: m_sounds.Play(SND_BONUS_END); break;
        default: break;
    }
    m_scoreBoard.DrawScorePopup(m_level.m_ptBonusScore.x, m_level.m_ptBonusScore.y, m_level.m_strBonusScore,
                                m_level.m_nBonusScoreEnd);
    m_player.Draw();
    m_scoreBoard.DrawScore(m_player.GetScore());
    if (m_scoreBoard.CheckExtraLife()) {
        m_sounds.Play(SND_1UP);
        m_bExtraLifeShown = 1;
        m_extraLife.Restart();
        m_nExtraLifeStart = 0;
        m_player.AddLife();
    }
    if (m_bExtraLifeShown) {
        // The animation holds its last frame, so its end is seen as: the draw
        // that reached the last frame lies more than that frame's delay back.
        const int last = m_extraLife.GetFrameCount(0) - 1;
        const int now = m_timer.GetFrameCount();
        if (m_extraLife.GetFrame() >= last && m_nExtraLifeStart > 0 &&
            now > m_nExtraLifeStart + m_extraLife.GetFrameDelay(0, last < 0 ? 0 : last)) {
            m_bExtraLifeShown = 0;
            m_nExtraLifeStart = 0;
        } else {
            m_extraLife.Draw(245, 200, kScreen);
            if (m_extraLife.GetFrame() >= last && m_nExtraLifeStart == 0) m_nExtraLifeStart = now;
        }
    }
    for (CGhost& ghost : m_ghosts) {
        ghost.Draw();
        m_scoreBoard.DrawScorePopup(ghost.m_ptScore.x, ghost.m_ptScore.y, ghost.m_strScore, ghost.m_nScoreEnd);
    }
    DrawLevelNumber(0);
    m_scoreBoard.DrawLives(m_player.GetLives());
    TestPauseKeys();
}

void CGame::OnLevelClear() {
    if (m_timer.GetFrameCount() >= m_nDeadline) {
        m_nLevelIndex = m_nLevelIndex + 1 >= 10 ? 9 : m_nLevelIndex + 1;
        ++m_nLevel;
        m_nState = STATE_LEVEL_START;
        return;
    }
    m_display.Clear(0);
    m_level.DrawFlashing();
    m_player.Draw();
    DrawHud();
    TestPauseKeys();
}

void CGame::OnPlayerDying() {
    if (m_timer.GetFrameCount() >= m_nDeadline) {
        if (m_player.GetLives() > 0) {
            m_nState = STATE_RESPAWN;
        } else {
            m_nDeadline = m_timer.GetFrameCount() + kGameOverFrames;
            m_nState = STATE_GAME_OVER;
        }
        return;
    }
    m_display.Clear(0);
    m_level.Draw();
    m_level.UpdateBonus();
    m_scoreBoard.DrawScorePopup(m_level.m_ptBonusScore.x, m_level.m_ptBonusScore.y, m_level.m_strBonusScore,
                                m_level.m_nBonusScoreEnd);
    for (CGhost& ghost : m_ghosts) {
        ghost.Draw();
        m_scoreBoard.DrawScorePopup(ghost.m_ptScore.x, ghost.m_ptScore.y, ghost.m_strScore, ghost.m_nScoreEnd);
    }
    m_player.Draw();
    DrawHud();
    TestPauseKeys();
}

void CGame::OnRespawn() {
    m_player.Reset();
    for (CGhost& ghost : m_ghosts) ghost.Reset();
    m_nState = STATE_RESUME;
}

void CGame::OnResume() {
    m_nState = STATE_PLAYING;
    SetReleaseTimes();
    TestPauseKeys();
}
