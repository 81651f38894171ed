#pragma once
// The character the user steers: buffered turns on a 4-pixel step grid,
// eating, the super-pill period, score and lives.
#include "gfx/AnimSprite.h"
#include "platform/Types.h"

class CDisplay;
class CFrameTimer;
class CKeyboard;
class CLevel;

enum PlayerAnim {
    PLAYER_ANIM_LEFT = 0,
    PLAYER_ANIM_UP = 1,
    PLAYER_ANIM_RIGHT = 2,
    PLAYER_ANIM_DOWN = 3,
    PLAYER_ANIM_DYING = 4,
    PLAYER_ANIM_COUNT = 5
};

enum PlayerResult {
    PLAYER_IDLE = 0,     // no step due (keys were read)
    PLAYER_BLOCKED = 1,  // step due, way ahead blocked
    PLAYER_MOVED = 2,    // stepped, ate nothing
    PLAYER_ATE_PILL = 3,
    PLAYER_ATE_BONUS = 4,
    PLAYER_ATE_SUPER = 5,    // the super-pill period has started
    PLAYER_FRIGHT_OVER = 6,  // the warning time begins
    PLAYER_SUPER_OVER = 7    // the whole super-pill period is over
};

class CPlayer : public CAnimSprite {
public:
    CPlayer();
    virtual ~CPlayer();

    // Fatal when keyboard or level is null, or on a bad image or .dat.
    void Load(CFrameTimer* timer, CDisplay* display, CKeyboard* keyboard, CLevel* level,
              const char* bmpPath, const char* datPath);
    void NewGame();
    void Reset();
    // One frame of play at level index 0..9.
    PlayerResult Update(int levelIndex);
    void Draw();
    POINT GetPosition() const { return m_ptPos; }
    // 1 if rect overlaps the contact rectangle (touching edges count).
    int HitTest(const RECT& rect) const;
    int GetScore() const { return m_nScore; }
    void AddScore(int points) { m_nScore += points; }
    int GetLives() const { return m_nLives; }
    void LoseLife() { --m_nLives; }
    void AddLife() { ++m_nLives; }
    void Release();

    int GetDirection() const { return m_nDir; }
    int GetWantedDirection() const { return m_nWantedDir; }
    int IsTurnPending() const { return m_bTurnPending; }
    // Puts the player at pos moving in dir, with no wish (tests and tools).
    void Place(POINT pos, int dir);

private:
    void MoveTo(POINT pos);
    void ReadKeys();

    CKeyboard* m_pKeyboard;
    CLevel* m_pLevel;
    POINT m_ptPos;
    RECT m_rcBody;   // wall tests
    RECT m_rcMouth;  // eating
    RECT m_rcHit;    // ghost contact
    int m_nDir;
    int m_nScore;
    int m_nLives;
    int m_bTurnPending;
    int m_nWantedDir;
    int m_nWantedAnim;
    int m_bSuperOn;   // frightened time plus warning time
    int m_bFrightOn;  // frightened time only
    int m_nSuperEnd;
    int m_nFrightEnd;
};
