// What the game shows about itself after a pass, for the headless trace.
// A library of its own: the desktop program never fills it.
#include "game/GameProbe.h"

#include "game/Game.h"

namespace {
void FillActor(ActorProbe& a, POINT pos, int dir, int anim) {
    a.x = pos.x;
    a.y = pos.y;
    a.dir = dir;
    a.anim = anim;
}
}  // namespace

void CGame::FillProbe(PassProbe& probe) const {
    probe.frame = m_timer.GetFrameCount();
    probe.state = m_nState;
    m_play.FillProbe(probe);
    const POINT mouse = m_mouse.GetPosition();
    probe.mouseX = mouse.x;
    probe.mouseY = mouse.y;
}

void CGamePlay::FillProbe(PassProbe& probe) const {
    probe.level = m_nLevel;
    probe.levelIndex = m_nLevelIndex;
    probe.score = m_player.GetScore();
    probe.lives = m_player.GetLives();
    probe.pillsLeft = m_level.GetPillsLeft();
    probe.bonus = m_level.GetBonusState();
    FillActor(probe.player, m_player.GetPosition(), m_player.GetDirection(), m_player.GetAnimation());
    for (int i = 0; i < 4; ++i) {
        const CGhost& g = m_ghosts[i];
        FillActor(probe.ghosts[i], g.GetPosition(), g.GetDirection(), g.GetAnimation());
        probe.ghosts[i].frightened = g.IsFrightened();
        probe.ghosts[i].flashing = g.IsFlashing();
    }
}
