/*
 * Runs a ghost from its wait in the box, through materialising and a blind walk out, to roaming
 * the maze and being eaten. The current animation doubles as the state: Update switches on it, and
 * only the walking ones go on to the timed movement. There a due step either chooses the next
 * target, when the ghost stands on it, or moves one step towards it and tests contact with the
 * player. Fright and flashing are flags beside the animation that alter the choice, the outcome of
 * contact and the picture drawn.
 */
#include "world/Ghost.h"

#include "core/FatalError.h"
#include "core/FrameTimer.h"
#include "core/Random.h"
#include "gfx/Display.h"
#include "world/ActorBox.h"
#include "world/Level.h"
#include "world/LoadCheck.h"
#include "world/Player.h"

namespace {

constexpr POINT kStart = {310, 240};
// Three cells above the start, one above the ghost box picture: the first
// decision is made there, 15 blind steps up.
constexpr POINT kFirstTarget = {310, 180};
// Frames between due steps: a walking ghost acts every frame normally, every fourth one when
// slowed.
constexpr int kNormalInterval = 1;
constexpr int kFrightenedInterval = 4;
constexpr int kEatenExtraWait = 50;
// Far more draws than a free way needs; the cap only guards a generator
// that never names one.
constexpr int kMaxRandomDraws = 64;

// Indexed by direction, as is kWalkAnim, whose order differs from that of the animations; both
// must follow the DIR_ values.
constexpr int kReverse[5] = {DIR_NONE, DIR_RIGHT, DIR_DOWN, DIR_UP, DIR_LEFT};
constexpr int kWalkAnim[5] = {GHOST_ANIM_UP, GHOST_ANIM_LEFT, GHOST_ANIM_UP, GHOST_ANIM_DOWN,
                              GHOST_ANIM_RIGHT};
constexpr int kDecisionOrder[4] = {DIR_LEFT, DIR_UP, DIR_DOWN, DIR_RIGHT};

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

}  // namespace

CGhost::CGhost()
    : m_pLevel(nullptr),
      m_pPlayer(nullptr),
      m_ptPos(kStart),
      m_rcBody{},
      m_rcHit{},
      m_nDir(DIR_UP),
      m_nNoReturnDir(DIR_DOWN),
      m_ptTarget(kFirstTarget),
      m_nReleaseTime(0),
      m_bFrightened(0),
      m_bFlashing(0),
      m_nLookFrame(0) {
    NewGame();
}

CGhost::~CGhost() { Release(); }

void CGhost::Load(CFrameTimer* timer, CDisplay* display, CLevel* level, CPlayer* player,
                  const char* bmpPath, const char* datPath) {
    if (level == nullptr) FatalError("Level has not been initialized!");
    m_pLevel = level;
    if (player == nullptr) FatalError("Player has not been initialized!");
    m_pPlayer = player;
    CAnimSprite::Load(timer, display, bmpPath, datPath);
    RequireAnimations(*this, GHOST_ANIM_COUNT, datPath);
}

void CGhost::NewGame() { Reset(); }

// Zeroes the release time, so a caller that wants a wait must set it after this call; otherwise
// the ghost starts to materialise at the next Update.
void CGhost::Reset() {
    SetNormalSpeed();
    m_nDir = DIR_UP;
    m_nNoReturnDir = DIR_DOWN;
    m_ptTarget = kFirstTarget;
    SetAnimation(GHOST_ANIM_WAITING, 0);
    m_nReleaseTime = 0;
    m_bFrightened = 0;
    m_bFlashing = 0;
    m_nLookFrame = 0;
    MoveTo(kStart);
}

// The target equals the position, so the next due step decides instead of moving. The fright flags
// and the speed stay as they were.
void CGhost::Place(POINT pos, int dir) {
    m_nDir = ValidDirection(dir);
    m_nNoReturnDir = kReverse[m_nDir];
    m_ptTarget = pos;
    SetAnimation(kWalkAnim[m_nDir], 0);
    MoveTo(pos);
}

// Either setter clears the other flag, so the two looks never hold together, and passing 0 ends
// both. The speed is not touched; it has its own setters.
void CGhost::SetFrightened(int flag) {
    m_bFrightened = flag;
    m_bFlashing = 0;
    m_nLookFrame = 0;
}

void CGhost::SetFlashing(int flag) {
    m_bFlashing = flag;
    m_bFrightened = 0;
    m_nLookFrame = 0;
}

void CGhost::SetNormalSpeed() {
    SetSpeed(ACTOR_STEP, kNormalInterval);
}

void CGhost::SetFrightenedSpeed() {
    SetSpeed(ACTOR_STEP, kFrightenedInterval);
}

// The only place that changes the position after construction, which keeps both rectangles in step
// with it: at (310, 240) the contact rectangle is (315, 245) to (325, 255).
void CGhost::MoveTo(POINT p) {
    m_ptPos = p;
    m_rcBody = ActorBody(p);
    m_rcHit = ActorContact(p);
}

GhostResult CGhost::Update(int levelIndex) {
    if (m_pLevel == nullptr || m_pPlayer == nullptr) return GHOST_IDLE;
    const int now = Now();
    switch (GetAnimation()) {
        case GHOST_ANIM_WAITING:
            if (now >= m_nReleaseTime) {
                SetAnimation(GHOST_ANIM_MATERIALISING, 0);
                return GHOST_MATERIALISES;
            }
            return GHOST_IDLE;
        case GHOST_ANIM_MATERIALISING:
            // The animation advances in Draw; walk out once its last frame shows.
            if (GetFrame() < GetFrameCount(GHOST_ANIM_MATERIALISING) - 1) return GHOST_IDLE;
            SetAnimation(GHOST_ANIM_UP, 0);
            break;
        case GHOST_ANIM_EATEN:
            if (GetFrame() >= GetFrameCount(GHOST_ANIM_EATEN) - 1) {
                Reset();
                // Must follow Reset, which clears the release time. At level index 0 the wait is
                // 600 + 50 = 650 frames.
                m_nReleaseTime = now + m_pLevel->GetFrightenedTime(levelIndex) + kEatenExtraWait;
            }
            return GHOST_IDLE;
        default:
            break;
    }

    if (now < m_nNextStep) return GHOST_IDLE;
    m_nNextStep = now + m_nStepInterval;

    // The match is exact, so a target must lie a whole number of steps away along the direction.
    // Targets chosen in Decide are one step off, so deciding and moving alternate: 4 pixels for
    // every two due steps.
    if (SamePoint(m_ptPos, m_ptTarget)) {
        Decide(levelIndex);
        return GHOST_MOVED;
    }
    return Step();
}

void CGhost::Decide(int levelIndex) {
    const POINT p = m_ptPos;
    int open[5] = {0, 0, 0, 0, 0};
    int anyOpen = 0;
    for (int d : kDecisionOrder) {
        if (d == m_nNoReturnDir) continue;
        // The body's one-pixel inset matters here: touching edges count as overlap, so a full
        // 20-pixel box would hit the walls beside a corridor of its own width.
        open[d] = m_pLevel->HitsWall(ActorBody(StepFrom(p, d))) ? 0 : 1;
        anyOpen |= open[d];
    }

    const POINT q = m_pPlayer->GetPosition();
    int choice = DIR_NONE;
    if (!m_bFrightened && !m_bFlashing) {
        // A lower threshold means more chasing: 50 at level index 0 lets 51 of the 100 draws
        // chase, 5 at index 9 lets 96. Other draws leave the choice to the random pick below.
        if (RandomRange(1, 100) >= m_pLevel->GetChaseThreshold(levelIndex)) {
            // Horizontal before vertical, left before right.
            if (open[DIR_LEFT] && q.x < p.x)
                choice = DIR_LEFT;
            else if (open[DIR_RIGHT] && q.x > p.x)
                choice = DIR_RIGHT;
            else if (open[DIR_UP] && q.y < p.y)
                choice = DIR_UP;
            else if (open[DIR_DOWN] && q.y > p.y)
                choice = DIR_DOWN;
        }
    } else {
        // Fleeing needs no draw: the first open way that leads away from the player is taken,
        // horizontal first.
        if (open[DIR_LEFT] && q.x > p.x)
            choice = DIR_LEFT;
        else if (open[DIR_RIGHT] && q.x < p.x)
            choice = DIR_RIGHT;
        else if (open[DIR_UP] && q.y > p.y)
            choice = DIR_UP;
        else if (open[DIR_DOWN] && q.y < p.y)
            choice = DIR_DOWN;
    }

    if (choice == DIR_NONE && anyOpen) {
        for (int draw = 0; draw < kMaxRandomDraws && choice == DIR_NONE; ++draw) {
            const int d = RandomRange(1, 4);
            if (open[d]) choice = d;
        }
        // Takes the first open way if the draws named none, so an open way is never missed.
        for (int d : kDecisionOrder) {
            if (choice == DIR_NONE && open[d]) choice = d;
        }
    }
    if (choice == DIR_NONE) {
        // Only the way back is open (a dead end): take it.
        const int back = m_nNoReturnDir;
        if (back != DIR_NONE) {
            if (!m_pLevel->HitsWall(ActorBody(StepFrom(p, back)))) choice = back;
        }
    }
    if (choice == DIR_NONE) {
        // Walled in on every side: stand and look again at the next step,
        // with every way a candidate.
        m_nDir = DIR_NONE;
        // Without this the next decision would again leave one side out of its first pass.
        m_nNoReturnDir = DIR_NONE;
        m_ptTarget = p;
        return;
    }

    m_nDir = choice;
    m_ptTarget = StepFrom(p, choice);
    m_nNoReturnDir = kReverse[choice];
    SetAnimation(kWalkAnim[choice], 0);
}

GhostResult CGhost::Step() {
    // No wall test: the way was tested when the target was chosen, and the
    // walk out of the box crosses the box's own blocking cells.
    MoveTo(StepFrom(m_ptPos, m_nDir));
    if (m_pPlayer->HitTest(m_rcHit)) {
        if (m_bFrightened || m_bFlashing) {
            // The eaten animation stops all movement in Update until its last frame, when Reset
            // returns the ghost to the box.
            SetAnimation(GHOST_ANIM_EATEN, 0);
            m_bFrightened = 0;
            m_bFlashing = 0;
            return GHOST_EATEN;
        }
        return GHOST_CAUGHT_PLAYER;
    }
    return GHOST_MOVED;
}

void CGhost::Draw() {
    const int anim = GetAnimation();
    // Relies on the four walking animations being consecutive. Waiting, materialising and eaten
    // ghosts keep their own picture even while a flag is set.
    const bool walking = anim >= GHOST_ANIM_UP && anim <= GHOST_ANIM_RIGHT;
    if (m_bFrightened && walking)
        DrawAnimation(m_ptPos.x, m_ptPos.y, SCREEN_RECT, GHOST_ANIM_FRIGHTENED, m_nLookFrame);
    else if (m_bFlashing && walking)
        DrawAnimation(m_ptPos.x, m_ptPos.y, SCREEN_RECT, GHOST_ANIM_FLASHING, m_nLookFrame);
    else
        CAnimSprite::Draw(m_ptPos.x, m_ptPos.y, SCREEN_RECT);
}

void CGhost::Release() {
    // With these null, Update returns GHOST_IDLE before it uses either.
    m_pLevel = nullptr;
    m_pPlayer = nullptr;
    CAnimSprite::Release();
}
