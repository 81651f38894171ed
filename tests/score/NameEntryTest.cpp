// Name entry for a new high score: typing, the cursor, the limits, the keys'
// order and the held-key repeat.
#include <string>

#include "ScoreTestSupport.h"
#include "platform/InputDevice.h"

namespace {

class NameEntryTest : public ScoreBoardTest {
protected:
    void SetUp() override {
        ScoreBoardTest::SetUp();
        LoadFromText("ANN\t50000\nBOB\t40000\nCY\t30000\nDEE\t20000\nED\t10000\n");
        board.DrawScore(35000);
        ASSERT_EQ(board.InsertScore(), 1);
        ASSERT_EQ(board.GetNewEntry(), 2);
    }
    // One frame of name entry with these keys down; its result.
    int Frame(std::initializer_list<int> down) {
        KeyFrame(down);
        display.Clear(0);
        return board.EnterName();
    }
    // Taps each key for one frame, with a frame of no keys after each.
    void Type(std::initializer_list<int> keys) {
        for (int key : keys) {
            EXPECT_EQ(Frame({key}), 0);
            EXPECT_EQ(Frame({}), 0);
        }
    }
    std::string Shown() const { return TextAt(277, 220); }
};

TEST_F(NameEntryTest, TypedCharactersShowWithTheCursor) {
    EXPECT_EQ(Frame({}), 0);
    EXPECT_EQ(TextAt(258, 200), "ENTER NAME");
    EXPECT_EQ(Shown(), "_");
    Type({SC_A, SC_B, SC_C});
    EXPECT_EQ(board.GetName(), "ABC");
    EXPECT_EQ(Shown(), "ABC_");
    Type({SC_SPACE, SC_0, SC_9});
    EXPECT_EQ(board.GetName(), "ABC 09");
}

TEST_F(NameEntryTest, SevenCharactersAtMostAndNoCursorWhenFull) {
    Type({SC_A, SC_B, SC_C, SC_D, SC_E, SC_F, SC_G});
    EXPECT_EQ(Shown(), "ABCDEFG");
    Type({SC_H});
    EXPECT_EQ(board.GetName(), "ABCDEFG");
    EXPECT_EQ(Shown(), "ABCDEFG");
    Type({SC_BACK});
    EXPECT_EQ(Shown(), "ABCDEF_");
}

TEST_F(NameEntryTest, BackspaceAndReturnOnAnEmptyNameDoNothing) {
    Type({SC_BACK, SC_RETURN});
    EXPECT_EQ(board.GetName(), "");
    EXPECT_EQ(board.GetEntry(2).strName, "");
    Type({SC_X, SC_BACK, SC_BACK, SC_RETURN});
    EXPECT_EQ(board.GetName(), "");
}

TEST_F(NameEntryTest, ReturnStoresTheNameInTheNewRow) {
    Type({SC_A, SC_B, SC_C});
    EXPECT_EQ(board.GetEntry(2).strName, "");  // written only on confirmation
    EXPECT_EQ(Frame({SC_RETURN}), 1);
    EXPECT_EQ(board.GetEntry(2).strName, "ABC");
    EXPECT_EQ(board.GetEntry(2).nScore, 35000);
    EXPECT_EQ(board.GetEntry(1).strName, "BOB");
    EXPECT_EQ(board.GetEntry(3).strName, "CY");
}

TEST_F(NameEntryTest, KeyPriorityReturnThenBackspaceThenLowestCharacter) {
    Type({SC_Q, SC_R});
    EXPECT_EQ(Frame({SC_B, SC_A}), 0);  // same frame: A has the lower index
    EXPECT_EQ(board.GetName(), "QRA");
    EXPECT_EQ(Frame({}), 0);
    EXPECT_EQ(Frame({SC_Z, SC_1}), 0);  // digits come before letters
    EXPECT_EQ(board.GetName(), "QRA1");
    EXPECT_EQ(Frame({}), 0);
    EXPECT_EQ(Frame({SC_BACK, SC_A}), 0);
    EXPECT_EQ(board.GetName(), "QRA");
    EXPECT_EQ(Frame({}), 0);
    EXPECT_EQ(Frame({SC_RETURN, SC_BACK, SC_A}), 1);
    EXPECT_EQ(board.GetEntry(2).strName, "QRA");
}

TEST_F(NameEntryTest, AHeldKeyRepeatsEveryTwentyFrames) {
    for (int frame = 1; frame <= 45; ++frame) EXPECT_EQ(Frame({SC_A}), 0);
    EXPECT_EQ(board.GetName(), "AAA");  // held frames 1, 20 and 40
    for (int frame = 1; frame <= 19; ++frame) Frame({SC_BACK});
    EXPECT_EQ(board.GetName(), "AA");  // Backspace repeats the same way: only its first frame so far
    Frame({SC_BACK});
    EXPECT_EQ(board.GetName(), "A");
}

}  // namespace
