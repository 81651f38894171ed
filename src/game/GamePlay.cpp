// The play flow: new game, level start, get-ready, play, level clear, death
// and respawn.
#include "game/GamePlay.h"

#include <cstdio>

#include "audio/SoundSet.h"
#include "core/FrameTimer.h"
#include "game/IntToString.h"
#include "gfx/BitmapFont.h"
#include "gfx/Display.h"
#include "score/ScoreBoard.h"

namespace {
constexpr int kGetReadyFrames = 150;
constexpr int kLevelClearFrames = 150;
constexpr int kDeathFrames = 150;
constexpr int kPopupFrames = 250;
// Indexed by the number of ghosts eaten before this one, and multiplied by the level number: the
// third ghost on level 3 brings 400 * 3 = 1200.
constexpr int kGhostPoints[4] = {100, 200, 400, 800};
constexpr POINT kBonusPopup = {311, 185};  // one right of and five below the item
constexpr int kExtraLifeX = 245, kExtraLifeY = 200;

constexpr LevelFiles kLevelFiles = {
    "data\\tiles.bmp",      "data\\tiles.dat",      "data\\pill.bmp",      "data\\pill.dat",
    "data\\super_pill.bmp", "data\\super_pill.dat", "data\\bonus_pill.bmp", "data\\bonus_pill.dat",
    "data\\level.dat",      "data\\ghostbox.bmp",   "data\\ghostbox.dat",
};
}  // namespace

const LevelFiles& GameLevelFiles() { return kLevelFiles; }

CGamePlay::CGamePlay()
    : m_pTimer(nullptr),
      m_pDisplay(nullptr),
      m_pFont(nullptr),
      m_pSounds(nullptr),
      m_pScoreBoard(nullptr),
      m_nLevelIndex(0),
      m_nLevel(1),
      m_nGhostsEaten(0),
      m_nDeadline(0),
      m_bExtraLifeShown(0) {}

// The maze is loaded before the player and the ghosts, which are given its address; the ghosts
// also get the player's, so the player comes before them.
void CGamePlay::Load(CFrameTimer* timer, CDisplay* display, CKeyboard* keyboard, CBitmapFont* font,
                     CSoundSet* sounds, CScoreBoard* scoreBoard) {
    m_pTimer = timer;
    m_pDisplay = display;
    m_pFont = font;
    m_pSounds = sounds;
    m_pScoreBoard = scoreBoard;
    m_level.Load(timer, display, kLevelFiles);
    m_player.Load(timer, display, keyboard, &m_level, "data\\player.bmp", "data\\player.dat");
    static const char* const kGhostImages[4] = {"data\\ghost01.bmp", "data\\ghost02.bmp", "data\\ghost03.bmp",
                                                "data\\ghost04.bmp"};
    for (int i = 0; i < 4; ++i)
        m_ghosts[i].Load(timer, display, &m_level, &m_player, kGhostImages[i], "data\\ghost.dat");
}

void CGamePlay::LoadExtraLife() {
    m_extraLife.Load(m_pTimer, m_pDisplay, "data\\extra_life.bmp", "data\\extra_life.dat");
}

void CGamePlay::Release() {
    m_level.Release();
    m_player.Release();
    for (CGhost& ghost : m_ghosts) ghost.Release();
    m_extraLife.Release();
}

void CGamePlay::ToFirstLevel() {
    m_nLevelIndex = 0;
    m_nLevel = 1;
}

// Hands the pass to the handler of the state and pairs the next state with mayPause. The three
// timed handlers build the pair themselves, since mayPause is true while they draw and false on
// the pass where their deadline ends and they return without a picture. A state not listed comes
// back unchanged.
PlayPass CGamePlay::Run(GameState state) {
    switch (state) {
        case STATE_NEW_GAME: return {OnNewGame(), false};
        case STATE_LEVEL_START: return {OnLevelStart(), false};
        case STATE_GET_READY: return OnGetReady();
        case STATE_PLAYING: return {OnPlaying(), true};
        case STATE_LEVEL_CLEAR: return OnLevelClear();
        case STATE_PLAYER_DYING: return OnPlayerDying();
        case STATE_RESPAWN: return {OnRespawn(), false};
        case STATE_RESUME: return {OnResume(), true};
        default: return {state, false};
    }
}

void CGamePlay::DrawHud() {
    m_pScoreBoard->DrawScore(m_player.GetScore());
    m_pScoreBoard->DrawLives(m_player.GetLives());
    DrawLevelNumber(0);
}

void CGamePlay::DrawLevelNumber(int y) {
    // "LEVEL " and the number, two digits at least; in a buffer of its own,
    // so drawing it allocates nothing.
    char text[24];
    // %02d sets a least width, not a limit: level 7 gives "LEVEL 07" and level 100 gives "LEVEL
    // 100". The longest 32-bit value needs 6 + 11 characters and the end mark, 18 bytes of the 24.
    std::snprintf(text, sizeof text, "LEVEL %02d", static_cast<int>(m_nLevel));
    m_pFont->DrawString(270, y, text);
}

// The intervals add up, so the ghosts are released one after another: at frame 1000 with an
// interval of 100 they get 1100, 1200, 1300 and 1400. It is called just as play begins, from
// OnGetReady and OnResume; any earlier, and the waiting time would use up the intervals.
void CGamePlay::SetReleaseTimes() {
    int t = m_pTimer->GetFrameCount();
    for (CGhost& ghost : m_ghosts) {
        t += m_level.GetReleaseInterval(m_nLevelIndex);
        ghost.SetReleaseTime(t);
    }
}

GameState CGamePlay::OnNewGame() {
    m_player.NewGame();
    for (CGhost& ghost : m_ghosts) ghost.NewGame();
    for (ScorePopup& popup : m_ghostPopups) popup = ScorePopup();
    m_pScoreBoard->ResetScore();
    return STATE_LEVEL_START;
}

// The level index must be settled before this runs, by ToFirstLevel or OnLevelClear, because the
// bonus schedule is looked up with it.
GameState CGamePlay::OnLevelStart() {
    m_level.ResetPills();
    m_level.ScheduleBonus(m_nLevelIndex);
    m_player.Reset();
    for (CGhost& ghost : m_ghosts) ghost.Reset();
    m_nGhostsEaten = 0;
    m_nDeadline = m_pTimer->GetFrameCount() + kGetReadyFrames;
    return STATE_GET_READY;
}

PlayPass CGamePlay::OnGetReady() {
    if (m_pTimer->GetFrameCount() >= m_nDeadline) {
        SetReleaseTimes();
        return {STATE_PLAYING, false};
    }
    m_level.DrawScreen();
    m_player.Draw();
    m_pScoreBoard->DrawScore(m_player.GetScore());
    m_pScoreBoard->DrawLives(m_player.GetLives());
    DrawLevelNumber(200);
    return {STATE_GET_READY, true};
}

GameState CGamePlay::OnPlaying() {
    GameState state = STATE_PLAYING;
    // The state goes through the steps by reference: a step with nothing to report leaves it, and
    // a later step may replace what an earlier one set. The drawing still follows a change of
    // state, so the pass shows a full picture either way.
    PlayerStep(state);
    for (int i = 0; i < 4; ++i) GhostStep(i, state);
    DrawPlay();
    return state;
}

void CGamePlay::PlayerStep(GameState& state) {
    switch (m_player.Update(m_nLevelIndex)) {
        case PLAYER_ATE_PILL: PillEaten(state); break;
        case PLAYER_ATE_BONUS: BonusEaten(); break;
        case PLAYER_ATE_SUPER: SuperPillEaten(state); break;
        case PLAYER_FRIGHT_OVER:
            m_pSounds->Play(SND_SUPER_WARNING);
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

void CGamePlay::PillEaten(GameState& state) {
    m_pSounds->Play(SND_REG_PILL);
    m_player.AddScore(10 * m_nLevel);
    // Only the last pill goes past this line. The warning is stopped so that it does not run on
    // into the win sound, and m_nDeadline is set for OnLevelClear to wait on.
    if (m_level.GetPillsLeft() > 0) return;
    m_pSounds->Stop(SND_SUPER_WARNING);
    m_pSounds->Play(SND_WIN_LEVEL);
    m_nDeadline = m_pTimer->GetFrameCount() + kLevelClearFrames;
    state = STATE_LEVEL_CLEAR;
}

void CGamePlay::BonusEaten() {
    const int points = 1000 * m_nLevel;
    m_pSounds->Play(SND_BONUS_EAT);
    m_player.AddScore(points);
    m_bonusPopup.text = IntToString(points);
    m_bonusPopup.at = kBonusPopup;
    // From ten thousand on there is a fifth digit, so the text moves 3 to the left to make up for
    // its width: on level 10 it starts at 308 instead of 311.
    if (points >= 10000) m_bonusPopup.at.x -= 3;
    m_bonusPopup.end = m_pTimer->GetFrameCount() + kPopupFrames;
}

void CGamePlay::SuperPillEaten(GameState& state) {
    m_pSounds->Stop(SND_SUPER_WARNING);
    m_pSounds->Play(SND_SUPER_PILL);
    m_player.AddScore(100 * m_nLevel);
    // No win sound and no new deadline: the old deadline has passed, so the
    // next level starts at once.
    if (m_level.GetPillsLeft() <= 0) state = STATE_LEVEL_CLEAR;
    // m_nGhostsEaten is left as it is, so a super pill eaten while an earlier one still works
    // carries on the rising ghost points.
    for (CGhost& ghost : m_ghosts) {
        ghost.SetFrightened(1);
        ghost.SetFrightenedSpeed();
    }
}

void CGamePlay::GhostStep(int i, GameState& state) {
    switch (m_ghosts[i].Update(m_nLevelIndex)) {
        // The sound ids for the four ghosts must follow one another from SND_MATERIALIZE, as those
        // from SND_GHOST_DIE must in GhostEaten.
        case GHOST_MATERIALISES: m_pSounds->Play(SND_MATERIALIZE + i); break;
        case GHOST_CAUGHT_PLAYER: state = PlayerCaught(); break;
        case GHOST_EATEN: GhostEaten(i); break;
        default: break;
    }
}

GameState CGamePlay::PlayerCaught() {
    m_pSounds->Play(SND_PLAYER_DIE);
    m_nDeadline = m_pTimer->GetFrameCount() + kDeathFrames;
    m_player.SetAnimation(PLAYER_ANIM_DYING, 0);
    // The life goes now, not when the death ends, so the HUD shows the lower count at once and
    // OnPlayerDying can choose between respawn and game over by testing for more than 0.
    m_player.LoseLife();
    return STATE_PLAYER_DYING;
}

void CGamePlay::GhostEaten(int i) {
    ScorePopup& popup = m_ghostPopups[i];
    m_pSounds->Play(SND_GHOST_DIE + i);
    // The second ghost on level 2 brings 200 * 2 = 400, and its pop-up, under 1000, starts 1 + 2
    // right of the ghost. The count below wraps from 3 to 0, which keeps this index inside the
    // table's four entries.
    const int points = kGhostPoints[m_nGhostsEaten] * m_nLevel;
    popup.text = IntToString(points);
    const POINT at = m_ghosts[i].GetPosition();
    popup.at = POINT{at.x + 1, at.y + 15};
    if (points < 1000) popup.at.x += 2;
    popup.end = m_pTimer->GetFrameCount() + kPopupFrames;
    m_player.AddScore(points);
    m_nGhostsEaten = (m_nGhostsEaten + 1) % 4;
}

void CGamePlay::BonusStep() {
    switch (m_level.UpdateBonus()) {
        case BONUS_APPEARED: m_pSounds->Play(SND_BONUS_START); break;
        case BONUS_EXPIRED: m_pSounds->Play(SND_BONUS_END); break;
        default: break;
    }
}

void CGamePlay::ExtraLifeStep() {
    if (m_pScoreBoard->CheckExtraLife()) {
        m_pSounds->Play(SND_1UP);
        m_bExtraLifeShown = 1;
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

void CGamePlay::DrawPlay() {
    m_level.DrawScreen();
    BonusStep();  // after the maze: an item that appears now shows from the next pass
    DrawPopup(m_bonusPopup);
    m_player.Draw();
    m_pScoreBoard->DrawScore(m_player.GetScore());
    ExtraLifeStep();  // tests the score just drawn
    DrawGhosts(true);
    DrawLevelNumber(0);
    m_pScoreBoard->DrawLives(m_player.GetLives());
}

// Called on each pass of play whether or not something was eaten; the end frame goes along because
// nothing here clears a pop-up that has run out.
void CGamePlay::DrawPopup(const ScorePopup& popup) const {
    m_pScoreBoard->DrawScorePopup(popup.at.x, popup.at.y, popup.text, popup.end);
}

void CGamePlay::DrawGhosts(bool withPopups) {
    for (int i = 0; i < 4; ++i) {
        m_ghosts[i].Draw();
        if (withPopups) DrawPopup(m_ghostPopups[i]);
    }
}

PlayPass CGamePlay::OnLevelClear() {
    if (m_pTimer->GetFrameCount() >= m_nDeadline) {
        // The index stops at the last row of level parameters while the level number goes on: with
        // 10 rows, level 11 uses index 9 like level 10, yet its points are multiplied by 11.
        m_nLevelIndex = m_nLevelIndex + 1 >= LEVEL_PARAM_ROWS ? LEVEL_PARAM_ROWS - 1 : m_nLevelIndex + 1;
        ++m_nLevel;
        return {STATE_LEVEL_START, false};
    }
    m_pDisplay->Clear(0);
    m_level.DrawFlashing();
    m_player.Draw();
    DrawHud();
    return {STATE_LEVEL_CLEAR, true};
}

PlayPass CGamePlay::OnPlayerDying() {
    if (m_pTimer->GetFrameCount() >= m_nDeadline) return {m_player.GetLives() > 0 ? STATE_RESPAWN : STATE_GAME_OVER, false};
    m_level.DrawScreen();
    m_level.UpdateBonus();  // no bonus sounds while dying
    DrawPopup(m_bonusPopup);
    DrawGhosts(true);
    m_player.Draw();
    DrawHud();
    return {STATE_PLAYER_DYING, true};
}

// Unlike OnLevelStart this leaves the pills and the bonus schedule alone, so play goes on in the
// maze as it was, with no get-ready screen; OnResume sets the release times on the next pass.
GameState CGamePlay::OnRespawn() {
    m_player.Reset();
    for (CGhost& ghost : m_ghosts) ghost.Reset();
    return STATE_RESUME;
}

GameState CGamePlay::OnResume() {
    SetReleaseTimes();
    return STATE_PLAYING;
}

void CGamePlay::DrawPaused(bool levelClear) {
    if (levelClear) {
        m_pDisplay->Clear(0);
        m_level.DrawFlashing();
    } else {
        m_level.DrawScreen();
        DrawGhosts(true);  // the bonus pop-up and the extra life are left out
    }
    m_player.Draw();
    DrawHud();
}

void CGamePlay::RoamGameOver() {
    // The ghosts roam on with the first level's behaviour; nothing they
    // report matters any more.
    for (CGhost& ghost : m_ghosts) ghost.Update(0);
    m_level.DrawScreen();
    m_level.UpdateBonus();  // no bonus sounds
    DrawPopup(m_bonusPopup);
    m_pScoreBoard->DrawScore(m_player.GetScore());
    DrawGhosts(false);  // without their own pop-ups
    m_pScoreBoard->DrawLives(m_player.GetLives());
}

void CGamePlay::RoamNameEntry() {
    for (CGhost& ghost : m_ghosts) ghost.Update(0);
    m_level.DrawScreen();
    DrawGhosts(false);
}

void CGamePlay::DrawBorder() { m_level.DrawBorder(); }
