#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "core/Random.h"

namespace wt {
namespace {

// Row `row` open from column 1 to 25, every other row of the inside a wall.
std::vector<std::string> RowCorridorMaze(int row) {
    std::vector<std::string> rows(MAZE_ROWS, std::string(MAZE_COLS, '1'));
    for (int c = 1; c < MAZE_COLS - 1; ++c) rows[row][c] = '5';
    return rows;
}

// A seed after which the chase roll is `roll` and the first random
// direction drawn after it is `draw` (0: any).
unsigned SeedFor(int roll, int draw = 0) {
    for (unsigned s = 1; s < 1000000; ++s) {
        Random_Seed(s);
        if (RandomRange(1, 100) != roll) continue;
        if (draw == 0 || RandomRange(1, 4) == draw) return s;
    }
    ADD_FAILURE() << "no seed for roll " << roll;
    return 1;
}

class GhostTest : public WorldTest {
protected:
    // Updates and draws the ghost as the play flow does, one frame.
    int Frame(CGhost& g, int levelIndex = 0) {
        world->Tick();
        const int r = g.Update(levelIndex);
        g.Draw();
        return r;
    }
    std::unique_ptr<World> world;
};

TEST_F(GhostTest, ReleasedGhostMaterialisesAndWalksOutBlind) {
    // The box: blocking cells straight above the start, up to the exit.
    std::vector<std::string> rows = EmptyMaze();
    for (int r = 10; r <= 13; ++r)
        for (int c = 12; c <= 14; ++c) rows[r][c] = '7';
    world = MakeWorld(rows);
    CGhost& g = world->ghosts[0];
    const int release = world->timer.GetFrameCount() + 5;
    g.SetReleaseTime(release);

    while (world->timer.GetFrameCount() + 1 < release) ASSERT_EQ(Frame(g), GHOST_IDLE);
    EXPECT_EQ(Frame(g), GHOST_MATERIALISES);
    EXPECT_EQ(world->timer.GetFrameCount(), release);
    EXPECT_EQ(g.GetAnimation(), GHOST_ANIM_MATERIALISING);
    EXPECT_EQ(Frame(g), GHOST_IDLE);  // its last frame is not shown yet

    // 15 steps of 4 pixels, one per frame, through the box's own walls.
    for (int i = 1; i <= 15; ++i) {
        ASSERT_EQ(Frame(g), GHOST_MOVED);
        EXPECT_EQ(g.GetPosition().x, 310);
        EXPECT_EQ(g.GetPosition().y, 240 - 4 * i);
    }
    EXPECT_EQ(g.GetAnimation(), GHOST_ANIM_UP);
    // Then the first decision, without moving.
    EXPECT_EQ(Frame(g), GHOST_MOVED);
    EXPECT_EQ(g.GetPosition().y, 180);
    EXPECT_NE(g.GetDirection(), DIR_DOWN);
    EXPECT_NE(g.GetTarget().y, 184);
}

TEST_F(GhostTest, FirstDecisionNeverGoesBackDown) {
    world = MakeWorld(EmptyMaze());  // down is open and the player is below
    CGhost& g = world->ghosts[0];
    std::set<int> chosen;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        g.Reset();
        g.SetReleaseTime(0);
        Random_Seed(seed);
        while (g.GetPosition().y != 180 || g.GetAnimation() == GHOST_ANIM_MATERIALISING) Frame(g);
        ASSERT_EQ(Frame(g), GHOST_MOVED);
        chosen.insert(g.GetDirection());
    }
    EXPECT_EQ(chosen.count(DIR_DOWN), 0u);
    EXPECT_GT(chosen.size(), 1u);
}

TEST_F(GhostTest, NeverReversesInACorridorButTurnsAtItsDeadEnds) {
    world = MakeWorld(RowCorridorMaze(9));
    CGhost& g = world->ghosts[0];
    world->player.Place({530, 180}, DIR_NONE);  // to the right: chasing would reverse
    g.Place({310, 180}, DIR_LEFT);
    Random_Seed(5);

    int lastX = 310, lastDir = DIR_LEFT, turns = 0;
    for (int i = 0; i < 400 && turns < 2; ++i) {
        const int r = Frame(g, 9);
        ASSERT_TRUE(r == GHOST_MOVED || r == GHOST_IDLE || r == GHOST_CAUGHT_PLAYER) << r;
        const int x = g.GetPosition().x;
        ASSERT_EQ(g.GetPosition().y, 180);
        ASSERT_GE(x, 70);
        ASSERT_LE(x, 550);
        if (g.GetDirection() != lastDir) {
            // Only at the ends, where nothing but the way back is open.
            EXPECT_TRUE(lastX == 70 || lastX == 550) << "turned at " << lastX;
            ++turns;
        } else if (lastDir == DIR_LEFT) {
            ASSERT_LE(x, lastX);
        } else {
            ASSERT_GE(x, lastX);
        }
        lastX = x;
        lastDir = g.GetDirection();
    }
    EXPECT_EQ(turns, 2);  // reached both dead ends and came back
}

TEST_F(GhostTest, ChasePrefersHorizontalAndLeft) {
    struct Case {
        const char* name;
        int comingFrom;  // direction of travel before the decision
        POINT player;
        int expect;
    } cases[] = {
        {"lower left", DIR_LEFT, {250, 300}, DIR_LEFT},
        {"upper left", DIR_LEFT, {250, 100}, DIR_LEFT},
        {"lower right", DIR_RIGHT, {370, 300}, DIR_RIGHT},
        {"straight above", DIR_LEFT, {310, 100}, DIR_UP},
        {"straight below", DIR_LEFT, {310, 300}, DIR_DOWN},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        world = MakeWorld(EmptyMaze());
        CGhost& g = world->ghosts[0];
        world->player.Place(k.player, DIR_NONE);
        g.Place({310, 200}, k.comingFrom);
        Random_Seed(SeedFor(100));
        ASSERT_EQ(Frame(g), GHOST_MOVED);
        EXPECT_EQ(g.GetDirection(), k.expect);
        EXPECT_EQ(g.GetPosition().x, 310);  // a decision does not move
        EXPECT_EQ(g.GetPosition().y, 200);
    }
}

TEST_F(GhostTest, ChaseGivesWayToDownWhenLeftIsWalled) {
    std::vector<std::string> rows = EmptyMaze();
    rows[10][12] = '1';
    world = MakeWorld(rows);
    CGhost& g = world->ghosts[0];
    world->player.Place({250, 300}, DIR_NONE);
    g.Place({310, 200}, DIR_LEFT);
    Random_Seed(SeedFor(100));
    Frame(g);
    EXPECT_EQ(g.GetDirection(), DIR_DOWN);
    EXPECT_EQ(g.GetTarget().y, 204);
    EXPECT_EQ(g.GetNoReturnDirection(), DIR_UP);
    EXPECT_EQ(g.GetAnimation(), GHOST_ANIM_DOWN);
}

TEST_F(GhostTest, ChaseRollAgainstTheThreshold) {
    // At level index 9 the threshold is 5: roll 5 chases, roll 4 draws at
    // random. The draw after the roll names up, not the chase's left.
    struct Case {
        int roll;
        int expect;
    } cases[] = {{5, DIR_LEFT}, {4, DIR_UP}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.roll);
        world = MakeWorld(EmptyMaze());
        CGhost& g = world->ghosts[0];
        world->player.Place({250, 200}, DIR_NONE);
        g.Place({310, 200}, DIR_UP);
        Random_Seed(SeedFor(k.roll, DIR_UP));
        Frame(g, 9);
        EXPECT_EQ(g.GetDirection(), k.expect);
    }
}

TEST_F(GhostTest, FrightenedOrFlashingGhostFlees) {
    struct Case {
        int comingFrom;
        POINT player;
        int expect;
    } cases[] = {
        {DIR_UP, {400, 200}, DIR_LEFT},   {DIR_UP, {200, 200}, DIR_RIGHT},
        {DIR_LEFT, {310, 300}, DIR_UP},   {DIR_LEFT, {310, 100}, DIR_DOWN},
        {DIR_LEFT, {400, 100}, DIR_LEFT},  // horizontal before vertical
    };
    for (int flashing = 0; flashing < 2; ++flashing) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << "flashing " << flashing << " player " << k.player.x
                                            << "," << k.player.y);
            world = MakeWorld(EmptyMaze());
            CGhost& g = world->ghosts[0];
            if (flashing)
                g.SetFlashing(1);
            else
                g.SetFrightened(1);
            world->player.Place(k.player, DIR_NONE);
            g.Place({310, 200}, k.comingFrom);
            const int before = Random_Next();
            Random_Seed(static_cast<unsigned>(before));
            Frame(g);
            EXPECT_EQ(g.GetDirection(), k.expect);
            // Fleeing rolls no chase: the generator was not touched.
            const int next = Random_Next();
            Random_Seed(static_cast<unsigned>(before));
            EXPECT_EQ(next, Random_Next());
        }
    }
}

TEST_F(GhostTest, FleeingWithNoRuleDrawsAFreeWay) {
    // A vertical corridor: only up and down are open, the player level with
    // the ghost, so no flee rule applies.
    std::vector<std::string> rows(MAZE_ROWS, std::string(MAZE_COLS, '1'));
    for (int r = 1; r < MAZE_ROWS - 1; ++r) rows[r][13] = '5';
    world = MakeWorld(rows);
    CGhost& g = world->ghosts[0];
    world->player.Place({400, 200}, DIR_NONE);
    std::set<int> chosen;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        g.SetFrightened(1);
        g.Place({310, 200}, DIR_LEFT);
        Random_Seed(seed);
        Frame(g);
        chosen.insert(g.GetDirection());
    }
    EXPECT_EQ(chosen, (std::set<int>{DIR_UP, DIR_DOWN}));
}

TEST_F(GhostTest, DeadEndTakesTheWayBack) {
    world = MakeWorld(RowCorridorMaze(9));
    CGhost& g = world->ghosts[0];
    g.Place({70, 180}, DIR_LEFT);  // the corridor's west end
    EXPECT_EQ(Frame(g), GHOST_MOVED);
    EXPECT_EQ(g.GetDirection(), DIR_RIGHT);
    EXPECT_EQ(g.GetTarget().x, 74);
    EXPECT_EQ(g.GetNoReturnDirection(), DIR_LEFT);

    // Walled in on every side: the ghost stands and keeps looking.
    std::vector<std::string> closed(MAZE_ROWS, std::string(MAZE_COLS, '1'));
    closed[9][13] = '5';
    world = MakeWorld(closed);
    CGhost& h = world->ghosts[0];
    h.Place({310, 180}, DIR_LEFT);
    for (int i = 0; i < 6; ++i) {
        const int r = Frame(h);
        EXPECT_TRUE(r == GHOST_MOVED || r == GHOST_IDLE);
        EXPECT_EQ(h.GetPosition().x, 310);
        EXPECT_EQ(h.GetPosition().y, 180);
    }
    EXPECT_EQ(h.GetDirection(), DIR_NONE);
}

TEST_F(GhostTest, ContactAtTouchingRectangles) {
    // The player at (310, 380), contact rectangle (315, 385, 325, 395), in
    // a corridor: the ghost's only way is on towards it.
    struct Case {
        int startX;
        int dir;
        int look;  // 0 normal, 1 frightened, 2 flashing
        int expect;
    } cases[] = {
        {324, DIR_LEFT, 0, GHOST_CAUGHT_PLAYER},   // steps to 320: edges touch
        {325, DIR_LEFT, 0, GHOST_MOVED},           // steps to 321: one pixel apart
        {296, DIR_RIGHT, 0, GHOST_CAUGHT_PLAYER},  // steps to 300, touching from the left
        {324, DIR_LEFT, 1, GHOST_EATEN},          {324, DIR_LEFT, 2, GHOST_EATEN},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.startX << " look " << k.look);
        world = MakeWorld(RowCorridorMaze(19));
        CGhost& g = world->ghosts[0];
        if (k.look == 1) g.SetFrightened(1);
        if (k.look == 2) g.SetFlashing(1);
        g.Place({k.startX, 380}, k.dir);
        ASSERT_EQ(Frame(g), GHOST_MOVED);  // the decision: on the same way
        ASSERT_EQ(g.GetDirection(), k.dir);
        EXPECT_EQ(Frame(g), k.expect);
        if (k.expect == GHOST_EATEN) {
            EXPECT_EQ(g.GetAnimation(), GHOST_ANIM_EATEN);
            EXPECT_EQ(g.IsFrightened(), 0);
            EXPECT_EQ(g.IsFlashing(), 0);
        }
    }
}

TEST_F(GhostTest, EatenGhostReturnsAfterTheFrightenedTimeAndFifty) {
    for (int levelIndex : {0, 9}) {
        SCOPED_TRACE(levelIndex);
        world = MakeWorld(RowCorridorMaze(19));
        CGhost& g = world->ghosts[0];
        g.SetFrightened(1);
        g.Place({324, 380}, DIR_LEFT);
        Frame(g, levelIndex);
        ASSERT_EQ(Frame(g, levelIndex), GHOST_EATEN);
        // Still on the player while eaten: no second contact.
        int r = GHOST_IDLE;
        while (g.GetAnimation() == GHOST_ANIM_EATEN) {
            r = Frame(g, levelIndex);
            ASSERT_EQ(r, GHOST_IDLE);
        }
        const int back = world->timer.GetFrameCount();
        EXPECT_EQ(g.GetReleaseTime(), back + world->level.GetFrightenedTime(levelIndex) + 50);
        EXPECT_EQ(g.GetAnimation(), GHOST_ANIM_WAITING);
        EXPECT_EQ(g.GetPosition().x, 310);
        EXPECT_EQ(g.GetPosition().y, 240);
        while (world->timer.GetFrameCount() + 1 < g.GetReleaseTime())
            ASSERT_EQ(Frame(g, levelIndex), GHOST_IDLE);
        EXPECT_EQ(Frame(g, levelIndex), GHOST_MATERIALISES);
    }
}

TEST_F(GhostTest, FrightenedGhostMovesFourPixelsEveryEightFrames) {
    struct Case {
        bool frightened;
        int pixels;  // in 64 frames
    } cases[] = {{false, 128}, {true, 32}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.frightened);
        world = MakeWorld(RowCorridorMaze(9));
        CGhost& g = world->ghosts[0];
        world->player.Place({530, 380}, DIR_NONE);
        if (k.frightened) {
            g.SetFrightened(1);
            g.SetFrightenedSpeed();
        }
        g.Place({490, 180}, DIR_LEFT);
        int moves = 0;
        for (int i = 0; i < 64; ++i) {
            const int x = g.GetPosition().x;
            Frame(g);
            if (g.GetPosition().x != x) {
                ++moves;
                EXPECT_EQ(x - g.GetPosition().x, 4);
            }
        }
        EXPECT_EQ(490 - g.GetPosition().x, k.pixels);
        EXPECT_EQ(moves, k.pixels / 4);
    }
}

TEST_F(GhostTest, DrawShowsTheLookOnlyWhileRoaming) {
    world = MakeWorld(EmptyMaze());
    CGhost& g = world->ghosts[0];
    World& w = *world;
    struct Case {
        int frightened, flashing;
        bool roaming;
        int colour;
    } cases[] = {
        {1, 0, true, kGhostColour + GHOST_ANIM_FRIGHTENED},
        {0, 1, true, kGhostColour + GHOST_ANIM_FLASHING},
        {0, 0, true, kGhostColour + GHOST_ANIM_LEFT},
        {1, 0, false, kGhostColour + GHOST_ANIM_WAITING},
    };
    for (const Case& k : cases) {
        g.Reset();
        if (k.roaming) g.Place({100, 100}, DIR_LEFT);
        if (k.frightened) g.SetFrightened(1);
        if (k.flashing) g.SetFlashing(1);
        w.display.Clear(0);
        g.Draw();
        const POINT p = g.GetPosition();
        EXPECT_EQ(w.Pixel(p.x + 10, p.y + 10), k.colour);
    }
    // Reset clears the look and restores the normal speed.
    g.SetFrightened(1);
    g.SetFrightenedSpeed();
    g.Reset();
    EXPECT_EQ(g.IsFrightened(), 0);
    EXPECT_EQ(g.GetReleaseTime(), 0);
}

}  // namespace
}  // namespace wt
