// The frame-rate counter that left Ctrl + F shows in the top-left corner.
#include <gtest/gtest.h>

#include "game/MazeGame.h"
#include "platform/InputDevice.h"

namespace {

// Nothing but the counter is drawn left of the score in a test maze (its top
// row is invisible walls): true when no pixel from x to the score is lit.
bool BlankFrom(const uint8_t* frame, int x) {
    for (int y = 0; y < 16; ++y)
        for (int px = x; px < 52; ++px)
            if (frame[y * 640 + px] != 0) return false;
    return true;
}

}  // namespace

// The counter shows 1000 / the milliseconds from the start of a frame to
// the end of its wait, taken every tenth frame. Each reading of the headless
// clock moves it on by 1 ms: the frame starts at t, the 15 ms wait ends at
// t + 15, the counter reads t + 16, so it shows 1000 / 16 = 62. Before the
// first tenth frame it shows 0.
TEST(FrameRate, CounterShowsTheFramesPerSecondOfTheLastTenthFrame) {
    MazeGame rig;
    TestMaze m;
    m.Row(19, 12, 14, '5');
    m.Set(1, 1, '0');
    rig.WriteMaze(m);
    const FontOracle font(rig.Dir(), "data/font");
    ASSERT_TRUE(font.Loaded());
    struct Seen {
        int frame;
        bool zero, rate, blankAfter;
    };
    std::vector<Seen> seen;
    rig.Run(
        [&](MazeGame& r, const PassProbe& p) {
            const int n = r.PassCount();
            if (n == 2) {
                Headless_SetKey(SC_LCONTROL, true);
                Headless_SetKey(SC_F, true);
            }
            if (n == 3) {
                Headless_SetKey(SC_F, false);
                Headless_SetKey(SC_LCONTROL, false);
            }
            if (n >= 3) {
                const uint8_t* frame = MazeGame::Frame();
                const bool zero = font.Shows(frame, 0, 0, "0");
                const bool rate = font.Shows(frame, 0, 0, "62");
                seen.push_back({p.frame, zero, rate, BlankFrom(frame, rate ? 22 : 11)});
            }
            if (n >= 60) r.Stop();
        },
        100);

    ASSERT_GE(seen.size(), 50u);
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.frame);
        // The probe shows the count after the pass; the count reaches 10 at the
        // end of a pass, after that pass's drawing, and the next one shows it.
        const bool updated = s.frame > 10;
        EXPECT_EQ(s.rate, updated);
        EXPECT_EQ(s.zero, !updated);
        EXPECT_TRUE(s.blankAfter) << "nothing more than the count";
    }
}
