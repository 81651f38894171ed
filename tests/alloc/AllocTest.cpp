// The game loop allocates nothing per frame: every heap allocation made by a
// pass after start-up is counted through a replaced global operator new,
// over title, play and pause passes of the real game on the generated data.
// With VX_ALLOC_BACKTRACE set, each counted allocation prints a backtrace.
#include <execinfo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/KeyNames.h"
#include "game/Game.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "support/AllocCounter.h"
#include "support/GameRunner.h"

namespace {
// Where the first counted allocations were made; plain data, so noting
// them allocates nothing.
struct AllocRecord {
    size_t size;
    int32_t pass;
    int32_t state;
};
constexpr int kMaxRecords = 16;
struct AllocLog {
    bool backtraces = false;
    int32_t pass = 0;
    int32_t state = 0;
    long noted = 0;
    AllocRecord records[kMaxRecords];
};
AllocLog g_log;

void Note(size_t size) {
    if (g_log.noted < kMaxRecords) g_log.records[g_log.noted] = AllocRecord{size, g_log.pass, g_log.state};
    ++g_log.noted;
    if (g_log.backtraces) {
        void* frames[32];
        const int n = backtrace(frames, 32);
        std::fprintf(stderr, "allocation of %zu bytes in pass %d (state %d):\n", size, g_log.pass, g_log.state);
        backtrace_symbols_fd(frames, n, 2);
    }
}

// Pass classes by the state a pass began in.
enum PassKind { KIND_TITLE, KIND_PLAY, KIND_PAUSE, KIND_OPTIONS, KIND_OTHER, KIND_COUNT };
const char* const kKindNames[KIND_COUNT] = {"title", "play", "pause", "options", "other play-flow"};
PassKind KindOf(int32_t state) {
    if (state <= STATE_TITLE_HISCORES) return KIND_TITLE;
    if (state == STATE_OPTIONS) return KIND_OPTIONS;
    if (state == STATE_PLAYING) return KIND_PLAY;
    if (state == STATE_PAUSE_ENTER || state == STATE_PAUSED) return KIND_PAUSE;
    return KIND_OTHER;
}

constexpr int kWarmPasses = 50;    // the first passes after Init, not counted
constexpr int kTitlePasses = 300;  // then this many on the title pages
constexpr int kPlayPasses = 1000;
constexpr int kPausePasses = 200;  // in one pause, in the middle of the play
// The options screen, opened from the title at its start, walked through
// its rows and values, then left; the title's passes come after it.
constexpr int kOptionsPasses = 120;
constexpr int kTitleEnd = kWarmPasses + kTitlePasses + kOptionsPasses + 20;

// The plan of the run, followed by the pass hook. Taps are down for one pass.
struct Plan {
    int32_t pass = 0;
    int32_t state = STATE_TITLE_POINTS;  // when the next pass begins
    int passes[KIND_COUNT] = {};
    long allocations[KIND_COUNT] = {};
    long countAtPassStart = 0;
    int tapCode = -1;
    int heldDirection = -1;
    bool paused = false;
    bool done = false;
};

int Code(const char* name) { return KeyName_ToScanCode(name); }

void Tap(Plan& plan, const char* name) {
    plan.tapCode = Code(name);
    Headless_SetKey(plan.tapCode, true);
}

void Steer(Plan& plan) {
    static const char* const kDirections[4] = {"LEFT", "UP", "RIGHT", "DOWN"};
    if (plan.pass % 30 != 0 && plan.heldDirection >= 0) return;
    const int next = static_cast<int>((static_cast<uint32_t>(plan.pass / 30) * 2654435761u >> 13) % 4);
    if (plan.heldDirection >= 0) Headless_SetKey(Code(kDirections[plan.heldDirection]), false);
    Headless_SetKey(Code(kDirections[next]), true);
    plan.heldDirection = next;
}

void OnPass(Plan& plan, const PassProbe& probe) {
    const bool wasCounting = AllocCounter_Counting();
    AllocCounter_SetCounting(false);
    const PassKind kind = KindOf(plan.state);
    if (wasCounting) {
        ++plan.passes[kind];
        plan.allocations[kind] += AllocCounter_Count() - plan.countAtPassStart;
    }
    ++plan.pass;
    plan.state = probe.state;

    if (plan.tapCode >= 0) {
        Headless_SetKey(plan.tapCode, false);
        plan.tapCode = -1;
    } else if (plan.pass > kTitleEnd) {
        const int32_t s = probe.state;
        const bool pauseDue = plan.passes[KIND_PLAY] >= kPlayPasses / 2 && plan.passes[KIND_PAUSE] == 0;
        if (s == STATE_PLAYING && pauseDue) {
            Tap(plan, "P");
        } else if (s == STATE_PAUSED) {
            if (plan.passes[KIND_PAUSE] >= kPausePasses) Tap(plan, "N");
        } else if (s <= STATE_TITLE_HISCORES || s == STATE_GAME_OVER || s == STATE_NAME_ENTRY) {
            Tap(plan, "RETURN");
        }
    } else if (plan.pass == kWarmPasses + 5) {
        Tap(plan, "F1");
    } else if (probe.state == STATE_OPTIONS) {
        static const char* const kWalk[] = {"DOWN", "RIGHT", "LEFT"};
        if (plan.passes[KIND_OPTIONS] >= kOptionsPasses)
            Tap(plan, "ESCAPE");
        else if (plan.pass % 8 == 0)
            Tap(plan, kWalk[(plan.pass / 8) % 3]);
    } else if (plan.pass > kWarmPasses && plan.pass % 100 == 0) {
        Tap(plan, "SPACE");  // turns the title page
    }
    if (plan.pass > kTitleEnd && KindOf(probe.state) != KIND_TITLE) Steer(plan);

    if (plan.passes[KIND_PLAY] >= kPlayPasses && plan.passes[KIND_PAUSE] >= kPausePasses) {
        plan.done = true;
        Headless_RequestClose();
        return;
    }
    g_log.pass = plan.pass + 1;
    g_log.state = plan.state;
    plan.countAtPassStart = AllocCounter_Count();
    AllocCounter_SetCounting(plan.pass >= kWarmPasses);
}

class AllocTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GameRunner::HaveData()) GTEST_SKIP() << "generated data/ missing: build the data target first";
        g_log = AllocLog();
        g_log.backtraces = std::getenv("VX_ALLOC_BACKTRACE") != nullptr;
        if (g_log.backtraces) {
            void* frame;
            backtrace(&frame, 1);  // loads the unwinder now, not inside a counted pass
        }
        AllocCounter_Reset();
        AllocCounter_SetObserver(Note);
    }
    void TearDown() override {
        AllocCounter_SetCounting(false);
        AllocCounter_SetObserver(nullptr);
    }
};

TEST(AllocCounter, CountsWhatItSeesAndNotWhatItsObserverMakes) {
    static long observed;
    observed = 0;
    AllocCounter_Reset();
    AllocCounter_SetObserver([](size_t) {
        ++observed;
        ::operator delete(::operator new(8));  // the observer's own allocation is not counted
    });
    AllocCounter_SetCounting(true);
    int* p = new int(7);
    std::string* s = new std::string(64, 'x');  // two: the object and its text
    AllocCounter_SetCounting(false);
    ::operator delete(::operator new(8));  // not counting
    AllocCounter_SetObserver(nullptr);
    EXPECT_EQ(AllocCounter_Count(), 3);
    EXPECT_EQ(observed, 3);
    delete s;
    delete p;
}

TEST_F(AllocTest, NoPassAllocatesAfterStartUp) {
    // The run ends when the plan is done.
    GameRunner runner;
    runner.SetRecording(false);
    Plan plan;
    try {
        runner.Run(0, [&](int, const PassProbe& probe) { OnPass(plan, probe); });
    } catch (const std::exception& e) {
        ADD_FAILURE() << "fatal error: " << e.what();
    }
    AllocCounter_SetCounting(false);

    ASSERT_TRUE(plan.done) << "the run ended before its plan, in state " << plan.state;
    for (int k = 0; k < KIND_COUNT; ++k)
        std::printf("%d %s passes, %ld allocations\n", plan.passes[k], kKindNames[k], plan.allocations[k]);
    EXPECT_GE(plan.passes[KIND_TITLE], kTitlePasses);
    EXPECT_GE(plan.passes[KIND_PLAY], kPlayPasses);
    EXPECT_GE(plan.passes[KIND_PAUSE], kPausePasses);
    EXPECT_GE(plan.passes[KIND_OPTIONS], kOptionsPasses);
    std::string first;
    const long shown = std::min<long>(g_log.noted, kMaxRecords);
    for (long i = 0; i < shown; ++i)
        first += "\n  " + std::to_string(g_log.records[i].size) + " bytes in pass " +
                 std::to_string(g_log.records[i].pass) + " (state " + std::to_string(g_log.records[i].state) + ")";
    for (int k = 0; k < KIND_COUNT; ++k)
        EXPECT_EQ(plan.allocations[k], 0) << plan.allocations[k] << " allocations in " << plan.passes[k] << " "
                                          << kKindNames[k] << " passes; the first ones:" << first
                                          << "\nrun with VX_ALLOC_BACKTRACE=1 for where";
}

}  // namespace
