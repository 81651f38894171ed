#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldFixture.h"
#include "platform/InputDevice.h"

namespace wt {
namespace {

// Row 19 holds the start (310, 380) in a corridor from column 9 (x 230) to
// column 17 (x 370), walled above and below, with one side corridor going up
// at column 11 (x 270).
std::vector<std::string> StartCorridorMaze() {
    std::vector<std::string> rows = EmptyMaze();
    for (int r = 17; r <= 21; ++r) rows[r] = std::string(MAZE_COLS, '1');
    for (int c = 9; c <= 17; ++c) rows[19][c] = '5';
    rows[17][11] = '5';
    rows[18][11] = '5';
    return rows;
}

class PlayerTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        world = MakeWorld(StartCorridorMaze());
    }
    // One frame with exactly these keys held; the player's result.
    int Frame(std::initializer_list<int> keys) {
        world->Tick();
        world->Hold(keys);
        return world->player.Update(0);
    }
    POINT Pos() const { return world->player.GetPosition(); }

    std::unique_ptr<World> world;
};

TEST_F(PlayerTest, StandsStillUntilAKeyAndTheFirstKeyActsOneStepLater) {
    CPlayer& p = world->player;
    EXPECT_EQ(Frame({}), PLAYER_MOVED);  // the first step is due at once
    EXPECT_EQ(Frame({}), PLAYER_IDLE);
    EXPECT_EQ(Frame({}), PLAYER_MOVED);
    EXPECT_EQ(Pos().x, 310);

    // A step due in the frame of the first key still goes "straight on".
    EXPECT_EQ(Frame({}), PLAYER_IDLE);
    EXPECT_EQ(Frame({SC_LEFT}), PLAYER_MOVED);
    EXPECT_EQ(Pos().x, 310);
    EXPECT_EQ(p.GetDirection(), DIR_NONE);
    EXPECT_EQ(p.GetWantedDirection(), DIR_LEFT);
    EXPECT_EQ(Frame({}), PLAYER_IDLE);
    EXPECT_EQ(Frame({}), PLAYER_MOVED);
    EXPECT_EQ(Pos().x, 306);
    EXPECT_EQ(p.GetDirection(), DIR_LEFT);
    EXPECT_EQ(p.GetAnimation(), PLAYER_ANIM_LEFT);
}

TEST_F(PlayerTest, StepsFourPixelsEverySecondFrame) {
    Frame({SC_A});
    std::vector<int> results;
    for (int i = 0; i < 10; ++i) results.push_back(Frame({SC_A}));
    EXPECT_EQ(results, (std::vector<int>{0, 2, 0, 2, 0, 2, 0, 2, 0, 2}));
    EXPECT_EQ(Pos().x, 290);  // one cell in ten frames
    EXPECT_EQ(Pos().y, 380);
}

TEST_F(PlayerTest, BufferedTurnWaitsForAlignment) {
    CPlayer& p = world->player;
    Frame({SC_LEFT});
    Frame({});
    Frame({});  // at 306, moving left
    ASSERT_EQ(Pos().x, 306);
    Frame({SC_UP});  // one frame of the key is enough
    while (Pos().y == 380) {
        ASSERT_GE(Pos().x, 270) << "passed the side corridor";
        // Holding the current direction does not cancel the wish.
        Frame({SC_LEFT});
        EXPECT_EQ(p.GetWantedDirection(), DIR_UP);
        EXPECT_EQ(p.IsTurnPending(), 1);
    }
    // The turn was made from x 270, where the body fits the side corridor.
    EXPECT_EQ(Pos().x, 270);
    EXPECT_EQ(Pos().y, 376);
    EXPECT_EQ(p.GetDirection(), DIR_UP);
    EXPECT_EQ(p.GetAnimation(), PLAYER_ANIM_UP);
}

// A turn changes the walk's animation but not its frame: the new direction
// goes on from the frame the old one showed (walks have two frames here).
TEST_F(PlayerTest, ATurnKeepsTheWalkingFrame) {
    const struct {
        const char* name;
        int wish;  // the key that turns
        int dir, anim;
    } cases[] = {
        {"into the side corridor", SC_UP, DIR_UP, PLAYER_ANIM_UP},
        {"back the way it came", SC_RIGHT, DIR_RIGHT, PLAYER_ANIM_RIGHT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world = MakeWorld(StartCorridorMaze());
        CPlayer& p = world->player;
        Frame({SC_LEFT});
        for (int i = 0; i < 4; ++i) Frame({SC_LEFT});
        ASSERT_EQ(p.GetDirection(), DIR_LEFT);
        Frame({c.wish});
        for (int i = 0; i < 40 && p.GetDirection() == DIR_LEFT; ++i) {
            p.SetAnimation(PLAYER_ANIM_LEFT, 1);  // the walk's second frame showing
            Frame({});
        }
        ASSERT_EQ(p.GetDirection(), c.dir);
        EXPECT_EQ(p.GetAnimation(), c.anim);
        EXPECT_EQ(p.GetFrame(), 1);
    }
}

TEST_F(PlayerTest, ReversesAtTheNextStep) {
    Frame({SC_LEFT});
    for (int i = 0; i < 4; ++i) Frame({SC_LEFT});
    const int x = Pos().x;
    ASSERT_LT(x, 310);
    int r = Frame({SC_RIGHT});
    if (r == PLAYER_IDLE) r = Frame({});
    EXPECT_EQ(r, PLAYER_MOVED);
    EXPECT_EQ(Pos().x, x + 4);
    EXPECT_EQ(world->player.GetDirection(), DIR_RIGHT);
}

TEST_F(PlayerTest, LaterGroupWinsWhenSeveralAreHeld) {
    struct Case {
        std::initializer_list<int> keys;
        int wish;
    } cases[] = {
        {{SC_LEFT, SC_DOWN}, DIR_DOWN},
        {{SC_J, SC_D}, DIR_RIGHT},
        {{SC_W, SC_K, SC_L}, DIR_DOWN},
        {{SC_I, SC_A}, DIR_UP},
    };
    for (const Case& k : cases) {
        world->player.Reset();
        Frame(k.keys);
        EXPECT_EQ(world->player.GetWantedDirection(), k.wish);
    }
}

TEST_F(PlayerTest, DeadEndStopsThePlayer) {
    Frame({SC_LEFT});
    int r = 0;
    for (int i = 0; i < 100 && r != PLAYER_BLOCKED; ++i) r = Frame({SC_LEFT});
    ASSERT_EQ(r, PLAYER_BLOCKED);
    EXPECT_EQ(Pos().x, 230);  // flush against the wall at x 210..230
    // Every due step is blocked, also with a wish for another closed way.
    for (int i = 0; i < 6; ++i) {
        const int result = i == 2 ? Frame({SC_DOWN}) : Frame({});
        EXPECT_EQ(result, i % 2 ? PLAYER_BLOCKED : PLAYER_IDLE) << i;
        EXPECT_EQ(Pos().x, 230);
        EXPECT_EQ(Pos().y, 380);
    }
}

TEST_F(PlayerTest, SuperPillStartsFrightenedAndWarningTimes) {
    for (int levelIndex : {0, 9}) {
        SCOPED_TRACE(levelIndex);
        std::vector<std::string> rows = StartCorridorMaze();
        rows[19][12] = '6';  // the cell at x 290
        world = MakeWorld(rows);
        CPlayer& p = world->player;
        const int fright = world->level.GetFrightenedTime(levelIndex);

        int t = -1, six = -1, seven = -1;
        world->Hold({SC_LEFT});
        for (int i = 0; i < 1000; ++i) {
            world->Tick();
            const int now = world->timer.GetFrameCount();
            const int r = p.Update(levelIndex);
            if (r == PLAYER_ATE_SUPER) {
                ASSERT_EQ(t, -1);
                t = now;
                EXPECT_EQ(p.GetPosition().x, 294);  // the mouth first touches the pill here
            }
            if (r == PLAYER_FRIGHT_OVER) six = now;
            if (r == PLAYER_SUPER_OVER) seven = now;
        }
        ASSERT_NE(t, -1);
        EXPECT_EQ(six, t + fright);
        EXPECT_EQ(seven, t + fright + 150);
        EXPECT_EQ(world->level.GetPillsLeft(), 0);
    }
}

TEST_F(PlayerTest, ResetEndsTheSuperPeriodSilently) {
    std::vector<std::string> rows = StartCorridorMaze();
    rows[19][12] = '6';
    world = MakeWorld(rows);
    int r = 0;
    world->Hold({SC_LEFT});
    for (int i = 0; i < 40 && r != PLAYER_ATE_SUPER; ++i) {
        world->Tick();
        r = world->player.Update(0);
    }
    ASSERT_EQ(r, PLAYER_ATE_SUPER);
    world->player.Reset();
    world->Hold({});
    for (int i = 0; i < 800; ++i) {
        world->Tick();
        r = world->player.Update(0);
        ASSERT_NE(r, PLAYER_FRIGHT_OVER);
        ASSERT_NE(r, PLAYER_SUPER_OVER);
    }
    EXPECT_EQ(world->player.GetPosition().x, 310);
}

TEST_F(PlayerTest, EatsTheBonusStraightOnOrTurning) {
    world = MakeWorld(EmptyMaze());
    CLevel& level = world->level;
    CPlayer& p = world->player;
    auto showBonus = [&] {
        level.ScheduleBonus(0);
        Advance(world->timer, level.GetBonusAppear() - world->timer.GetFrameCount());
        ASSERT_EQ(level.UpdateBonus(), 1);
    };

    showBonus();
    p.Place({310, 184}, DIR_UP);
    EXPECT_EQ(Frame({}), PLAYER_ATE_BONUS);
    EXPECT_EQ(p.GetPosition().y, 180);

    showBonus();
    p.Place({310, 188}, DIR_LEFT);
    int r = Frame({SC_UP});
    if (r == PLAYER_IDLE) r = Frame({});
    EXPECT_EQ(r, PLAYER_MOVED);  // straight on to (306, 188): not there yet
    EXPECT_EQ(Frame({}), PLAYER_IDLE);
    EXPECT_EQ(Frame({}), PLAYER_ATE_BONUS);  // the turn up to (306, 184)
    EXPECT_EQ(p.GetDirection(), DIR_UP);
}

TEST_F(PlayerTest, ContactRectangleCountsTouchingEdges) {
    const CPlayer& p = world->player;  // contact rectangle (315, 385, 325, 395)
    EXPECT_EQ(p.HitTest({325, 385, 335, 395}), 1);
    EXPECT_EQ(p.HitTest({326, 385, 336, 395}), 0);
    EXPECT_EQ(p.HitTest({305, 375, 315, 385}), 1);
    EXPECT_EQ(p.HitTest({305, 374, 315, 384}), 0);
}

// A respawn (Reset) keeps the score and the lives left and puts the player
// back at the start standing still; a new game starts from 0 with 3 lives.
TEST_F(PlayerTest, ARespawnKeepsScoreAndLivesANewGameStartsAgain) {
    CPlayer& p = world->player;
    EXPECT_EQ(p.GetScore(), 0);
    EXPECT_EQ(p.GetLives(), 3);
    p.AddScore(250);
    p.LoseLife();
    p.LoseLife();
    p.Place({270, 380}, DIR_LEFT);
    p.Reset();
    EXPECT_EQ(p.GetScore(), 250);
    EXPECT_EQ(p.GetLives(), 1);
    EXPECT_EQ(Pos().x, 310);
    EXPECT_EQ(Pos().y, 380);
    EXPECT_EQ(p.GetDirection(), DIR_NONE);
    p.AddLife();
    p.NewGame();
    EXPECT_EQ(p.GetScore(), 0);
    EXPECT_EQ(p.GetLives(), 3);
}

TEST_F(WorldTest, ActorsRefuseMissingCollaborators) {
    PutMaze(EmptyMaze());
    World w;
    w.LoadLevel();
    const char* pb = "fx\\player.bmp";
    const char* pd = "fx\\player.dat";
    const char* gb = "fx\\ghost.bmp";
    const char* gd = "fx\\ghost.dat";
    EXPECT_EQ(FatalMessageOf([&] { w.player.Load(&w.timer, &w.display, nullptr, &w.level, pb, pd); }),
              "Keyboard has not been initialized!");
    EXPECT_EQ(
        FatalMessageOf([&] { w.player.Load(&w.timer, &w.display, &w.keyboard, nullptr, pb, pd); }),
        "Level has not been initialized!");
    EXPECT_EQ(
        FatalMessageOf([&] { w.ghosts[0].Load(&w.timer, &w.display, nullptr, &w.player, gb, gd); }),
        "Level has not been initialized!");
    EXPECT_EQ(
        FatalMessageOf([&] { w.ghosts[0].Load(&w.timer, &w.display, &w.level, nullptr, gb, gd); }),
        "Player has not been initialized!");

    // Descriptors without the animations the actors select.
    PutFile(pd, AnimDat({{1, {{0, 0, 20, 20, 1}}}}));
    EXPECT_NE(FatalMessageOf([&] {
                  w.player.Load(&w.timer, &w.display, &w.keyboard, &w.level, pb, pd);
              }).find(pd),
              std::string::npos);
    PutFile(gd, AnimDat(std::vector<Anim>(8, Anim{1, {{0, 0, 20, 20, 1}}})));
    EXPECT_NE(FatalMessageOf([&] {
                  w.ghosts[0].Load(&w.timer, &w.display, &w.level, &w.player, gb, gd);
              }).find(gd),
              std::string::npos);
}

}  // namespace
}  // namespace wt
