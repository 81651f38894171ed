// The generated data read by the game's own loaders, exactly as start-up
// reads it: a file the game could not use ends the test with its message.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/Game.h"
#include "gfx/AnimSprite.h"
#include "gfx/BitmapFont.h"
#include "gfx/Display.h"
#include "platform/Platform.h"
#include "support/FatalTrap.h"
#include "support/GameRunner.h"

namespace {

// A scratch copy of the generated data, FatalError trapped.
class AssetReaders : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GameRunner::HaveData()) GTEST_SKIP() << "generated data/ missing: build the data target first";
        m_runner.reset(new GameRunner);
    }
    std::unique_ptr<GameRunner> m_runner;
};
}  // namespace

TEST_F(AssetReaders, StartUpLoadsEveryGeneratedFile) {
    std::string failure;
    try {
        m_runner->Start();
    } catch (const FatalTrapped& e) {
        failure = e.what();
    }
    ASSERT_EQ(failure, "") << "start-up refused the generated data";
    const CGame& game = m_runner->Game();
    EXPECT_GE(game.GetPlay().GetLevelMaze().GetPillsLeft(), 200);
    EXPECT_LE(game.GetPlay().GetLevelMaze().GetPillsLeft(), 300);
    // The table was read: five rows, best first.
    for (int row = 1; row < 5; ++row)
        EXPECT_GE(game.GetScoreBoard().GetEntry(row - 1).nScore, game.GetScoreBoard().GetEntry(row).nScore);
    m_runner->Finish();
}

TEST_F(AssetReaders, SpritesHaveTheAnimationsTheGameSelects) {
    {
        CDisplay display;
        CFrameTimer timer;
        display.Init();
        display.LoadPalette("data\\palette.pal");
        const struct {
            const char* bmp;
            const char* dat;
            int anims;
            bool lastLoops;  // does the last animation loop?
        } sprites[] = {
            {"data\\player.bmp", "data\\player.dat", 5, false},
            {"data\\ghost01.bmp", "data\\ghost.dat", 9, false},
            {"data\\bonus_pill.bmp", "data\\bonus_pill.dat", 2, false},
            {"data\\extra_life.bmp", "data\\extra_life.dat", 1, false},
            {"data\\pill.bmp", "data\\pill.dat", 1, true},
            {"data\\super_pill.bmp", "data\\super_pill.dat", 1, true},
            {"data\\ghostbox.bmp", "data\\ghostbox.dat", 1, true},
        };
        for (const auto& s : sprites) {
            SCOPED_TRACE(s.dat);
            CAnimSprite sprite;
            ASSERT_NO_THROW(sprite.Load(&timer, &display, s.bmp, s.dat));
            ASSERT_GE(sprite.GetAnimationCount(), s.anims);
            for (int a = 0; a < s.anims; ++a) EXPECT_GT(sprite.GetFrameCount(a), 0) << "animation " << a;
            // Drawn once per frame, the last animation either wraps or holds
            // its last frame.
            sprite.SetAnimation(s.anims - 1, 0);
            const int frames = sprite.GetFrameCount(s.anims - 1);
            bool wrapped = false;
            int previous = 0;
            for (int pass = 0; pass < 2000; ++pass) {
                sprite.Draw(100, 100, display.GetScreenRect());
                if (sprite.GetFrame() < previous) wrapped = true;
                previous = sprite.GetFrame();
                timer.BeginFrame();
                timer.EndFrame();
            }
            EXPECT_EQ(wrapped, s.lastLoops);
            if (!s.lastLoops) {
                EXPECT_EQ(sprite.GetFrame(), frames - 1);
            }
        }
        CBitmapFont font;
        ASSERT_NO_THROW(font.Load(&display, "data\\font.bmp", "data\\font.dat"));
        EXPECT_EQ(static_cast<int>(font.GetChars().size()), font.GetFrameCount());
    }
}
