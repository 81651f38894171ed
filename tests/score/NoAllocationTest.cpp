// The per-frame work of the HUD and of name entry allocates nothing: every
// text is cached or formatted into a fixed buffer.
#include <cstdlib>
#include <new>

#include "ScoreTestSupport.h"
#include "platform/InputDevice.h"

namespace {
long g_allocations = 0;
}

// The replacements pair malloc with free by design; g++ cannot see that
// through the inlined operators.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

TEST_F(ScoreBoardTest, FramesOfPlayAndNameEntryAllocateNothing) {
    LoadFromText("ANN\t50000\nBOB\t40000\nCY\t30000\nDEE\t20000\nED\t10000\n");
    const std::string popup = "1600";
    board.DrawScore(1);  // warm up: the caches exist from construction on
    const long before = g_allocations;
    for (int frame = 0; frame < 300; ++frame) {
        KeyFrame({});
        board.DrawScore(frame * 997);
        board.DrawLives(frame % 5 - 1);
        board.CheckExtraLife();
        board.DrawScorePopup(10, 10, popup, frame);
        board.DrawHighScores();
    }
    EXPECT_EQ(g_allocations - before, 0);

    board.DrawScore(60000);
    ASSERT_EQ(board.InsertScore(), 1);
    const int keys[] = {SC_A, SC_7, SC_SPACE, SC_BACK, SC_Z, SC_Q, SC_W, SC_E, SC_R, SC_T, SC_Y};
    const long entryBefore = g_allocations;
    for (int frame = 0; frame < 200; ++frame) {
        KeyFrame({keys[frame % 11]});
        board.EnterName();
    }
    KeyFrame({SC_RETURN});
    EXPECT_EQ(board.EnterName(), 1);
    EXPECT_EQ(g_allocations - entryBefore, 0);
}

}  // namespace
