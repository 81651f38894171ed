// The per-frame work of the HUD and of name entry allocates nothing: every
// text is cached or formatted into a fixed buffer.
#include "ScoreTestSupport.h"
#include "platform/InputDevice.h"
#include "support/AllocCounter.h"

namespace {

TEST_F(ScoreBoardTest, FramesOfPlayAndNameEntryAllocateNothing) {
    LoadFromText("ANN\t50000\nBOB\t40000\nCY\t30000\nDEE\t20000\nED\t10000\n");
    const std::string popup = "1600";
    board.DrawScore(1);  // warm up: the caches exist from construction on
    AllocCounter_SetCounting(true);
    const long before = AllocCounter_Count();
    for (int frame = 0; frame < 300; ++frame) {
        KeyFrame({});
        board.DrawScore(frame * 997);
        board.DrawLives(frame % 5 - 1);
        board.CheckExtraLife();
        board.DrawScorePopup(10, 10, popup, frame);
        board.DrawHighScores();
    }
    EXPECT_EQ(AllocCounter_Count() - before, 0);

    board.DrawScore(60000);
    ASSERT_EQ(board.InsertScore(), 1);
    const int keys[] = {SC_A, SC_7, SC_SPACE, SC_BACK, SC_Z, SC_Q, SC_W, SC_E, SC_R, SC_T, SC_Y};
    const long entryBefore = AllocCounter_Count();
    for (int frame = 0; frame < 200; ++frame) {
        KeyFrame({keys[frame % 11]});
        board.EnterName();
    }
    KeyFrame({SC_RETURN});
    EXPECT_EQ(board.EnterName(), 1);
    EXPECT_EQ(AllocCounter_Count() - entryBefore, 0);
    AllocCounter_SetCounting(false);
}

}  // namespace
