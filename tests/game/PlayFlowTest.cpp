// Play on small mazes, in process: pills, super pills and their effect on the
// ghosts, the ghost points of one super pill, and several catches at once.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/MazeGame.h"
#include "platform/InputDevice.h"

namespace {

constexpr int kStart = STATE_PLAYING;

// Player row: start cell (13, 19) without a pill, open to the left and right
// as far as the given columns.
void PlayerRow(TestMaze& m, int fromCol, int toCol) {
    m.Row(19, fromCol, toCol, '5');
    m.Set(13, 19, '5');
}

int FirstPass(const std::vector<PassRecord>& passes, int state) {
    for (size_t i = 0; i < passes.size(); ++i)
        if (passes[i].probe.state == state) return static_cast<int>(i);
    return -1;
}

}  // namespace

TEST(PlayFlow, EachPillScoresTenTimesTheLevelWithItsSound) {
    MazeGame rig;
    TestMaze m;
    m.AddTrapBox();
    PlayerRow(m, 8, 18);
    m.Row(19, 8, 12, '0');   // five pills to the left
    m.Row(19, 16, 18, '0');  // and three that stay
    rig.WriteMaze(m);
    rig.Run(
        [](MazeGame& r, const PassProbe& p) {
            if (p.state == kStart) r.Hold(SC_LEFT);
            if (p.player.x == 50 + 20 * 8) r.Stop();
        },
        2000);

    const auto& passes = rig.Passes();
    ASSERT_GT(FirstPass(passes, kStart), 0);
    EXPECT_EQ(passes.back().probe.player.x, 210) << "the player reached the last pill";
    int eaten = 0;
    for (size_t i = 1; i < passes.size(); ++i) {
        const PassProbe& a = passes[i - 1].probe;
        const PassProbe& b = passes[i].probe;
        if (b.state < STATE_LEVEL_START) continue;
        const int pills = a.pillsLeft - b.pillsLeft;
        const int points = b.score - a.score;
        if (pills == 0) {
            EXPECT_EQ(points, 0) << "pass " << i + 1;
            EXPECT_FALSE(passes[i].Has(SND_REG_PILL, SOUND_START)) << "pass " << i + 1;
            continue;
        }
        ++eaten;
        EXPECT_EQ(pills, 1) << "pass " << i + 1;
        EXPECT_EQ(points, 10) << "pass " << i + 1;
        EXPECT_EQ(passes[i].Count(SND_REG_PILL, SOUND_START), 1) << "pass " << i + 1;
    }
    EXPECT_EQ(eaten, 5);
    EXPECT_EQ(passes.back().probe.pillsLeft, 3);
    EXPECT_EQ(passes.back().probe.score, 50);
    EXPECT_EQ(passes.back().probe.state, kStart);
}

namespace {

// Frames between successive 4-pixel moves of each ghost over passes
// [from, to); any other kind of move is reported as gap -1.
std::vector<int> MoveGaps(const std::vector<PassRecord>& passes, int from, int to) {
    std::vector<int> gaps;
    for (int g = 0; g < 4; ++g) {
        int lastMove = -1;
        for (int i = std::max(from, 1); i < to; ++i) {
            const ActorProbe& a = passes[i - 1].probe.ghosts[g];
            const ActorProbe& b = passes[i].probe.ghosts[g];
            if (a.x == b.x && a.y == b.y) continue;
            const int d = std::abs(a.x - b.x) + std::abs(a.y - b.y);
            if (d != 4) gaps.push_back(-1);
            if (lastMove >= 0) gaps.push_back(passes[i].Now() - passes[lastMove].Now());
            lastMove = i;
        }
    }
    return gaps;
}

bool AllGhosts(const PassProbe& p, int frightened, int flashing) {
    for (const ActorProbe& g : p.ghosts)
        if (g.frightened != frightened || g.flashing != flashing) return false;
    return true;
}

int FindFrom(const std::vector<PassRecord>& passes, int from, int sound, int event) {
    for (int i = std::max(from, 0); i < static_cast<int>(passes.size()); ++i)
        if (passes[i].Has(sound, event)) return i;
    return -1;
}

}  // namespace

// Super pill S1 at (12, 19) left of the start, S2 in a pocket above (11, 19);
// the ghosts circle their ring and never reach the player.
TEST(PlayFlow, SuperPillFrightensAndSlowsTheGhostsThroughItsWarningToItsEnd) {
    MazeGame rig;
    TestMaze m;
    m.AddRingBox();
    PlayerRow(m, 11, 16);
    m.Set(12, 19, '6');
    m.Set(11, 18, '6');
    m.Row(19, 14, 16, '0');
    rig.WriteMaze(m);
    int warnings = 0;
    int stopAt = 1 << 30;
    rig.Run(
        [&](MazeGame& r, const PassProbe& p) {
            const PassRecord& last = r.Passes().back();
            if (last.Has(SND_SUPER_WARNING, SOUND_START)) ++warnings;
            if (p.state == kStart) r.Hold(warnings == 0 ? SC_LEFT : SC_UP);
            // 300 passes of normal speed after the second period's end.
            if (warnings == 2 && stopAt == 1 << 30) stopAt = r.PassCount() + 150 + 300;
            if (r.PassCount() >= stopAt) r.Stop();
        },
        4000);

    const auto& passes = rig.Passes();
    int t1 = -1, t2 = -1;
    for (int i = 1; i < static_cast<int>(passes.size()); ++i) {
        if (passes[i].probe.score - passes[i - 1].probe.score == 100) (t1 < 0 ? t1 : t2) = i;
    }
    ASSERT_GT(t1, 0) << "the first super pill was eaten";
    ASSERT_GT(t2, t1) << "the second super pill was eaten";
    const int w1 = FindFrom(passes, t1, SND_SUPER_WARNING, SOUND_START);
    const int w2 = FindFrom(passes, w1 + 1, SND_SUPER_WARNING, SOUND_START);
    ASSERT_GT(w1, t1);
    ASSERT_GT(w2, t2);

    // Eating: the sound, and every ghost frightened, boxed ones too.
    EXPECT_TRUE(passes[t1].Has(SND_SUPER_PILL, SOUND_START));
    EXPECT_FALSE(passes[t1].Has(SND_SUPER_WARNING, SOUND_STOP)) << "no warning was playing";
    EXPECT_EQ(passes[t1].probe.pillsLeft, passes[t1 - 1].probe.pillsLeft - 1);
    EXPECT_TRUE(AllGhosts(passes[t1 - 1].probe, 0, 0));
    for (int i = t1; i < w1; ++i) ASSERT_TRUE(AllGhosts(passes[i].probe, 1, 0)) << "pass " << i + 1;

    // The warning after the frightened time of level index 0.
    EXPECT_EQ(passes[w1].Now() - passes[t1].Now(), 600);
    EXPECT_TRUE(AllGhosts(passes[w1].probe, 0, 1));

    // A super pill during the warning stops the warning sound first, then
    // frightens again and starts both times afresh.
    ASSERT_LT(t2, w1 + 150) << "eaten while the warning played";
    const auto& s = passes[t2].sounds;
    const auto stop = std::find_if(s.begin(), s.end(), [](const PassSound& h) {
        return h.index == SND_SUPER_WARNING && h.event == SOUND_STOP;
    });
    const auto play = std::find_if(
        s.begin(), s.end(), [](const PassSound& h) { return h.index == SND_SUPER_PILL && h.event == SOUND_START; });
    ASSERT_NE(stop, s.end());
    ASSERT_NE(play, s.end());
    EXPECT_LT(stop - s.begin(), play - s.begin()) << "the warning stops before the super pill sound";
    for (int i = t2; i < w2; ++i) ASSERT_TRUE(AllGhosts(passes[i].probe, 1, 0)) << "pass " << i + 1;
    EXPECT_EQ(passes[w2].Now() - passes[t2].Now(), 600);

    // The end of the whole period, 150 frames after the warning: both looks
    // cleared, and nothing between w1's period end and t2 (it was replaced).
    int end = -1;
    for (int i = w2; i < static_cast<int>(passes.size()); ++i) {
        if (AllGhosts(passes[i].probe, 0, 0)) {
            end = i;
            break;
        }
        ASSERT_TRUE(AllGhosts(passes[i].probe, 0, 1)) << "pass " << i + 1;
    }
    ASSERT_GT(end, 0);
    EXPECT_EQ(passes[end].Now() - passes[t2].Now(), 750);
    ASSERT_GT(static_cast<int>(passes.size()), end + 300);

    // Slow: 4 pixels every 4 frames (the walk out of the box: 4 frames a
    // step; in the ring a decision and a step take 8). Normal again after
    // the end: a step every 2 frames in the ring.
    const std::vector<int> slow = MoveGaps(passes, t1 + 10, end);
    ASSERT_FALSE(slow.empty());
    for (int gap : slow) EXPECT_TRUE(gap == 4 || gap == 8) << "frightened move gap " << gap;
    EXPECT_NE(std::find(slow.begin(), slow.end(), 4), slow.end()) << "a ghost walked out of the box";
    EXPECT_NE(std::find(slow.begin(), slow.end(), 8), slow.end());
    const std::vector<int> normal = MoveGaps(passes, end + 10, static_cast<int>(passes.size()));
    ASSERT_FALSE(normal.empty());
    for (int gap : normal) EXPECT_EQ(gap, 2) << "normal move gap";
}

namespace {

struct Eaten {
    int pass, ghost, points;
    bool popupShown;
};

// What every pass of the lane games starts with: the bonus item kept out of
// the way, and each ghost whose eaten sound the last pass started, with the
// points that pass scored.
template <class OnEaten>
void WatchGhostsEaten(MazeGame& r, const PassProbe& p, OnEaten onEaten) {
    const int n = r.PassCount();
    if (p.state == STATE_LEVEL_START && n < 10) MazeGame::ForceBonusDelay(4000);
    if (n < 2) return;
    const PassRecord& last = r.Passes().back();
    const int points = p.score - r.Passes()[n - 2].probe.score;
    for (int g = 0; g < 4; ++g)
        if (last.Has(SND_GHOST_DIE + g, SOUND_START)) onEaten(n - 1, g, points);
}

}  // namespace

// Super pill A at the start frightens the ghosts before they leave the box;
// each one then walks up the lane into the player. After two, the player
// fetches B up the lane and comes back; the first ghost eaten returns from
// the box while B still works.
TEST(PlayFlow, GhostPointsDoubleInEatenOrderAndWrapAcrossASecondSuperPill) {
    MazeGame rig;
    rig.WriteMaze(TestMaze::Lane());
    const FontOracle bonusFont(rig.Dir(), "data/bonus_font");
    ASSERT_TRUE(bonusFont.Loaded());
    std::vector<Eaten> eaten;
    int bPass = -1;
    rig.Run(
        [&](MazeGame& r, const PassProbe& p) {
            WatchGhostsEaten(r, p, [&](int pass, int g, int points) {
                const ActorProbe& gh = p.ghosts[g];
                const int x = gh.x + 1 + (points < 1000 ? 2 : 0);
                eaten.push_back(
                    {pass, g, points, bonusFont.Shows(MazeGame::Frame(), x, gh.y + 15, std::to_string(points))});
            });
            const int n = r.PassCount();
            const PassRecord& last = r.Passes().back();
            if (n >= 2 && last.Has(SND_SUPER_PILL, SOUND_START) && eaten.size() >= 2) bPass = n - 1;
            if (p.state != kStart) return;
            if (eaten.size() >= 2 && bPass < 0)
                r.SteerTo(p, 13, 5);
            else
                r.SteerTo(p, 13, 9);
            if (eaten.size() >= 5) r.Stop();
        },
        3000);

    const auto& passes = rig.Passes();
    ASSERT_GE(eaten.size(), 5u) << "passes run: " << passes.size();
    ASSERT_GT(bPass, 0) << "B was eaten after two ghosts";
    const int expected[5] = {100, 200, 400, 800, 100};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(eaten[k].points, expected[k]);
        EXPECT_TRUE(eaten[k].popupShown) << "pop-up of ghost " << eaten[k].ghost;
        EXPECT_EQ(passes[eaten[k].pass].probe.ghosts[eaten[k].ghost].anim, GHOST_ANIM_EATEN);
        for (int g = 0; g < 4; ++g) {
            if (g == eaten[k].ghost) continue;
            EXPECT_FALSE(passes[eaten[k].pass].Has(SND_GHOST_DIE + g, SOUND_START)) << "ghost " << g;
        }
    }
    // All four ghosts, and one again: the fifth is the first ghost back from the box.
    std::vector<int> who;
    for (int k = 0; k < 4; ++k) who.push_back(eaten[k].ghost);
    std::sort(who.begin(), who.end());
    EXPECT_EQ(who, (std::vector<int>{0, 1, 2, 3}));
    // B came between the second and the third, and did not restart the sequence.
    EXPECT_GT(bPass, eaten[1].pass);
    EXPECT_LT(bPass, eaten[2].pass);
    EXPECT_EQ(passes[bPass].probe.score - passes[bPass - 1].probe.score, 100);
    // One effect throughout: the fifth is eaten before B's period ends.
    EXPECT_LT(passes[eaten[4].pass].Now(), passes[bPass].Now() + 750);
    for (int i = eaten[0].pass; i <= eaten[4].pass; ++i) ASSERT_EQ(passes[i].probe.lives, 3) << "pass " << i + 1;
}

// A ghost eaten with super pill A scores 100. A then runs out while the
// player waits far from the box; the first ghost eaten with B, fetched up
// the lane afterwards, scores 100 again instead of going on with A's
// sequence.
TEST(PlayFlow, GhostPointsStartAgainAfterASuperPillRunsOut) {
    MazeGame rig;
    rig.WriteMaze(TestMaze::Lane());
    std::vector<Eaten> eaten;
    int aNow = -1, bPass = -1;
    rig.Run(
        [&](MazeGame& r, const PassProbe& p) {
            WatchGhostsEaten(r, p, [&](int pass, int g, int points) { eaten.push_back({pass, g, points, false}); });
            const int n = r.PassCount();
            const PassRecord& last = r.Passes().back();
            if (n >= 2 && last.Has(SND_SUPER_PILL, SOUND_START)) {
                if (aNow < 0)
                    aNow = last.Now();
                else if (bPass < 0)
                    bPass = n - 1;
            }
            if (bPass >= 0 && !eaten.empty() && eaten.back().pass > bPass) r.Stop();
            if (p.state != kStart) return;
            const bool aOver = aNow >= 0 && last.Now() > aNow + 750;
            if (eaten.empty())
                r.SteerTo(p, 13, 9);  // by A, to the box exit
            else if (!aOver)
                r.SteerTo(p, 9, 19);  // away from the box and from B while A runs out
            else if (bPass < 0)
                r.SteerTo(p, 13, 5);
            else
                r.SteerTo(p, 13, 9);
        },
        4000);

    const auto& passes = rig.Passes();
    ASSERT_GT(bPass, 0) << "B was eaten after A ran out; passes run: " << passes.size();
    std::vector<int> beforeB;
    for (const Eaten& e : eaten)
        if (e.pass < bPass) beforeB.push_back(e.points);
    // One to three ghosts with A: four would wrap the sequence to 100 anyway.
    ASSERT_GE(beforeB.size(), 1u);
    ASSERT_LE(beforeB.size(), 3u);
    for (size_t k = 0; k < beforeB.size(); ++k) EXPECT_EQ(beforeB[k], 100 << k) << "ghost " << k << " of A";
    ASSERT_GT(eaten.size(), beforeB.size()) << "a ghost was eaten with B";
    const Eaten& first = eaten[beforeB.size()];
    EXPECT_GT(first.pass, bPass);
    EXPECT_EQ(first.points, 100);
    EXPECT_EQ(passes[first.pass].probe.level, 1);
}

// A loop of 30 cells through the ghosts' way out of the box (columns 13 and
// 18, rows 9 and 19) in which every way is forced. At normal speed a lap
// takes 300 frames, three release intervals of level index 0, so ghost 3
// walks out of the box exactly onto ghost 0 and the two move as one. The
// player runs the loop ahead of them, then waits at a corner.
TEST(PlayFlow, TwoGhostsCatchingThePlayerInOnePassCostTwoLives) {
    MazeGame rig;
    TestMaze m;
    m.Row(9, 13, 18, '5');
    m.Row(19, 13, 18, '5');
    m.Col(13, 9, 19, '5');
    m.Col(18, 9, 19, '5');
    m.Set(1, 1, '0');
    rig.WriteMaze(m);
    static const int kCorners[4][2] = {{13, 9}, {18, 9}, {18, 19}, {13, 19}};
    int corner = 0;
    bool together = false, halted = false;
    int caught = -1;
    rig.Run(
        [&](MazeGame& r, const PassProbe& p) {
            const ActorProbe& g0 = p.ghosts[0];
            const ActorProbe& g3 = p.ghosts[3];
            if (g0.x == g3.x && g0.y == g3.y && g0.anim >= GHOST_ANIM_UP && g0.anim <= GHOST_ANIM_RIGHT)
                together = true;
            if (p.state == STATE_PLAYER_DYING && caught < 0) caught = r.PassCount() - 1;
            if (caught >= 0 && p.state == kStart) r.Stop();
            if (p.state != kStart || halted) return;
            if (r.SteerTo(p, kCorners[corner][0], kCorners[corner][1])) {
                if (together) {
                    halted = true;  // wait here, facing the wall
                    return;
                }
                corner = (corner + 1) % 4;
                r.SteerTo(p, kCorners[corner][0], kCorners[corner][1]);
            }
        },
        2000);

    const auto& passes = rig.Passes();
    ASSERT_TRUE(together) << "ghost 3 joined ghost 0";
    ASSERT_GT(caught, 0) << "the player was caught";
    const PassProbe& before = passes[caught - 1].probe;
    const PassProbe& at = passes[caught].probe;
    EXPECT_EQ(before.lives, 3);
    EXPECT_EQ(at.lives, 1) << "each catching ghost costs a life";
    EXPECT_EQ(at.ghosts[0].x, at.ghosts[3].x);
    EXPECT_EQ(at.ghosts[0].y, at.ghosts[3].y);
    EXPECT_TRUE(passes[caught].Has(SND_PLAYER_DIE, SOUND_START));
    EXPECT_EQ(at.player.anim, PLAYER_ANIM_DYING);
    // The game goes on with the one life left.
    EXPECT_EQ(passes.back().probe.state, kStart);
    EXPECT_EQ(passes.back().probe.lives, 1);
}
