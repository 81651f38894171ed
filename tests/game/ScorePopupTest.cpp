// Score pop-ups go on showing after play stops: on the dying screen (the
// bonus item's and the ghosts'), under the pause dialog (the ghosts') and at
// game over (the bonus item's), until their 250 frames have passed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/MazeGame.h"
#include "platform/InputDevice.h"

namespace {

constexpr POINT kPlayerStart = {310, 380};
constexpr RECT kDialog = {215, 170, 425, 290};

struct Popup {
    int x = 0, y = 0, end = -1;
    std::string text;
    int ghost = -1;  // whose pop-up; -1 the bonus item's
    bool Set() const { return end >= 0; }
    // Something drawn after the pop-up overlaps its text (7 x 9 a digit): the
    // player where asked, the ghosts drawn after it, the pause dialog.
    bool Covered(const PassProbe& p, bool player, bool dialog) const {
        const int w = 7 * static_cast<int>(text.size());
        auto over = [&](int ax, int ay, int aw, int ah) { return ax < x + w && ax + aw > x && ay < y + 9 && ay + ah > y; };
        if (player && over(p.player.x, p.player.y, 20, 20)) return true;
        for (int g = ghost + 1; g < 4; ++g)
            if (over(p.ghosts[g].x, p.ghosts[g].y, 20, 20)) return true;
        return dialog && over(kDialog.left, kDialog.top, kDialog.right - kDialog.left, kDialog.bottom - kDialog.top);
    }
};

// How often a pop-up was looked for in one state while it ran, and found.
struct Looks {
    int looked = 0, shown = 0;
};

bool Walking(const ActorProbe& g) { return g.anim >= GHOST_ANIM_UP && g.anim <= GHOST_ANIM_RIGHT; }

// The walking ghost whose box lies farthest from the pop-up, or -1 while a
// ghost drawn after the pop-up comes within a few steps of it: the ghosts
// stand still while the player dies, so none may stand over it then.
int FarGhost(const PassProbe& p, const Popup& popup, int skip) {
    const int w = 7 * static_cast<int>(popup.text.size());
    for (int g = popup.ghost + 1; g < 4; ++g) {
        const ActorProbe& a = p.ghosts[g];
        if (a.x < popup.x + w + 12 && a.x + 20 + 12 > popup.x && a.y < popup.y + 9 + 12 && a.y + 20 + 12 > popup.y)
            return -1;
    }
    int best = -1, bestDist = 0;
    for (int g = 0; g < 4; ++g) {
        if (g == skip || !Walking(p.ghosts[g])) continue;
        const int d = std::abs(p.ghosts[g].x - popup.x) + std::abs(p.ghosts[g].y - popup.y);
        if (d > bestDist) best = g, bestDist = d;
    }
    return bestDist > 60 ? best : -1;
}

void PlaceOn(MazeGame& r, const ActorProbe& a) {
    r.ReleaseKeys();
    r.Game().GetPlay().GetPlayer().Place(POINT{a.x, a.y}, DIR_NONE);
}

// To super pill A until the ghosts are frightened, then onto a frightened
// ghost in the lane, well above the dialog.
void HuntInTheTopLane(MazeGame& r, const PassProbe& p) {
    const bool frightened = p.ghosts[0].frightened || p.ghosts[1].frightened;
    if (!frightened) {
        r.SteerTo(p, 12, 19);  // A
        return;
    }
    for (int g = 0; g < 4; ++g) {
        if (Walking(p.ghosts[g]) && p.ghosts[g].y <= 120) {
            PlaceOn(r, p.ghosts[g]);
            return;
        }
    }
    r.ReleaseKeys();
}

// Records the ghost pop-up of a ghost eaten in the last pass.
bool GhostEatenNow(MazeGame& r, const PassProbe& p, Popup& popup, int* ghost) {
    const PassRecord& last = r.Passes().back();
    const int points = p.score - r.Passes()[r.PassCount() - 2].probe.score;
    for (int g = 0; g < 4; ++g) {
        if (!last.Has(SND_GHOST_DIE + g, SOUND_START)) continue;
        popup.text = std::to_string(points);
        popup.x = p.ghosts[g].x + 1 + (points < 1000 ? 2 : 0);
        popup.y = p.ghosts[g].y + 15;
        popup.end = last.Now() + 250;
        popup.ghost = g;
        *ghost = g;
        return true;
    }
    return false;
}

void Look(const FontOracle& font, const PassRecord& rec, const Popup& popup, bool player, bool dialog,
          Looks& looks) {
    if (!popup.Set() || rec.Now() >= popup.end || popup.Covered(rec.probe, player, dialog)) return;
    ++looks.looked;
    if (font.Shows(MazeGame::Frame(), popup.x, popup.y, popup.text)) ++looks.shown;
}

}  // namespace

// With super pill A working, the player is put on a ghost out in the lane
// and eats it, goes back to the start and pauses at once: the dialog shows
// over the ghost's pop-up, which stays, frozen, for as long as the pause.
TEST(ScorePopup, AGhostPopUpShowsUnderThePauseDialog) {
    MazeGame rig;
    rig.WriteMaze(TestMaze::Lane());
    const FontOracle font(rig.Dir(), "data/bonus_font");
    ASSERT_TRUE(font.Loaded());
    Popup popup;
    int ghost = -1, paused = 0;
    Looks playing, underDialog;
    rig.Run(
        [&](MazeGame& r, const PassProbe& p) {
            const int n = r.PassCount();
            if (p.state == STATE_LEVEL_START && n < 10) MazeGame::ForceBonusDelay(4000);  // out of the way
            if (p.state == STATE_PAUSED) {
                Look(font, r.Passes().back(), popup, true, true, underDialog);
                if (++paused == 30) r.Stop();
                return;
            }
            if (p.state != STATE_PLAYING) return;
            if (popup.Set()) {
                Headless_SetKey(SC_ESCAPE, false);
                return;
            }
            if (GhostEatenNow(r, p, popup, &ghost)) {
                Look(font, r.Passes().back(), popup, false, false, playing);
                r.Game().GetPlay().GetPlayer().Place(kPlayerStart, DIR_NONE);
                Headless_SetKey(SC_ESCAPE, true);
                return;
            }
            HuntInTheTopLane(r, p);
        },
        2000);

    ASSERT_TRUE(popup.Set()) << "a ghost was eaten";
    EXPECT_EQ(popup.text, "100");
    EXPECT_EQ(playing.shown, playing.looked);
    EXPECT_EQ(paused, 30);
    EXPECT_GE(underDialog.looked, 20) << "the pop-up was seen, uncovered, under the dialog";
    EXPECT_EQ(underDialog.shown, underDialog.looked);
}

// A ghost eaten while the ghosts flash; once A is over, the player is put
// on another ghost far from the pop-up and caught: the pop-up shows on the
// dying screen until its time is up, then no more.
TEST(ScorePopup, AGhostPopUpShowsOnTheDyingScreen) {
    MazeGame rig;
    rig.WriteMaze(TestMaze::Lane());
    const FontOracle font(rig.Dir(), "data/bonus_font");
    ASSERT_TRUE(font.Loaded());
    Popup popup;
    int ghost = -1;
    bool dying = false;
    Looks whileDying;
    int afterEnd = 0, afterEndShown = 0;
    rig.Run(
        [&](MazeGame& r, const PassProbe& p) {
            const int n = r.PassCount();
            if (p.state == STATE_LEVEL_START && n < 10) MazeGame::ForceBonusDelay(4000);
            const PassRecord& last = r.Passes().back();
            if (p.state == STATE_PLAYER_DYING) {
                dying = true;
                Look(font, last, popup, true, false, whileDying);
                if (last.Now() >= popup.end && !popup.Covered(p, true, false)) {
                    ++afterEnd;
                    afterEndShown += font.Shows(MazeGame::Frame(), popup.x, popup.y, popup.text);
                }
                return;
            }
            if (dying) {
                r.Stop();
                return;
            }
            if (p.state != STATE_PLAYING) return;
            bool anyFlashing = false, anyScared = false;
            for (const ActorProbe& g : p.ghosts) {
                anyFlashing = anyFlashing || g.flashing;
                anyScared = anyScared || g.frightened || g.flashing;
            }
            if (!popup.Set()) {
                if (GhostEatenNow(r, p, popup, &ghost)) {
                    r.Game().GetPlay().GetPlayer().Place(kPlayerStart, DIR_NONE);
                    return;
                }
                if (!anyScared) {
                    r.SteerTo(p, 12, 19);  // A
                    return;
                }
                if (!anyFlashing) {
                    r.SteerTo(p, 17, 19);  // out of the ghosts' way until they flash
                    return;
                }
                for (int g = 0; g < 4; ++g) {
                    if (Walking(p.ghosts[g]) && p.ghosts[g].flashing) {
                        PlaceOn(r, p.ghosts[g]);
                        return;
                    }
                }
                return;
            }
            r.ReleaseKeys();
            if (anyScared) {
                r.Game().GetPlay().GetPlayer().Place(kPlayerStart, DIR_NONE);
                return;
            }
            const int g = FarGhost(p, popup, ghost);
            if (g >= 0) PlaceOn(r, p.ghosts[g]);
        },
        3000);

    ASSERT_TRUE(popup.Set()) << "a flashing ghost was eaten";
    ASSERT_TRUE(dying) << "the player was caught";
    EXPECT_GE(whileDying.looked, 10) << "the pop-up was seen, uncovered, while dying";
    EXPECT_EQ(whileDying.shown, whileDying.looked);
    EXPECT_GT(afterEnd, 0);
    EXPECT_EQ(afterEndShown, 0) << "gone after its 250 frames";
}

// On the last life the player is put on the bonus item as it appears and
// then on a ghost: the item's pop-up shows on the dying screen and on into
// the game-over screen until its time is up.
TEST(ScorePopup, TheBonusPopUpShowsWhileDyingAndAtGameOver) {
    MazeGame rig;
    rig.WriteMaze(TestMaze::Lane());
    const FontOracle font(rig.Dir(), "data/bonus_font");
    ASSERT_TRUE(font.Loaded());
    Popup popup;
    bool lastLife = false;
    Looks whileDying, atGameOver;
    int gameOverAfterEnd = 0, gameOverAfterEndShown = 0;
    rig.Run(
        [&](MazeGame& r, const PassProbe& p) {
            const int n = r.PassCount();
            const PassRecord& last = r.Passes().back();
            if (p.state == STATE_LEVEL_START && n < 10) MazeGame::ForceBonusDelay(300);
            if (p.state == STATE_PLAYER_DYING) Look(font, last, popup, true, false, whileDying);
            if (p.state == STATE_GAME_OVER) {
                Look(font, last, popup, false, false, atGameOver);
                if (popup.Set() && last.Now() >= popup.end && !popup.Covered(p, false, false)) {
                    ++gameOverAfterEnd;
                    gameOverAfterEndShown += font.Shows(MazeGame::Frame(), popup.x, popup.y, popup.text);
                }
                if (popup.Set() && last.Now() > popup.end + 20) r.Stop();
            }
            if (p.state != STATE_PLAYING) return;
            if (!lastLife) {
                r.Game().GetPlay().GetPlayer().LoseLife();
                r.Game().GetPlay().GetPlayer().LoseLife();
                lastLife = true;
            }
            if (!popup.Set() && last.Has(SND_BONUS_EAT, SOUND_START)) {
                popup = Popup{311, 185, last.Now() + 250, "1000", -1};
                r.Game().GetPlay().GetPlayer().Place(kPlayerStart, DIR_NONE);
                return;
            }
            if (!popup.Set()) {
                if (p.bonus == 1) r.Game().GetPlay().GetPlayer().Place(POINT{310, 180}, DIR_NONE);
                return;
            }
            const int g = FarGhost(p, popup, -1);
            if (g >= 0) PlaceOn(r, p.ghosts[g]);
        },
        3000);

    ASSERT_TRUE(popup.Set()) << "the bonus item was eaten";
    EXPECT_GE(whileDying.looked, 10) << "the pop-up was seen, uncovered, while dying";
    EXPECT_EQ(whileDying.shown, whileDying.looked);
    EXPECT_GE(atGameOver.looked, 10) << "the pop-up was seen, uncovered, at game over";
    EXPECT_EQ(atGameOver.shown, atGameOver.looked);
    EXPECT_GT(gameOverAfterEnd, 0);
    EXPECT_EQ(gameOverAfterEndShown, 0) << "gone after its 250 frames";
}

// A ghost's pop-up belongs to its game: eaten, paused at once and abandoned,
// a new game pauses in its get-ready well within the pop-up's 250 frames,
// and the dialog shows over no pop-up.
TEST(ScorePopup, ANewGameClearsTheGhostPopUps) {
    MazeGame rig;
    rig.WriteMaze(TestMaze::Lane());
    const FontOracle font(rig.Dir(), "data/bonus_font");
    ASSERT_TRUE(font.Loaded());
    Popup popup;
    int ghost = -1, games = 1, paused = 0;
    Looks firstGame, secondGame;
    rig.Run(
        [&](MazeGame& r, const PassProbe& p) {
            if (p.state == STATE_LEVEL_START) MazeGame::ForceBonusDelay(4000);  // out of the way
            const PassRecord& last = r.Passes().back();
            if (p.state == STATE_PAUSED) {
                // The pass that enters the pause draws nothing: look at the next.
                if (++paused < 2) return;
                Look(font, last, popup, true, true, games == 1 ? firstGame : secondGame);
                if (games == 2) r.Stop();
                r.Hold(SC_Y);  // abandon
                return;
            }
            paused = 0;
            if (p.state == STATE_TITLE_HISCORES) {
                if (games == 1) ++games;
                r.Hold(SC_RETURN);
                return;
            }
            if (p.state == STATE_GET_READY && games == 2) {
                r.Hold(SC_ESCAPE);
                return;
            }
            if (p.state != STATE_PLAYING || games == 2) return;
            if (GhostEatenNow(r, p, popup, &ghost)) {
                r.Game().GetPlay().GetPlayer().Place(kPlayerStart, DIR_NONE);
                r.Hold(SC_ESCAPE);
                return;
            }
            HuntInTheTopLane(r, p);
        },
        3000);

    ASSERT_TRUE(popup.Set()) << "a ghost was eaten";
    ASSERT_EQ(games, 2) << "a second game was started";
    EXPECT_EQ(firstGame.looked, 1);
    EXPECT_EQ(firstGame.shown, 1) << "the pop-up showed under the first game's dialog";
    EXPECT_LT(rig.Passes().back().Now(), popup.end) << "the second game paused within the pop-up's time";
    EXPECT_EQ(secondGame.looked, 1);
    EXPECT_EQ(secondGame.shown, 0) << "the second game's dialog shows over no pop-up";
}
