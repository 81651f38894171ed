// Levels played to their end on mazes of a few pills: the level-clear flash,
// the next level with its own release interval, and the level number.
#include <gtest/gtest.h>

#include <map>

#include "game/MazeGame.h"
#include "platform/InputDevice.h"

namespace {

// The ghosts wait walled in at the box exit; the player has a short row.
TestMaze ShortRow() {
    TestMaze m;
    m.AddTrapBox();
    m.Set(13, 19, '5');
    return m;
}

int First(const std::vector<PassRecord>& passes, int from, int state) {
    for (int i = from; i < static_cast<int>(passes.size()); ++i)
        if (passes[i].probe.state == state) return i;
    return -1;
}

// Passes in which each ghost starts to materialise, from pass `from` on.
std::vector<int> Releases(const std::vector<PassRecord>& passes, int from) {
    std::vector<int> at(4, -1);
    for (int g = 0; g < 4; ++g)
        for (int i = from; i < static_cast<int>(passes.size()) && at[g] < 0; ++i)
            if (passes[i].probe.ghosts[g].anim == GHOST_ANIM_MATERIALISING) at[g] = i;
    return at;
}

size_t IndexOf(const PassRecord& rec, int sound, int event) {
    for (size_t k = 0; k < rec.sounds.size(); ++k)
        if (rec.sounds[k].index == sound && rec.sounds[k].event == event) return k;
    return rec.sounds.size();
}

}  // namespace

// Pill (11, 19) and super pill (12, 19) left of the start; the last pill in
// a pocket above (11, 19), eaten once the warning plays.
TEST(LevelClear, TheLastPillFlashesTheMazeThenTheNextLevelStarts) {
    MazeGame rig;
    TestMaze m = ShortRow();
    m.Set(11, 19, '0');
    m.Set(12, 19, '6');
    m.Set(11, 18, '0');
    rig.WriteMaze(m);
    bool warned = false;
    int clearDeadline = -1, level2Play = 0;
    rig.Run(
        [&](MazeGame& r, const PassProbe& p) {
            if (r.Passes().back().Has(SND_SUPER_WARNING, SOUND_START)) warned = true;
            if (p.state == STATE_LEVEL_CLEAR && clearDeadline < 0) clearDeadline = r.Game().GetPlay().GetDeadline();
            if (p.state == STATE_PLAYING) r.Hold(p.level == 1 && warned ? SC_UP : SC_LEFT);
            // Until the last ghost of level 2 has left the box.
            if (p.level == 2 && p.state == STATE_PLAYING && ++level2Play > 400) r.Stop();
        },
        3000);

    const auto& passes = rig.Passes();
    const int clear = First(passes, 0, STATE_LEVEL_CLEAR);
    ASSERT_GT(clear, 0);
    const PassRecord& last = passes[clear];
    EXPECT_EQ(last.probe.pillsLeft, 0);
    EXPECT_EQ(last.probe.score - passes[clear - 1].probe.score, 10);
    EXPECT_TRUE(last.Has(SND_REG_PILL, SOUND_START));
    // The warning was playing: it stops, and the win sound starts.
    EXPECT_LT(IndexOf(last, SND_SUPER_WARNING, SOUND_STOP), IndexOf(last, SND_WIN_LEVEL, SOUND_START));
    EXPECT_LT(IndexOf(last, SND_WIN_LEVEL, SOUND_START), last.sounds.size());
    EXPECT_EQ(clearDeadline, last.Now() + 150);

    // 150 frames of flashing, then level start, get-ready and play.
    const int start = First(passes, clear, STATE_LEVEL_START);
    ASSERT_GT(start, clear);
    EXPECT_EQ(start - clear, 150);
    for (int i = clear; i < start; ++i) {
        ASSERT_EQ(passes[i].probe.state, STATE_LEVEL_CLEAR);
        ASSERT_EQ(passes[i].probe.level, 1);
        ASSERT_EQ(passes[i].probe.score, last.probe.score) << "nothing moves or scores";
    }
    EXPECT_EQ(passes[start].probe.level, 2);
    EXPECT_EQ(passes[start].probe.levelIndex, 1);
    EXPECT_EQ(passes[start + 1].probe.state, STATE_GET_READY);
    EXPECT_EQ(passes[start + 1].probe.pillsLeft, 3) << "every pill is back";
    const int play = First(passes, start, STATE_PLAYING);
    ASSERT_GT(play, start);
    EXPECT_EQ(passes[play].Now() - passes[start + 1].Now(), 150);

    // Level index 1 releases the ghosts 90 frames apart.
    const std::vector<int> rel = Releases(passes, play);
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        ASSERT_GT(rel[g], 0);
        EXPECT_EQ(passes[rel[g]].Now() - passes[play].Now(), (g + 1) * 90);
        EXPECT_TRUE(passes[rel[g]].Has(SND_MATERIALIZE + g, SOUND_START));
    }

    // Level 2 scores double: its super pill 200, its first pill 20.
    std::vector<int> gains;
    for (int i = play + 1; i < static_cast<int>(passes.size()); ++i)
        if (passes[i].probe.score != passes[i - 1].probe.score)
            gains.push_back(passes[i].probe.score - passes[i - 1].probe.score);
    EXPECT_EQ(gains, (std::vector<int>{200, 20}));
}

// The last pill is a super pill: no win sound, no flash, the next level at once.
TEST(LevelClear, ASuperPillLastStartsTheNextLevelAtOnceWithoutTheWinSound) {
    MazeGame rig;
    TestMaze m = ShortRow();
    m.Set(12, 19, '0');
    m.Set(11, 19, '6');
    rig.WriteMaze(m);
    rig.Run(
        [](MazeGame& r, const PassProbe& p) {
            if (p.state == STATE_PLAYING) r.Hold(SC_LEFT);
            if (p.level == 2 && p.state == STATE_GET_READY) r.Stop();
        },
        2000);

    const auto& passes = rig.Passes();
    const int clear = First(passes, 0, STATE_LEVEL_CLEAR);
    ASSERT_GT(clear, 0);
    EXPECT_EQ(passes[clear].probe.score, 110);
    EXPECT_TRUE(passes[clear].Has(SND_SUPER_PILL, SOUND_START));
    EXPECT_FALSE(passes[clear].Has(SND_WIN_LEVEL, SOUND_START));
    EXPECT_EQ(passes[clear + 1].probe.state, STATE_LEVEL_START) << "level clear lasts one pass";
    EXPECT_EQ(passes[clear + 1].probe.level, 2);
    EXPECT_EQ(passes[clear + 1].probe.levelIndex, 1);
    for (const PassRecord& rec : passes) EXPECT_FALSE(rec.Has(SND_WIN_LEVEL, SOUND_START));
    EXPECT_EQ(passes.back().probe.state, STATE_GET_READY);
    EXPECT_EQ(passes.back().probe.pillsLeft, 2);
}

// Eleven levels of one pill each: the index stops at 9, the number goes on,
// and the HUD shows it with two digits at least.
TEST(LevelClear, TheLevelIndexStopsAtNineWhileTheLevelNumberCounts) {
    MazeGame rig;
    TestMaze m = ShortRow();
    m.Set(12, 19, '0');
    rig.WriteMaze(m);
    const FontOracle font(rig.Dir(), "data/font");
    ASSERT_TRUE(font.Loaded());
    std::map<int, int> indexOfLevel;
    std::map<int, bool> hudShows, getReadyShows;
    std::map<int, int> pillPoints;
    int prevState = -1;
    bool wrongDigitShows = true;
    auto text = [](int level) { return std::string("LEVEL ") + (level < 10 ? "0" : "") + std::to_string(level); };
    rig.Run(
        [&](MazeGame& r, const PassProbe& p) {
            if (p.state == STATE_GET_READY) {
                indexOfLevel[p.level] = p.levelIndex;
                getReadyShows[p.level] = font.Shows(MazeGame::Frame(), 270, 200, text(p.level));
            }
            const int n = r.PassCount();
            if (n >= 2 && p.pillsLeft == 0 && r.Passes()[n - 2].probe.pillsLeft == 1)
                pillPoints[p.level] = p.score - r.Passes()[n - 2].probe.score;
            // The pass that ends get-ready draws nothing; play draws from the next.
            if (p.state == STATE_PLAYING && prevState == STATE_PLAYING) {
                r.Hold(SC_LEFT);
                hudShows[p.level] = font.Shows(MazeGame::Frame(), 270, 0, text(p.level));
                if (p.level == 12) {
                    wrongDigitShows = font.Shows(MazeGame::Frame(), 270, 0, "LEVEL 13");
                    r.Stop();
                }
            }
            prevState = p.state;
        },
        6000);

    ASSERT_EQ(rig.Passes().back().probe.level, 12);
    for (int level = 1; level <= 12; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(indexOfLevel[level], level <= 10 ? level - 1 : 9);
        if (level < 12) {
            EXPECT_EQ(pillPoints[level], 10 * level) << "the number multiplies, not the index";
        }
        EXPECT_TRUE(getReadyShows[level]) << text(level) << " at (270, 200)";
        EXPECT_TRUE(hudShows[level]) << text(level) << " at (270, 0)";
    }
    EXPECT_FALSE(wrongDigitShows) << "the oracle tells the digits apart";
}

// Level 100 through the level-clear handler itself, called from the pass hook
// while the get-ready deadline lies behind.
TEST(LevelClear, LevelOneHundredShowsThreeDigitsAndReleasesTenFramesApart) {
    MazeGame rig;
    TestMaze m = ShortRow();
    m.Set(12, 19, '0');
    rig.WriteMaze(m);
    const FontOracle font(rig.Dir(), "data/font");
    bool jumped = false, getReady = false, hud = false;
    rig.Run(
        [&](MazeGame& r, const PassProbe& p) {
            if (p.state == STATE_PLAYING && !jumped) {
                for (int i = 0; i < 99; ++i) r.Game().OnPlay(STATE_LEVEL_CLEAR);
                jumped = true;
                return;
            }
            if (!jumped) return;
            if (p.state == STATE_GET_READY) getReady = font.Shows(MazeGame::Frame(), 270, 200, "LEVEL 100");
            if (p.state == STATE_PLAYING) hud = font.Shows(MazeGame::Frame(), 270, 0, "LEVEL 100");
            if (p.state == STATE_PLAYING && r.Passes().size() > 200 + 150 + 60) r.Stop();
        },
        2000);

    EXPECT_TRUE(getReady);
    EXPECT_TRUE(hud);
    EXPECT_EQ(rig.Passes().back().probe.level, 100);
    EXPECT_EQ(rig.Passes().back().probe.levelIndex, 9);

    const auto& passes = rig.Passes();
    int play = -1;
    for (int i = 1; i < static_cast<int>(passes.size()); ++i)
        if (passes[i].probe.level == 100 && passes[i].probe.state == STATE_PLAYING &&
            passes[i - 1].probe.state == STATE_GET_READY)
            play = i;
    ASSERT_GT(play, 0);
    const std::vector<int> rel = Releases(passes, play);
    for (int g = 0; g < 4; ++g) {
        ASSERT_GT(rel[g], 0);
        EXPECT_EQ(passes[rel[g]].Now() - passes[play].Now(), (g + 1) * 10) << "ghost " << g;
    }
}
