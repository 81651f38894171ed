// The bonus item and the extra life, in process on small mazes.
#include <gtest/gtest.h>

#include "game/MazeGame.h"
#include "platform/InputDevice.h"

namespace {

// The ghosts wait walled in at the box exit; pills on both sides of the start.
TestMaze QuietMaze() {
    TestMaze m;
    m.AddTrapBox();
    m.Row(19, 8, 16, '0');
    m.Set(13, 19, '5');
    return m;
}

// An actor's box overlaps the rectangle (x, y, w, h).
bool Covered(const PassProbe& p, int x, int y, int w, int h) {
    auto over = [&](const ActorProbe& a) { return a.x < x + w && a.x + 20 > x && a.y < y + h && a.y + 20 > y; };
    if (over(p.player)) return true;
    for (const ActorProbe& g : p.ghosts)
        if (over(g)) return true;
    return false;
}

// A ghost's pop-up: at most three digits of the bonus font, 7 x 9 each.
struct PopupBox {
    int x, y, end;
    bool Covers(int now, int px, int py, int w, int h) const {
        return now < end && x < px + w && x + 21 > px && y < py + h && y + 9 > py;
    }
};

int FirstWith(const std::vector<PassRecord>& passes, int sound, int event) {
    for (int i = 0; i < static_cast<int>(passes.size()); ++i)
        if (passes[i].Has(sound, event)) return i;
    return -1;
}

}  // namespace

// The bonus appears 300 to 4000 frames after the level start and, left
// alone, goes after the 600 frames of level index 0. Forced delays reach both
// ends of the range; 0 keeps the game's own draw.
TEST(Bonus, AppearsWithinItsRangeAndVanishesAfterItsTime) {
    for (int forced : {0, 300, 4000}) {
        SCOPED_TRACE(forced);
        MazeGame rig;
        rig.WriteMaze(QuietMaze());
        int levelStart = -1, appear = -1, expire = -1;
        rig.Run(
            [&](MazeGame& r, const PassProbe& p) {
                if (p.state == STATE_LEVEL_START && forced) MazeGame::ForceBonusDelay(forced);
                if (p.state == STATE_GET_READY && levelStart < 0) {
                    levelStart = r.Passes().back().Now();
                    appear = r.Game().GetPlay().GetLevelMaze().GetBonusAppear();
                    expire = r.Game().GetPlay().GetLevelMaze().GetBonusExpire();
                }
                if (p.bonus == 2) r.Stop();
            },
            5000);

        const auto& passes = rig.Passes();
        ASSERT_GT(levelStart, 0);
        if (forced) {
            EXPECT_EQ(appear - levelStart, forced);
        }
        EXPECT_GE(appear - levelStart, 300);
        EXPECT_LE(appear - levelStart, 4000);
        EXPECT_EQ(expire - appear, 600);

        const int shown = FirstWith(passes, SND_BONUS_START, SOUND_START);
        ASSERT_GT(shown, 0);
        EXPECT_EQ(passes[shown].Now(), appear);
        EXPECT_EQ(passes[shown - 1].probe.bonus, 0);
        EXPECT_EQ(passes[shown].probe.bonus, 1);
        const int gone = FirstWith(passes, SND_BONUS_END, SOUND_START);
        ASSERT_GT(gone, shown);
        EXPECT_EQ(passes[gone].Now(), appear + 600);
        EXPECT_EQ(passes[gone - 1].probe.bonus, 1);
        EXPECT_EQ(passes[gone].probe.bonus, 2);
        EXPECT_EQ(passes[gone].probe.score, 0);
    }
}

// Eaten on the way down the lane to the box exit: 1000 x level, its sound,
// and the pop-up at (311, 185), three pixels further left from five digits.
TEST(Bonus, EatenScoresAThousandTimesTheLevelWithItsPopUp) {
    const struct { int level, x; } cases[] = {{1, 311}, {9, 311}, {10, 308}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        MazeGame rig;
        rig.WriteMaze(TestMaze::Lane());
        const FontOracle bonusFont(rig.Dir(), "data/bonus_font");
        bool jumped = c.level == 1;
        int eatenAt = -1, eatenNow = 0;
        // Each -1 until seen uncovered.
        int popup = -1, popupMisplaced = -1, popupAfterEnd = -1;
        // Drawn over the bonus pop-up.
        std::vector<PopupBox> ghostPopups;
        rig.Run(
            [&](MazeGame& r, const PassProbe& p) {
                if (p.state == STATE_LEVEL_START && p.level == 1 && jumped) MazeGame::ForceBonusDelay(300);
                if (p.state == STATE_PLAYING && !jumped) {
                    // Through the handler: the get-ready deadline lies behind.
                    for (int i = 1; i < c.level; ++i) r.Game().OnPlay(STATE_LEVEL_CLEAR);
                    MazeGame::ForceBonusDelay(300);
                    jumped = true;
                    return;
                }
                const int now = r.Passes().back().Now();
                for (int g = 0; g < 4; ++g) {
                    if (p.state == STATE_PLAYING && r.Passes().back().Has(SND_GHOST_DIE + g, SOUND_START))
                        ghostPopups.push_back({p.ghosts[g].x + 1, p.ghosts[g].y + 15, now + 250});
                }
                // Sound 16 is the menu click too: only play counts.
                if (p.state == STATE_PLAYING && eatenAt < 0 && r.Passes().back().Has(SND_BONUS_EAT, SOUND_START)) {
                    eatenAt = r.PassCount() - 1;
                    eatenNow = now;
                }
                if (eatenAt >= 0 && p.state == STATE_PLAYING) {
                    // The actors are drawn over the pop-up: look while none covers it.
                    const std::string text = std::to_string(1000 * c.level);
                    const int w = 7 * static_cast<int>(text.size());
                    bool covered = Covered(p, c.x, 185, w, 9);
                    for (const PopupBox& g : ghostPopups) covered = covered || g.Covers(now, c.x, 185, w, 9);
                    if (!covered) {
                        const uint8_t* frame = MazeGame::Frame();
                        if (now < eatenNow + 250 && popup < 0) {
                            popup = bonusFont.Shows(frame, c.x, 185, text);
                            popupMisplaced = bonusFont.Shows(frame, c.x == 311 ? 308 : 311, 185, text);
                        }
                        if (now >= eatenNow + 250 && popupAfterEnd < 0)
                            popupAfterEnd = bonusFont.Shows(frame, c.x, 185, text);
                    }
                }
                if (eatenAt >= 0 && now > eatenNow + 300) r.Stop();
                if (p.state == STATE_PLAYING && jumped) {
                    if (eatenAt < 0)
                        r.SteerTo(p, 13, 9);
                    else
                        r.SteerTo(p, 13, 3);
                }
            },
            2000);

        const auto& passes = rig.Passes();
        ASSERT_GT(eatenAt, 0) << "the bonus was eaten";
        EXPECT_EQ(passes[eatenAt].probe.level, c.level);
        EXPECT_EQ(passes[eatenAt].probe.score - passes[eatenAt - 1].probe.score, 1000 * c.level);
        EXPECT_EQ(passes[eatenAt - 1].probe.bonus, 1);
        EXPECT_EQ(passes[eatenAt].probe.bonus, 2);
        EXPECT_EQ(popup, 1) << "-1: always covered";
        EXPECT_EQ(popupMisplaced, 0);
        EXPECT_EQ(popupAfterEnd, 0) << "gone after 250 frames";
        // Eaten, it never vanishes as well.
        for (const PassRecord& rec : passes) EXPECT_FALSE(rec.Has(SND_BONUS_END, SOUND_START));
    }
}

// From the pass hook the score is brought to 99,990; the next pill makes
// 100,000: one life, its sound, and the animation at (245, 200) once.
TEST(ExtraLife, AtOneHundredThousandPointsOnceWithItsAnimationOnce) {
    MazeGame rig;
    rig.WriteMaze(QuietMaze());
    const ArtOracle art(rig.Dir(), "data/extra_life");
    ASSERT_EQ(art.FrameCount(), 10);
    bool raised = false;
    int lifeAt = -1, nextLife = -1;
    std::vector<int> shown;  // art frame drawn in each pass, -1 for none
    rig.Run(
        [&](MazeGame& r, const PassProbe& p) {
            shown.push_back(art.FrameShown(MazeGame::Frame(), 245, 200));
            if (r.Passes().back().Has(SND_1UP, SOUND_START) && lifeAt < 0) {
                lifeAt = r.PassCount() - 1;
                nextLife = r.Game().GetScoreBoard().GetNextLife();
            }
            if (p.state != STATE_PLAYING) return;
            bool parked = true;
            for (const ActorProbe& g : p.ghosts) parked = parked && g.y == 180 && g.anim >= GHOST_ANIM_UP;
            // The art is checked where no ghost walks: wait until all stand.
            if (!raised && parked) {
                r.Game().GetPlay().GetPlayer().AddScore(99990 - p.score);
                raised = true;
                return;
            }
            if (raised) r.Hold(SC_LEFT);
            if (lifeAt >= 0 && r.PassCount() > lifeAt + 400) r.Stop();
        },
        3000);

    const auto& passes = rig.Passes();
    ASSERT_GT(lifeAt, 0);
    EXPECT_EQ(passes[lifeAt].probe.score, 100000);
    EXPECT_EQ(nextLife, 200000);
    EXPECT_EQ(passes[lifeAt - 1].probe.lives, 3);
    EXPECT_EQ(passes[lifeAt].probe.lives, 4);
    int lives = 0;
    for (const PassRecord& rec : passes) lives += rec.Count(SND_1UP, SOUND_START);
    EXPECT_EQ(lives, 1);
    EXPECT_EQ(passes.back().probe.lives, 4);
    EXPECT_EQ(passes.back().probe.score, 100040) << "four more pills, no second life";

    // Frames 0..9 in order from the pass of the life, each for its 8-frame
    // delay (frame 0 from the restart's own pass, so once more), then never
    // again.
    for (int i = 0; i < lifeAt; ++i) ASSERT_EQ(shown[i], -1) << "pass " << i + 1;
    int i = lifeAt;
    for (int frame = 0; frame < 10; ++frame) {
        int n = 0;
        while (i < static_cast<int>(shown.size()) && shown[i] == frame) ++n, ++i;
        EXPECT_EQ(n, frame == 0 ? 9 : 8) << "art frame " << frame;
    }
    for (; i < static_cast<int>(shown.size()); ++i) ASSERT_EQ(shown[i], -1) << "pass " << i + 1;
}
