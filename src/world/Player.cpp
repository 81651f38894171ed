/*
 * Steers the player through the maze and tells the caller, by one result per Update, what
 * happened. Update first lets the super-pill timers run out, then reads the keys, and when a step
 * is due tries the wished turn before the straight step, checking each against the level's walls.
 * Only a completed move reaches Eat. Position and its three rectangles change together in MoveTo,
 * so they always agree. Load must supply the keyboard and level before the player can be steered.
 */
#include "world/Player.h"

#include "core/FatalError.h"
#include "core/FrameTimer.h"
#include "gfx/Display.h"
#include "gfx/Rect.h"
#include "input/Keyboard.h"
#include "world/ActorBox.h"
#include "world/Level.h"
#include "world/LoadCheck.h"

namespace {

constexpr POINT kStart = {310, 380};
constexpr int kStepInterval = 2;
constexpr int kWarningTime = 150;

struct KeyGroup {
    int nDir;
    int nAnim;
    int keys[3];
};

// Examined in this order; the last held group wins.
constexpr KeyGroup kKeyGroups[] = {
    {DIR_LEFT, PLAYER_ANIM_LEFT, {KEY_LEFT, KEY_A, KEY_J}},
    {DIR_RIGHT, PLAYER_ANIM_RIGHT, {KEY_RIGHT, KEY_D, KEY_L}},
    {DIR_UP, PLAYER_ANIM_UP, {KEY_UP, KEY_W, KEY_I}},
    {DIR_DOWN, PLAYER_ANIM_DOWN, {KEY_DOWN, KEY_S, KEY_K}},
};

}  // namespace

CPlayer::CPlayer()
    : m_pKeyboard(nullptr),
      m_pLevel(nullptr),
      m_ptPos(kStart),
      m_rcBody{},
      m_rcMouth{},
      m_rcHit{},
      m_nDir(DIR_NONE),
      m_nScore(0),
      m_nLives(0),
      m_bTurnPending(0),
      m_nWantedDir(DIR_NONE),
      m_nWantedAnim(0),
      m_bSuperOn(0),
      m_bFrightOn(0),
      m_nSuperEnd(0),
      m_nFrightEnd(0) {
    NewGame();
}

CPlayer::~CPlayer() { Release(); }

void CPlayer::Load(CFrameTimer* timer, CDisplay* display, CKeyboard* keyboard, CLevel* level,
                   const char* bmpPath, const char* datPath) {
    if (keyboard == nullptr) FatalError("Keyboard has not been initialized!");
    m_pKeyboard = keyboard;
    if (level == nullptr) FatalError("Level has not been initialized!");
    m_pLevel = level;
    CAnimSprite::Load(timer, display, bmpPath, datPath);
    RequireAnimations(*this, PLAYER_ANIM_COUNT, datPath);
}

void CPlayer::NewGame() {
    Reset();
    m_nScore = 0;
    m_nLives = 3;
}

// Leaves score and lives alone; NewGame sets those itself.
void CPlayer::Reset() {
    m_nDir = DIR_NONE;
    SetSpeed(ACTOR_STEP, kStepInterval);
    SetAnimation(PLAYER_ANIM_LEFT, 0);
    m_bSuperOn = 0;
    m_bFrightOn = 0;
    m_nSuperEnd = 0;
    m_nFrightEnd = 0;
    MoveTo(kStart);
    m_bTurnPending = 0;
    m_nWantedDir = m_nDir;
    // Read after SetAnimation above, so the stored wish matches the animation now selected.
    m_nWantedAnim = GetAnimation();
    // m_nNextStep is left alone: the first step after a reset is due at once.
}

// Unlike Reset, keeps the speed, the super-pill timers and the current animation.
void CPlayer::Place(POINT pos, int dir) {
    m_nDir = ValidDirection(dir);
    MoveTo(pos);
    m_bTurnPending = 0;
    m_nWantedDir = m_nDir;
    m_nWantedAnim = GetAnimation();
}

void CPlayer::MoveTo(POINT p) {
    m_ptPos = p;
    m_rcBody = ActorBody(p);
    // A 5 x 5 square near the middle of a 20-pixel cell: at kStart it is 318, 388 to 323, 393.
    m_rcMouth = {p.x + 8, p.y + 8, p.x + 13, p.y + 13};
    m_rcHit = ActorContact(p);
}

void CPlayer::ReadKeys() {
    if (m_pKeyboard == nullptr) return;
    for (const KeyGroup& group : kKeyGroups) {
        if (group.nDir == m_nDir) continue;  // does not cancel a wish elsewhere
        for (int key : group.keys) {
            if (m_pKeyboard->IsKeyPressed(key, 1)) {
                m_nWantedDir = group.nDir;
                m_nWantedAnim = group.nAnim;
                m_bTurnPending = 1;
                // Leaves only this group's keys; later groups are still examined and may replace
                // the wish. Moving right with left and up held ends with up.
                break;
            }
        }
    }
}

PlayerResult CPlayer::Update(int levelIndex) {
    const int now = Now();
    // Each expiry is reported alone and ends the call before keys or movement. A due step is not
    // lost, because m_nNextStep is unchanged and the next call can take it.
    if (m_bFrightOn && now >= m_nFrightEnd) {
        m_bFrightOn = 0;
        return PLAYER_FRIGHT_OVER;
    }
    if (m_bSuperOn && now >= m_nSuperEnd) {
        m_bSuperOn = 0;
        return PLAYER_SUPER_OVER;
    }

    // Taken before the keys: a key pressed now steers from the next step on.
    const int turnWished = m_bTurnPending;
    // Runs even when no step is due, so a key pressed between two steps is still remembered.
    ReadKeys();

    if (now < m_nNextStep) return PLAYER_IDLE;
    // Set before the wall tests, so a blocked step also waits a full interval.
    m_nNextStep = now + m_nStepInterval;
    if (m_pLevel == nullptr) return PLAYER_BLOCKED;

    bool turned = false;
    if (turnWished) {
        const POINT p = StepFrom(m_ptPos, m_nWantedDir);
        // Tests the target position before moving. If the turn is blocked, the straight step below
        // is tried instead and the wish stays, so the player turns at the first opening.
        if (!m_pLevel->HitsWall(ActorBody(p))) {
            // The wish stays pending; later steps keep trying it first.
            m_nDir = m_nWantedDir;
            MoveTo(p);
            SetAnimation(m_nWantedAnim, -1);
            turned = true;
        }
    }
    if (!turned) {
        const POINT p = StepFrom(m_ptPos, m_nDir);
        if (m_pLevel->HitsWall(ActorBody(p))) return PLAYER_BLOCKED;
        MoveTo(p);
    }

    switch (m_pLevel->Eat(m_rcMouth)) {
        case EAT_PILL:
            return PLAYER_ATE_PILL;
        case EAT_SUPER_PILL: {
            const int fright = m_pLevel->GetFrightenedTime(levelIndex);
            m_bSuperOn = 1;
            m_bFrightOn = 1;
            // Both ends count from this step, so another super pill restarts them rather than
            // adding time. Eaten at 1000 with a fright time of 300, fright ends at 1300 and the
            // super state at 1450.
            m_nFrightEnd = now + fright;
            m_nSuperEnd = now + fright + kWarningTime;
            return PLAYER_ATE_SUPER;
        }
        case EAT_BONUS:
            return PLAYER_ATE_BONUS;
        default:
            return PLAYER_MOVED;
    }
}

void CPlayer::Draw() { CAnimSprite::Draw(m_ptPos.x, m_ptPos.y, SCREEN_RECT); }

int CPlayer::HitTest(const RECT& rect) const { return RectsOverlap(rect, m_rcHit); }

// Drops the keyboard and level pointers without deleting what they point to; Load has to set them
// again.
void CPlayer::Release() {
    m_pKeyboard = nullptr;
    m_pLevel = nullptr;
    CAnimSprite::Release();
}
