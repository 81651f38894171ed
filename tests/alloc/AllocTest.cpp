// The game loop allocates nothing per frame: every heap allocation made by a
// pass after start-up is counted through a replaced global operator new,
// over title, play and pause passes of the real game on the generated data.
// With VX_ALLOC_BACKTRACE set, each counted allocation prints a backtrace.
#include "common/FatalTrap.h"
#include <execinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

#include "game/Game.h"
#include "platform/File.h"
#include "driver/KeyNames.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "support/PassWatch.h"

namespace {
// What the hook records; plain data, so recording allocates nothing.
struct AllocRecord {
    size_t size;
    int32_t pass;
    int32_t state;
};
constexpr int kMaxRecords = 16;
struct AllocLog {
    bool counting = false;
    bool backtraces = false;
    bool inHook = false;
    long count = 0;
    int32_t pass = 0;
    int32_t state = 0;
    AllocRecord records[kMaxRecords];
};
AllocLog g_log;

void Note(size_t size) {
    if (!g_log.counting || g_log.inHook) return;
    g_log.inHook = true;
    if (g_log.count < kMaxRecords) g_log.records[g_log.count] = AllocRecord{size, g_log.pass, g_log.state};
    ++g_log.count;
    if (g_log.backtraces) {
        void* frames[32];
        const int n = backtrace(frames, 32);
        std::fprintf(stderr, "allocation of %zu bytes in pass %d (state %d):\n", size, g_log.pass, g_log.state);
        backtrace_symbols_fd(frames, n, 2);
    }
    g_log.inHook = false;
}

void* Allocate(size_t size) {
    Note(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

// g++ 12 mistakes the malloc/free pair of a replaced operator for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    Note(size);
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    Note(size);
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {
namespace fs = std::filesystem;


// Several megabytes: static storage, as in the game.
alignas(CGame) unsigned char g_gameStorage[sizeof(CGame)];

// Pass classes by the state a pass began in.
enum PassKind { KIND_TITLE, KIND_PLAY, KIND_PAUSE, KIND_OTHER, KIND_COUNT };
const char* const kKindNames[KIND_COUNT] = {"title", "play", "pause", "other play-flow"};
PassKind KindOf(int32_t state) {
    if (state <= STATE_TITLE_HISCORES) return KIND_TITLE;
    if (state == STATE_PLAYING) return KIND_PLAY;
    if (state == STATE_PAUSE_ENTER || state == STATE_PAUSED) return KIND_PAUSE;
    return KIND_OTHER;
}

constexpr int kWarmPasses = 50;    // the first passes after Init, not counted
constexpr int kTitlePasses = 300;  // then this many on the title pages
constexpr int kPlayPasses = 1000;
constexpr int kPausePasses = 200;  // in one pause, in the middle of the play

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

void OnPass(const PassProbe& probe, const PassSound*, int, void* raw) {
    Plan& plan = *static_cast<Plan*>(raw);
    const bool wasCounting = g_log.counting;
    g_log.counting = false;
    const PassKind kind = KindOf(plan.state);
    if (wasCounting) {
        ++plan.passes[kind];
        plan.allocations[kind] += g_log.count - plan.countAtPassStart;
    }
    ++plan.pass;
    plan.state = probe.state;

    if (plan.tapCode >= 0) {
        Headless_SetKey(plan.tapCode, false);
        plan.tapCode = -1;
    } else if (plan.pass > kWarmPasses + kTitlePasses) {
        const int32_t s = probe.state;
        const bool pauseDue = plan.passes[KIND_PLAY] >= kPlayPasses / 2 && plan.passes[KIND_PAUSE] == 0;
        if (s == STATE_PLAYING && pauseDue) {
            Tap(plan, "P");
        } else if (s == STATE_PAUSED) {
            if (plan.passes[KIND_PAUSE] >= kPausePasses) Tap(plan, "N");
        } else if (s <= STATE_TITLE_HISCORES || s == STATE_GAME_OVER || s == STATE_NAME_ENTRY) {
            Tap(plan, "RETURN");
        }
    } else if (plan.pass > kWarmPasses && plan.pass % 100 == 0) {
        Tap(plan, "SPACE");  // turns the title page
    }
    if (plan.pass > kWarmPasses + kTitlePasses && KindOf(probe.state) != KIND_TITLE) Steer(plan);

    if (plan.passes[KIND_PLAY] >= kPlayPasses && plan.passes[KIND_PAUSE] >= kPausePasses) {
        plan.done = true;
        Headless_RequestClose();
        return;
    }
    g_log.pass = plan.pass + 1;
    g_log.state = plan.state;
    plan.countAtPassStart = g_log.count;
    g_log.counting = plan.pass >= kWarmPasses;
}

class AllocTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path data = fs::path(VX_RUN_DIR) / "data";
        if (!fs::exists(data / "level.dat")) GTEST_SKIP() << "generated data/ missing: build the data target first";
        char pattern[] = "/tmp/vornix-alloc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        fs::copy(data, fs::path(m_dir) / "data", fs::copy_options::recursive);
        m_oldDir = fs::current_path();
        fs::current_path(m_dir);
        g_log.backtraces = std::getenv("VX_ALLOC_BACKTRACE") != nullptr;
        if (g_log.backtraces) {
            void* frame;
            backtrace(&frame, 1);  // loads the unwinder now, not inside a counted pass
        }
    }
    void TearDown() override {
        g_log.counting = false;
        if (m_dir.empty()) return;
        std::error_code ec;
        fs::current_path(m_oldDir, ec);
        fs::remove_all(m_dir, ec);
    }
    std::string m_dir;
    fs::path m_oldDir;
};

TEST(AllocHook, CountsWhatItSees) {
    g_log.count = 0;
    g_log.counting = true;
    int* p = new int(7);
    std::string* s = new std::string(64, 'x');  // two: the object and its text
    g_log.counting = false;
    EXPECT_EQ(g_log.count, 3);
    delete s;
    delete p;
}

TEST_F(AllocTest, NoPassAllocatesAfterStartUp) {
    Headless_Reset();
    Sys_SetFatalHook(ThrowFatal);
    // The run ends when the plan is done.
    Sys_CreateMainWindow("Vornix");

    CGame* game = new (g_gameStorage) CGame;
    Plan plan;
    g_log.count = 0;
    try {
        game->Init();
        PassWatch_Start(game, OnPass, &plan);
        game->MainLoop();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "fatal error: " << e.what();
    }
    g_log.counting = false;
    PassWatch_Stop();
    game->Release();
    game->~CGame();
    Headless_Reset();

    ASSERT_TRUE(plan.done) << "the run ended before its plan, in state " << plan.state;
    for (int k = 0; k < KIND_COUNT; ++k)
        std::printf("%d %s passes, %ld allocations\n", plan.passes[k], kKindNames[k], plan.allocations[k]);
    EXPECT_GE(plan.passes[KIND_TITLE], kTitlePasses);
    EXPECT_GE(plan.passes[KIND_PLAY], kPlayPasses);
    EXPECT_GE(plan.passes[KIND_PAUSE], kPausePasses);
    std::string first;
    const long shown = std::min<long>(g_log.count, kMaxRecords);
    for (long i = 0; i < shown; ++i)
        first += "\n  " + std::to_string(g_log.records[i].size) + " bytes in pass " +
                 std::to_string(g_log.records[i].pass) + " (state " + std::to_string(g_log.records[i].state) + ")";
    for (int k = 0; k < KIND_COUNT; ++k)
        EXPECT_EQ(plan.allocations[k], 0) << plan.allocations[k] << " allocations in " << plan.passes[k] << " "
                                          << kKindNames[k] << " passes; the first ones:" << first
                                          << "\nrun with VX_ALLOC_BACKTRACE=1 for where";
}

}  // namespace
