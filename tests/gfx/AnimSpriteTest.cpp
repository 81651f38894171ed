#include "gfx/AnimSprite.h"

#include "GfxFixture.h"
#include "core/FrameTimer.h"

namespace {

// Exposes the step the actors set and the animation table.
class StepSprite : public CAnimSprite {
public:
    void SetStep(int step) { SetSpeed(step, 1); }
    POINT From(POINT p, int dir) const { return StepFrom(p, dir); }
    const ANIMATION& Anim(int a) const { return m_anims[a]; }
};

class AnimSpriteTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        m_display.Init();
        m_display.Clear(0);
        // Five 10 x 10 frames in colours 1 .. 5.
        files.Serve("data\\s.bmp", StripBmp({10, 10, 10, 10, 10}, 10));
    }
    // Animation 0: frames 0..2 with delays 5 (looping or not); animation 1:
    // frames 3 and 4 with delays 3, looping.
    void LoadTwo(CAnimSprite& sprite, int loop) {
        files.Serve("data\\s.dat", "animations=2\n"
                               "walk\n-\nloop=" + std::to_string(loop) + "\nframes=3\nx\ty\tw\th\tdelay\n"
                               "0\t0\t10\t10\t5\n10\t0\t10\t10\t5\n20\t0\t10\t10\t5\n"
                               "scared\n-\nloop=1\nframes=2\nx\ty\tw\th\tdelay\n"
                               "30\t0\t10\t10\t3\n40\t0\t10\t10\t3\n");
        sprite.Load(&m_timer, &m_display, "data\\s.bmp", "data\\s.dat");
    }
    void NextFrame() {
        m_timer.BeginFrame();
        m_timer.EndFrame();
    }
    // Draws at (0, 0) and tells which frame (its colour - 1) was shown.
    int DrawShown(CAnimSprite& sprite) {
        m_display.Clear(0);
        sprite.Draw(0, 0, kScreen);
        return Pixel(m_display, 0, 0) - 1;
    }
    std::string Run(CAnimSprite& sprite, int frames) {
        std::string shown;
        for (int i = 0; i < frames; ++i, NextFrame()) shown += static_cast<char>('0' + DrawShown(sprite));
        return shown;
    }
    CDisplay m_display;
    CFrameTimer m_timer;
};

TEST_F(AnimSpriteTest, ValueAndFrameLines) {
    files.Serve("data\\big.bmp", SolidBmp(64, 64, 1));
    files.Serve("data\\s.dat", "= 2\n-\n-\nloop= 12\nframes=\n-\n-\n-\n12\n1\n-\n0\t20\t20\t20\t4\n");
    StepSprite sprite;
    sprite.Load(&m_timer, &m_display, "data\\big.bmp", "data\\s.dat");
    EXPECT_EQ(2, sprite.GetAnimationCount());
    EXPECT_EQ(12, sprite.Anim(0).bLoop);    // a space after '='
    EXPECT_EQ(0, sprite.GetFrameCount(0));  // nothing after '='
    EXPECT_EQ(12, sprite.Anim(1).bLoop);    // no '=' at all
    EXPECT_EQ(1, sprite.GetFrameCount(1));
    EXPECT_EQ(RECT({0, 20, 20, 40}), sprite.Anim(1).rcFrames[0]);
    EXPECT_EQ(4, sprite.Anim(1).nDelays[0]);
    EXPECT_EQ(0, sprite.GetFrameCount(10));
}

TEST_F(AnimSpriteTest, LoopingAndOneShotTiming) {
    CAnimSprite looping;
    LoadTwo(looping, 1);
    // From a fresh load frame 0 shows once, then each frame for its 5.
    EXPECT_EQ("01111122222000001111", Run(looping, 20));

    CAnimSprite once;
    LoadTwo(once, 0);
    EXPECT_EQ("01111122222222222222", Run(once, 20));
    EXPECT_EQ(2, once.GetFrame());
    EXPECT_EQ(once.GetFrameCount(0) - 1, once.GetFrame());
}

TEST_F(AnimSpriteTest, OnlyDrawingAdvances) {
    CAnimSprite sprite;
    LoadTwo(sprite, 1);
    EXPECT_EQ(0, DrawShown(sprite));
    for (int i = 0; i < 100; ++i) NextFrame();
    EXPECT_EQ(1, sprite.GetFrame());
    EXPECT_EQ(1, DrawShown(sprite));  // long overdue, yet one step only
    EXPECT_EQ(2, sprite.GetFrame());
    EXPECT_EQ(2, DrawShown(sprite));  // and the next one is timed from that draw
}

TEST_F(AnimSpriteTest, SetAnimationAndRestart) {
    CAnimSprite sprite;
    LoadTwo(sprite, 1);
    Run(sprite, 3);  // frame 1, next change at frame 6
    ASSERT_EQ(1, sprite.GetFrame());
    sprite.SetAnimation(1, -1);  // keeps the frame index: frame 1 of animation 1
    EXPECT_EQ(1, sprite.GetAnimation());
    EXPECT_EQ(4, DrawShown(sprite));
    sprite.SetAnimation(0, 0);  // restarts at 0, the change time stays at 6
    NextFrame();
    EXPECT_EQ("0011", Run(sprite, 4));  // drawn at 5, 6 (changes), 7, 8

    sprite.Restart();  // after this frame's draw: frame 0 for its full 5
    NextFrame();
    EXPECT_EQ("0000011111", Run(sprite, 10));
}

TEST_F(AnimSpriteTest, DrawAnimationSharesTheNextFrameTime) {
    CAnimSprite sprite;
    LoadTwo(sprite, 1);
    Run(sprite, 2);  // frame 1, next change at 6
    int scared = 0;
    std::string shown;
    for (int i = 0; i < 9; ++i, NextFrame()) {
        m_display.Clear(0);
        sprite.DrawAnimation(0, 0, kScreen, 1, scared);
        shown += static_cast<char>('0' + Pixel(m_display, 0, 0) - 1);
    }
    // Drawn at 3 .. 11: waits for the sprite's own pending change at 6, then
    // goes on with the delays of 3 of its animation.
    EXPECT_EQ("333344433", shown);
    EXPECT_EQ(0, scared);
    EXPECT_EQ(0, sprite.GetAnimation());
    EXPECT_EQ(1, sprite.GetFrame());  // untouched
    // Back on Draw at 12: frame 1 resumes and is due at once (shared time 12).
    EXPECT_EQ("122", Run(sprite, 3));
}

// Where one step leads, as the actors move: by the step size in the
// direction, nowhere for DIR_NONE, and by a new size once the actor has set
// it (the frightened ghosts' slow step is the same size, the player's too).
TEST_F(AnimSpriteTest, AStepLeadsOneStepSizeInItsDirection) {
    StepSprite sprite;
    const POINT from = {100, 60};
    struct Case {
        int step, dir, x, y;
    } cases[] = {{0, DIR_LEFT, 100, 60}, {4, DIR_NONE, 100, 60}, {4, DIR_LEFT, 96, 60}, {4, DIR_UP, 100, 56},
                 {4, DIR_DOWN, 100, 64},  {4, DIR_RIGHT, 104, 60}, {20, DIR_RIGHT, 120, 60}, {20, DIR_UP, 100, 40}};
    for (const Case& c : cases) {
        sprite.SetStep(c.step);
        const POINT to = sprite.From(from, c.dir);
        EXPECT_EQ(c.x, to.x) << "step " << c.step << " dir " << c.dir;
        EXPECT_EQ(c.y, to.y) << "step " << c.step << " dir " << c.dir;
    }
}

// The extra life's end: a run without a loop is finished once its last
// frame has shown for that frame's whole delay; Restart and a new
// animation start it again.
TEST_F(AnimSpriteTest, FinishedOnceTheLastFrameHasShownItsTime) {
    CAnimSprite once;
    LoadTwo(once, 0);  // frames 0, 1, 2 for 5 each
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        once.Restart();
        std::string shown, finished;
        for (int i = 0; i < 20; ++i, NextFrame()) {
            finished += once.IsFinished() ? 'F' : '-';
            shown += static_cast<char>('0' + DrawShown(once));
        }
        // Frame 0 from the restart to its end 5 frames on, then 1 and 2 for 5.
        EXPECT_EQ("00000011111222222222", shown);
        EXPECT_EQ("----------------FFFF", finished);  // the last frame's five draws, then done
    }
    once.SetAnimation(0, 2);
    EXPECT_FALSE(once.IsFinished()) << "a new animation starts unfinished";

    // A loop leaves its last frame again: not finished while it is elsewhere.
    CAnimSprite looping;
    LoadTwo(looping, 1);
    looping.Restart();
    Run(looping, 17);  // frame 0 again from the sixteenth draw on
    EXPECT_EQ(0, looping.GetFrame());
    EXPECT_FALSE(looping.IsFinished());
}

TEST_F(AnimSpriteTest, LimitsAndBadIndices) {
    CAnimSprite sprite;
    files.Serve("data\\s.dat", "n=11\n");
    EXPECT_FATAL(sprite.Load(&m_timer, &m_display, "data\\s.bmp", "data\\s.dat"), "data\\s.dat: more than 10 animations!");
    files.Serve("data\\s.dat", "n=1\n-\n-\nloop=1\nframes=101\n");
    EXPECT_FATAL(sprite.Load(&m_timer, &m_display, "data\\s.bmp", "data\\s.dat"),
                 "data\\s.dat: more than 100 frames in an animation!");
    EXPECT_FATAL(sprite.Load(&m_timer, &m_display, "data\\s.bmp", "data\\nope.dat"), "data\\nope.dat cannot be found!");

    // Frame rectangles are kept as written (one reaching past the image
    // draws nothing), a huge delay saturates, and announced frames missing
    // from the file are empty.
    files.Serve("data\\s.dat", "n=1\n-\n-\nloop=1\nframes=3\n-\n40\t0\t99\t99\t1\n0\t0\t10\t10\t99999999999\n");
    sprite.Load(&m_timer, &m_display, "data\\s.bmp", "data\\s.dat");
    EXPECT_EQ(-1, DrawShown(sprite));
    EXPECT_EQ(0, 640 * 480 - Count(m_display, 0));
    NextFrame();
    EXPECT_EQ(0, DrawShown(sprite));
    for (int i = 0; i < 5; ++i) NextFrame();
    EXPECT_EQ(0, DrawShown(sprite));
    EXPECT_EQ(1, sprite.GetFrame());
    sprite.SetFrame(2);
    EXPECT_EQ(-1, DrawShown(sprite));

    // Indices out of the arrays draw nothing and never crash.
    sprite.SetAnimation(10, 0);
    EXPECT_EQ(-1, DrawShown(sprite));
    sprite.SetAnimation(0, 500);
    EXPECT_EQ(-1, DrawShown(sprite));
    int frame = -3;
    sprite.DrawAnimation(0, 0, kScreen, -1, frame);
    EXPECT_EQ(-3, frame);
}

}  // namespace
