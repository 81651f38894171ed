// The ghosts roam on during game over with the first level's rules, whatever
// level the game ended on.
#include <gtest/gtest.h>

#include "core/Random.h"
#include "game/MazeGame.h"

namespace {

// The chase roll every decision makes, forced to 49: below the first
// level's threshold (50), so the ghost takes a random open way, and at or
// above every later level's (45 and down), where it would chase the player.
// Counts the rolls, and those not followed by a random way's draw (1..4):
// decisions that chased.
struct Rolls {
    int rolls = 0;
    int chased = 0;
    bool open = false;  // a roll waits for its random way
};
Rolls g_rolls;

int ForcedRoll(int a, int b) {
    if (a == 1 && b == 100) {
        g_rolls.chased += g_rolls.open;
        ++g_rolls.rolls;
        g_rolls.open = true;
        return 49;
    }
    if (a == 1 && b == 4) g_rolls.open = false;
    SetRandomDraw(nullptr);
    const int drawn = RandomRange(a, b);
    SetRandomDraw(ForcedRoll);
    return drawn;
}

}  // namespace

// Level 2 through the level-clear handler; the last life is lost on a ghost
// of the ring, where the player then stands while the ghosts circle on.
TEST(GameOverRoam, AfterLevelOneTheGhostsKeepTheFirstLevelsRules) {
    MazeGame rig;
    TestMaze m;
    m.AddRingBox();
    m.Row(19, 11, 16, '5');
    m.Set(13, 19, '5');
    m.Set(16, 19, '0');  // a pill never eaten: the level goes on
    rig.WriteMaze(m);
    g_rolls = Rolls();
    bool jumped = false, caught = false, gameOver = false;
    int levelAtGameOver = 0, gameOverPasses = 0;
    rig.Run(
        [&](MazeGame& r, const PassProbe& p) {
            if (p.state == STATE_GAME_OVER) {
                if (!gameOver) {
                    levelAtGameOver = p.levelIndex;
                    SetRandomDraw(ForcedRoll);
                }
                gameOver = true;
                ++gameOverPasses;
                return;
            }
            if (gameOver) {
                SetRandomDraw(nullptr);
                r.Stop();
                return;
            }
            if (p.state != STATE_PLAYING) return;
            if (!jumped) {
                r.Game().OnPlay(STATE_LEVEL_CLEAR);  // the get-ready deadline lies behind
                jumped = true;
                return;
            }
            if (caught) return;
            CPlayer& player = r.Game().GetPlay().GetPlayer();
            for (int g = 0; g < 4; ++g) {
                const ActorProbe& a = p.ghosts[g];
                if (a.anim < GHOST_ANIM_UP || a.anim > GHOST_ANIM_RIGHT) continue;
                while (player.GetLives() > 1) player.LoseLife();
                player.Place(POINT{a.x, a.y}, DIR_NONE);
                caught = true;
                return;
            }
        },
        3000);

    ASSERT_TRUE(gameOver) << "the game ended";
    EXPECT_EQ(levelAtGameOver, 1) << "on the second level";
    EXPECT_GT(gameOverPasses, 300);
    g_rolls.chased += g_rolls.open;  // a last roll left without a random way chased
    EXPECT_GE(g_rolls.rolls, 20) << "the ghosts decided during game over";
    EXPECT_EQ(g_rolls.chased, 0) << "of " << g_rolls.rolls << " rolls of 49, these chased: a later level's threshold";
}
