// The play flow: new game, level start, get-ready, play, level clear, death
// and respawn.
#include <cstdio>

#include "game/Game.h"
#include "game/IntToString.h"

namespace {
// Lengths in frames, added to the timer's current count to make a deadline: a level clear that
// begins at frame 1000 ends at 1150.
constexpr int kGetReadyFrames = 150;
constexpr int kLevelClearFrames = 150;
constexpr int kDeathFrames = 150;
constexpr int kPopupFrames = 250;
constexpr int kGhostPoints[4] = {100, 200, 400, 800};
constexpr POINT kBonusPopup = {311, 185};  // one right of and five below the item
constexpr int kExtraLifeX = 245, kExtraLifeY = 200;
}  // namespace

// Records the state that Resume will put back, so it must run after anything in the pass that
// changes m_nState. In OnPlaying a catch sets STATE_PLAYER_DYING first, and that is then the state
// saved.
void CGame::TestPauseKeys() {
    // A window that lost the focus pauses as Escape does: the player comes
    // back to the dialog, not to a lost life.
    const bool focusLost = !m_keyboard.IsAcquired();
    if (m_keyboard.IsKeyPressed(KEY_ESCAPE, 0) || m_keyboard.IsKeyPressed(KEY_P, 0) || focusLost) {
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
    // "LEVEL " and the number, two digits at least; in a buffer of its own,
    // so drawing it allocates nothing.
    char text[24];
    std::snprintf(text, sizeof text, "LEVEL %02d", static_cast<int>(m_nLevel));
    m_font.DrawString(270, y, text);
}

// The intervals add up, so the release times follow array order: at frame 500, with an interval of
// 100, they are 600, 700, 800 and 900. Called when play starts or restarts, so the get-ready wait
// does not use them up.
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

// Reached from OnNewGame and from OnLevelClear. Refills the maze, which OnRespawn does not, so
// pills eaten before a death stay eaten.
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
    PlayerStep();
    for (int i = 0; i < 4; ++i) GhostStep(i);
    DrawPlay();
    TestPauseKeys();
}

void CGame::PlayerStep() {
    switch (m_player.Update(m_nLevelIndex)) {
        case PLAYER_ATE_PILL: PillEaten(); break;
        case PLAYER_ATE_BONUS: BonusEaten(); break;
        case PLAYER_ATE_SUPER: SuperPillEaten(); break;
        case PLAYER_FRIGHT_OVER:
            m_sounds.Play(SND_SUPER_WARNING);
            // First of two stages: the ghosts flash as a warning here, and PLAYER_SUPER_OVER gives
            // them back their normal speed.
            for (CGhost& ghost : m_ghosts) ghost.SetFlashing(1);
            break;
        case PLAYER_SUPER_OVER:
            for (CGhost& ghost : m_ghosts) {
                ghost.SetFlashing(0);
                ghost.SetNormalSpeed();
            }
            m_nGhostsEaten = 0;  // the next super pill's first ghost is worth 100 again
            break;
        default: break;
    }
}

void CGame::PillEaten() {
    m_sounds.Play(SND_REG_PILL);
    m_player.AddScore(10 * m_nLevel);
    if (m_level.GetPillsLeft() > 0) return;
    // The last pill can go while the super pill's warning still sounds, so that is cut off before
    // the win sound.
    m_sounds.Stop(SND_SUPER_WARNING);
    m_sounds.Play(SND_WIN_LEVEL);
    m_nDeadline = m_timer.GetFrameCount() + kLevelClearFrames;
    m_nState = STATE_LEVEL_CLEAR;
}

void CGame::BonusEaten() {
    const int points = 1000 * m_nLevel;
    m_sounds.Play(SND_BONUS_EAT);
    m_player.AddScore(points);
    m_level.m_strBonusScore = IntToString(points);
    m_level.m_ptBonusScore = kBonusPopup;
    // From level 10 the score has a fifth digit, so the pop-up starts three pixels further left,
    // at 308 and not 311.
    if (points >= 10000) m_level.m_ptBonusScore.x -= 3;
    m_level.m_nBonusScoreEnd = m_timer.GetFrameCount() + kPopupFrames;
}

// m_nGhostsEaten is left as it is: a second super pill eaten before the first wears off carries
// the chain on, so after two ghosts the next is still worth 400 times the level.
void CGame::SuperPillEaten() {
    m_sounds.Stop(SND_SUPER_WARNING);
    m_sounds.Play(SND_SUPER_PILL);
    m_player.AddScore(100 * m_nLevel);
    // No win sound and no new deadline: the old deadline has passed, so the
    // next level starts at once.
    if (m_level.GetPillsLeft() <= 0) m_nState = STATE_LEVEL_CLEAR;
    for (CGhost& ghost : m_ghosts) {
        ghost.SetFrightened(1);
        ghost.SetFrightenedSpeed();
    }
}

void CGame::GhostStep(int i) {
    switch (m_ghosts[i].Update(m_nLevelIndex)) {
        // The sound ids of the four ghosts must be consecutive and in array order, here and from
        // SND_GHOST_DIE in GhostEaten.
        case GHOST_MATERIALISES: m_sounds.Play(SND_MATERIALIZE + i); break;
        case GHOST_CAUGHT_PLAYER: PlayerCaught(); break;
        case GHOST_EATEN: GhostEaten(i); break;
        default: break;
    }
}

// The life goes at the start of the dying time, not at its end, so DrawHud shows the new count
// meanwhile and OnPlayerDying can test what is left.
void CGame::PlayerCaught() {
    m_sounds.Play(SND_PLAYER_DIE);
    m_nDeadline = m_timer.GetFrameCount() + kDeathFrames;
    m_player.SetAnimation(PLAYER_ANIM_DYING, 0);
    m_player.LoseLife();
    m_nState = STATE_PLAYER_DYING;
}

void CGame::GhostEaten(int i) {
    CGhost& ghost = m_ghosts[i];
    m_sounds.Play(SND_GHOST_DIE + i);
    // The third ghost of a chain at level 2 gives 400 * 2 = 800.
    const int points = kGhostPoints[m_nGhostsEaten] * m_nLevel;
    ghost.m_strScore = IntToString(points);
    const POINT at = ghost.GetPosition();
    ghost.m_ptScore = POINT{at.x + 1, at.y + 15};
    if (points < 1000) ghost.m_ptScore.x += 2;
    ghost.m_nScoreEnd = m_timer.GetFrameCount() + kPopupFrames;
    m_player.AddScore(points);
    // Wraps to keep the index inside kGhostPoints: a fifth ghost in one chain is worth the first
    // value again.
    m_nGhostsEaten = (m_nGhostsEaten + 1) % 4;
}

void CGame::BonusStep() {
    switch (m_level.UpdateBonus()) {
        case BONUS_APPEARED: m_sounds.Play(SND_BONUS_START); break;
        case BONUS_EXPIRED: m_sounds.Play(SND_BONUS_END); break;
        default: break;
    }
}

void CGame::ExtraLifeStep() {
    if (m_scoreBoard.CheckExtraLife()) {
        m_sounds.Play(SND_1UP);
        m_bExtraLifeShown = 1;
        // Rewound before the IsFinished test below; an animation already played to its end would
        // be taken down in this same pass.
        m_extraLife.Restart();
        m_player.AddLife();
    }
    if (!m_bExtraLifeShown) return;
    if (m_extraLife.IsFinished()) {
        m_bExtraLifeShown = 0;
        return;
    }
    m_extraLife.Draw(kExtraLifeX, kExtraLifeY, SCREEN_RECT);
}

// Does more than draw: the bonus item and the extra life advance here, so a screen that must stand
// still, such as OnPaused, draws the parts itself.
void CGame::DrawPlay() {
    m_display.Clear(0);
    m_level.Draw();
    BonusStep();  // after the maze: an item that appears now shows from the next pass
    DrawBonusPopup();
    m_player.Draw();
    m_scoreBoard.DrawScore(m_player.GetScore());
    ExtraLifeStep();  // tests the score just drawn
    DrawGhosts(true);
    DrawLevelNumber(0);
    m_scoreBoard.DrawLives(m_player.GetLives());
}

void CGame::DrawBonusPopup() {
    m_scoreBoard.DrawScorePopup(m_level.m_ptBonusScore.x, m_level.m_ptBonusScore.y, m_level.m_strBonusScore,
                                m_level.m_nBonusScoreEnd);
}

void CGame::DrawGhosts(bool withPopups) {
    for (CGhost& ghost : m_ghosts) {
        ghost.Draw();
        if (withPopups)
            m_scoreBoard.DrawScorePopup(ghost.m_ptScore.x, ghost.m_ptScore.y, ghost.m_strScore, ghost.m_nScoreEnd);
    }
}

void CGame::OnLevelClear() {
    if (m_timer.GetFrameCount() >= m_nDeadline) {
        // The index stops at 9 while the level number goes on: levels 10, 11 and 12 all use index
        // 9, yet their points keep growing with m_nLevel.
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
            m_nDeadline = m_timer.GetFrameCount() + PAGE_FRAMES;
            m_nState = STATE_GAME_OVER;
        }
        return;
    }
    m_display.Clear(0);
    m_level.Draw();
    m_level.UpdateBonus();  // no bonus sounds while dying
    DrawBonusPopup();
    DrawGhosts(true);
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
    // Set before the key test, so a pause in this pass saves STATE_PLAYING and Resume does not
    // come back here to set the release times again.
    m_nState = STATE_PLAYING;
    SetReleaseTimes();
    TestPauseKeys();
}
