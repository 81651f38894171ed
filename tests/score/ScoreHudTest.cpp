/*
 * Draws the score, the lives, the bonus popup and the high-score page on a test display and reads
 * the text back from fixed positions. DrawScore and DrawLives also store the value they draw, and
 * CheckExtraLife works on that stored score, so a test has to draw a score before it asks for a
 * life. The display is cleared between cases, because text left from the last one would be read
 * back too.
 */
#include <string>

#include "ScoreTestSupport.h"
#include "platform/InputDevice.h"

namespace {

class HudTest : public ScoreBoardTest {
protected:
    void SetUp() override {
        ScoreBoardTest::SetUp();
        LoadFromText(kFiveRows);
    }
    // Moves the timer on by one frame without drawing anything or touching the keys.
    void NextFrame() {
        timer.BeginFrame();
        timer.EndFrame();
    }
};

// Seven digits hold at most 9999999, so the stored value is limited along with the text: 10000000
// becomes 9999999 and -40 becomes 0.
TEST_F(HudTest, ScoreIsCachedCappedAndDrawnAsSevenDigits) {
    struct Case {
        int score;
        int32_t cached;
        const char* shown;
    } cases[] = {
        {12345, 12345, "0012345"}, {5, 5, "0000005"}, {10000000, 9999999, "9999999"}, {-40, 0, "0000000"},
        {9999999, 9999999, "9999999"},
    };
    for (const Case& c : cases) {
        display.Clear(0);
        board.DrawScore(c.score);
        EXPECT_EQ(board.GetScore(), c.cached) << c.score;
        EXPECT_EQ(board.GetScoreText(), c.shown) << c.score;
        EXPECT_EQ(TextAt(52, 0), c.shown) << c.score;
    }
    board.ResetScore();
    EXPECT_EQ(board.GetScore(), 0);
    EXPECT_EQ(board.GetScoreText(), "0000000");
}

TEST_F(HudTest, LivesAreDrawnAndNeverBelowZero) {
    board.DrawLives(3);
    EXPECT_EQ(TextAt(500, 0), "LIVES: ");
    EXPECT_EQ(TextAt(575, 0), "3");
    // The last case is the smallest int, written as a subtraction because 2147483648 does not fit
    // an int. 12 shows that lives get no leading zeros.
    struct Case {
        int lives;
        int32_t cached;
        const char* shown;
    } cases[] = {{-1, 0, "0"}, {12, 12, "12"}, {0, 0, "0"}, {-2147483647 - 1, 0, "0"}};
    for (const Case& c : cases) {
        display.Clear(0);
        board.DrawLives(c.lives);
        EXPECT_EQ(board.GetLives(), c.cached) << c.lives;
        EXPECT_EQ(board.GetLivesText(), c.shown) << c.lives;
        EXPECT_EQ(TextAt(575, 0), c.shown) << c.lives;
    }
}

TEST_F(HudTest, ExtraLifeThresholdCarriesOverIntoTheNextGame) {
    // First game: lives at 100,000 and 200,000, ending at 250,000.
    board.ResetScore();
    board.DrawScore(99999);
    EXPECT_EQ(board.CheckExtraLife(), 0);
    board.DrawScore(100000);
    EXPECT_EQ(board.CheckExtraLife(), 1);
    EXPECT_EQ(board.CheckExtraLife(), 0);
    board.DrawScore(250000);
    EXPECT_EQ(board.CheckExtraLife(), 1);
    EXPECT_EQ(board.CheckExtraLife(), 0);
    EXPECT_EQ(board.GetNextLife(), 300000);

    // Second game of the run.
    board.ResetScore();
    // ResetScore clears the score but not the threshold, so reaching 200,000 again earns nothing
    // in the second game.
    EXPECT_EQ(board.GetNextLife(), 300000);
    board.DrawScore(200000);
    EXPECT_EQ(board.CheckExtraLife(), 0);
    board.DrawScore(299999);
    EXPECT_EQ(board.CheckExtraLife(), 0);
    board.DrawScore(300000);
    EXPECT_EQ(board.CheckExtraLife(), 1);
}

TEST_F(HudTest, OneExtraLifePerCall) {
    board.DrawScore(150000);
    EXPECT_EQ(board.CheckExtraLife(), 1);
    // The threshold moves in steps of 100,000 from its own last value, not from the score: 200,000
    // here, not 250,000.
    EXPECT_EQ(board.GetNextLife(), 200000);
    EXPECT_EQ(board.CheckExtraLife(), 0);

    // A new board starts at the first threshold. With 350,000 points, three calls pay for 100,000,
    // 200,000 and 300,000, and the fourth finds 400,000 out of reach.
    CScoreBoard fresh;
    fresh.DrawScore(350000);
    EXPECT_EQ(fresh.CheckExtraLife(), 1);
    EXPECT_EQ(fresh.CheckExtraLife(), 1);
    EXPECT_EQ(fresh.CheckExtraLife(), 1);
    EXPECT_EQ(fresh.CheckExtraLife(), 0);
}

// The end frame itself no longer shows the popup: with an end of now it is gone, with now + 1 it
// is still drawn.
TEST_F(HudTest, PopupIsDrawnInTheBonusFontUntilItsEndFrame) {
    for (int i = 0; i < 10; ++i) NextFrame();
    const int now = timer.GetFrameCount();
    struct Case {
        int endFrame;
        bool drawn;
    } cases[] = {{now - 5, false}, {now, false}, {now + 1, true}, {now + 400, true}};
    for (const Case& c : cases) {
        display.Clear(0);
        board.DrawScorePopup(100, 50, "200", c.endFrame);
        EXPECT_EQ(TextAt(100, 50, kBonusBase), c.drawn ? "200" : "") << c.endFrame - now;
        EXPECT_EQ(AnythingDrawn(), c.drawn) << c.endFrame - now;
    }
}

TEST_F(HudTest, HighScorePageShowsEveryRowAndUnknownCharactersStillDraw) {
    LoadFromText("ANN\t50000\nbob\t40000\n\t30000\nDEE\t20000\nED\t10000\n");
    board.DrawHighScores();
    EXPECT_EQ(TextAt(255, 125), "HIGH SCORES");
    const char* names[] = {"ANN", "???", "", "DEE", "ED"};
    const char* scores[] = {"0050000", "0040000", "0030000", "0020000", "0010000"};
    // Rows are 35 pixels apart, so the five run from y 160 to y 300. The lower-case name comes out
    // as question marks, one per character.
    for (int i = 0; i < HISCORE_COUNT; ++i) {
        EXPECT_EQ(TextAt(230, 160 + 35 * i), names[i]) << i;
        EXPECT_EQ(TextAt(330, 160 + 35 * i), scores[i]) << i;
    }
}

}  // namespace
