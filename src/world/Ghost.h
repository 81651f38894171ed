#pragma once
// One of the four chasers: waits in the box, materialises, walks out blind,
// then decides at every step (chase, flee or a random open way, never back
// the way it came unless nothing else is open), and reports contact with
// the player.
#include "gfx/AnimSprite.h"
#include "platform/Types.h"

class CDisplay;
class CFrameTimer;
class CLevel;
class CPlayer;

enum GhostAnim {
    GHOST_ANIM_WAITING = 0,
    GHOST_ANIM_MATERIALISING = 1,
    GHOST_ANIM_UP = 2,
    GHOST_ANIM_LEFT = 3,
    GHOST_ANIM_DOWN = 4,
    GHOST_ANIM_RIGHT = 5,
    GHOST_ANIM_FRIGHTENED = 6,
    GHOST_ANIM_FLASHING = 7,
    GHOST_ANIM_EATEN = 8,
    GHOST_ANIM_COUNT = 9
};

enum GhostResult {
    GHOST_IDLE = 1,           // waiting, materialising, eaten, or no step due
    GHOST_MATERIALISES = 2,   // has just started to materialise
    GHOST_MOVED = 3,          // decided or stepped, no contact
    GHOST_CAUGHT_PLAYER = 4,  // contact while neither frightened nor flashing
    GHOST_EATEN = 5           // contact while frightened or flashing
};

class CGhost : public CAnimSprite {
public:
    CGhost();
    virtual ~CGhost();

    // Fatal when level or player is null, or on a bad image or .dat.
    void Load(CFrameTimer* timer, CDisplay* display, CLevel* level, CPlayer* player,
              const char* bmpPath, const char* datPath);
    void NewGame();
    void Reset();
    void SetReleaseTime(int frame) { m_nReleaseTime = frame; }
    // One frame at level index 0..9.
    GhostResult Update(int levelIndex);
    void Draw();
    void SetFrightened(int flag);
    void SetFlashing(int flag);
    void SetNormalSpeed();
    void SetFrightenedSpeed();
    POINT GetPosition() const { return m_ptPos; }
    void Release();

    int GetDirection() const { return m_nDir; }
    int GetNoReturnDirection() const { return m_nNoReturnDir; }
    POINT GetTarget() const { return m_ptTarget; }
    int GetReleaseTime() const { return m_nReleaseTime; }
    int IsFrightened() const { return m_bFrightened; }
    int IsFlashing() const { return m_bFlashing; }
    // Puts a roaming ghost at pos, about to decide, having come moving in
    // dir (tests and tools).
    void Place(POINT pos, int dir);

private:
    void MoveTo(POINT pos);
    void Decide(int levelIndex);
    GhostResult Step();

    CLevel* m_pLevel;
    CPlayer* m_pPlayer;
    POINT m_ptPos;
    RECT m_rcBody;
    RECT m_rcHit;  // tested against the player's contact rectangle
    int m_nDir;
    int m_nNoReturnDir;  // the reverse of the last choice
    POINT m_ptTarget;    // where the next decision is made
    int m_nReleaseTime;
    int m_bFrightened;
    int m_bFlashing;
    int m_nLookFrame;  // frame of the frightened or flashing look
};
