/*
 * Drives the real game in this process on the headless platform and measures the CPU time of its
 * passes, start-up, maze drawing and presents. One GameRunner owns the game, and
 * Bench_UseScratchRunDir must create it before a game can be started or run. Bench_Run hands each
 * finished pass to a visitor, which sets the next pass's keys through Bench_Tap, Bench_Hold or
 * Bench_AutoPlay. Pending taps, autoplay counters and the colour table are globals, so one game is
 * driven at a time. Throughput is measured apart, on a child process fed a key script.
 */
#include <sys/resource.h>
#include <time.h>
#include "BenchGame.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "core/FrameTimer.h"
#include "driver/KeyNames.h"
#include "game/Game.h"
#include "gfx/Display.h"
#include "platform/File.h"
#include "platform/FileTestHooks.h"
#include "platform/Palette32.h"
#include "platform/Platform.h"
#include "platform/Video.h"
#include "platform/headless/Headless.h"
#include "support/GameRunner.h"
#include "world/Level.h"

namespace fs = std::filesystem;
// CPU time of this thread: other load on the machine does not inflate the
// figures the budgets are checked against.
struct ThreadCpuClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ThreadCpuClock>;
    static constexpr bool is_steady = true;
    // Seconds and nanoseconds become one integer: 2 s and 5 ns give 2000000005. Both ends of a
    // measurement must be read on the same thread, and time spent asleep does not count.
    static time_point now() {
        timespec ts;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(duration(static_cast<rep>(ts.tv_sec) * 1000000000 + ts.tv_nsec));
    }
};
using Clock = ThreadCpuClock;

// User plus system time of children that have ended and been waited for. A child still running
// adds nothing, so callers take the difference around a call that waits.
double ChildrenCpuSeconds() {
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

namespace {
// The game in this process, for the whole run of the benchmarks.
GameRunner* g_runner = nullptr;
std::string g_scratch;

[[noreturn]] void OnFatal(const char* message) {
    // A benchmark that ended through the game's own exit would report
    // success; it must fail loudly instead.
    std::fprintf(stderr, "vornix bench: fatal error in the game: %s\n", message ? message : "");
    std::fflush(stderr);
    // _Exit runs no atexit handlers, so the runner is not deleted from inside the game's own
    // failure.
    std::_Exit(1);
}

// Keys -----------------------------------------------------------------------

constexpr int kMaxTaps = 8;
int g_taps[kMaxTaps];
int g_tapCount = 0;

// A name without a scan code ends the process, so a misspelt key cannot pass for a run without
// input.
int ScanCode(const char* name) {
    const int code = KeyName_ToScanCode(name);
    if (code < 0) OnFatal(name);
    return code;
}

void ReleaseTaps() {
    for (int i = 0; i < g_tapCount; ++i) Headless_SetKey(g_taps[i], false);
    g_tapCount = 0;
}

// The steering pattern shared by the in-process runs and the throughput
// script: a new direction every kTurnPasses passes, from a fixed sequence.
constexpr int kTurnPasses = 30;
constexpr const char* kDirections[4] = {"LEFT", "UP", "RIGHT", "DOWN"};
// A multiplicative hash of the turn number needs no stored state, so the autoplay and the script
// get the same sequence: turn 0 gives 0 (LEFT), turn 1 gives 2 (RIGHT), turn 2 gives 1 (UP).
// Unsigned arithmetic lets the product wrap and keeps the result in 0 to 3.
int DirectionAt(int turn) {
    uint32_t x = static_cast<uint32_t>(turn) * 2654435761u;
    x ^= x >> 13;
    return static_cast<int>(x % 4);
}

int g_autoPasses = 0;
int g_heldDirection = -1;

// The first call after a start presses a direction at once; later ones act only when the count is
// a multiple of kTurnPasses. If that pass falls outside play, Steer is not called and the old
// direction stays down until the next multiple.
void Steer() {
    if (g_autoPasses % kTurnPasses != 0 && g_heldDirection >= 0) return;
    const int next = DirectionAt(g_autoPasses / kTurnPasses);
    if (g_heldDirection >= 0) Bench_Hold(kDirections[g_heldDirection], false);
    Bench_Hold(kDirections[next], true);
    g_heldDirection = next;
}

// Runs -----------------------------------------------------------------------

struct RunContext {
    BenchVisitor visit;
    void* context;
    int32_t state;
    Clock::time_point passStart;
    bool convert;
};

// The clock is read after the conversion, so its cost belongs to the pass. Old taps are released
// before the visitor runs: the other way round, the taps it sets for the next pass would be lifted
// before the game saw them.
void OnPass(RunContext& run, const PassProbe& probe) {
    if (run.convert) Bench_ConvertFrame();
    const Clock::time_point end = Clock::now();
    BenchPass pass;
    pass.before = run.state;
    pass.after = probe.state;
    pass.frame = probe.frame;
    pass.seconds = std::chrono::duration<double>(end - run.passStart).count();
    run.state = probe.state;
    ReleaseTaps();
    if (!run.visit(pass, run.context)) Headless_RequestClose();
    // What the visitor did is not part of the next pass.
    run.passStart = Clock::now();
}

// The SDL present's table and its 32-bit frame.
uint8_t g_lutPalette[256 * 3];
uint32_t g_lut[256];
// Forces the first build: g_lutPalette starts as zeros, so an all-black first palette would
// compare equal and leave the table unbuilt.
bool g_lutValid = false;
uint32_t g_rgbFrame[VIDEO_WIDTH * VIDEO_HEIGHT];
}  // namespace

bool Bench_UseScratchRunDir(std::string* error) {
    try {
        g_runner = new GameRunner;  // lives until the process ends
    } catch (const std::exception& e) {
        *error = e.what();
        return false;
    }
    g_scratch = g_runner->Dir();
    std::atexit([] { delete g_runner; });
    return true;
}

const std::string& Bench_ScratchDir() { return g_scratch; }

// The old game ends before the platform under it is reset, and the window exists before the new
// one starts. Only Start is timed. Setting g_heldDirection to -1 makes Steer press a key afresh
// instead of first releasing one from the previous game.
double Bench_StartGame() {
    g_runner->Finish();
    Headless_Reset();
    File_ClearMemoryFiles();
    Sys_SetFatalHook(OnFatal);
    Sys_CreateMainWindow("Vornix");
    g_tapCount = 0;
    g_autoPasses = 0;
    g_heldDirection = -1;
    const Clock::time_point start = Clock::now();
    g_runner->Start();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

CGame& Bench_Game() { return g_runner->Game(); }

void Bench_FinishGame() { g_runner->Finish(); }

// Needs a started game. The hook holds a reference to the local run, so it is usable only while
// Loop is running. The first pass's time begins here, and so includes entering the loop.
void Bench_Run(BenchVisitor visit, void* context, bool convert) {
    RunContext run{visit, context, Bench_Game().GetState(), Clock::now(), convert};
    g_runner->SetRecording(false);
    g_runner->Loop(0, [&run](int, const PassProbe& probe) { OnPass(run, probe); });
}

// Taps beyond kMaxTaps in one pass are dropped without a word, since a key that is not recorded
// would never be released.
void Bench_Tap(const char* keyName) {
    if (g_tapCount == kMaxTaps) return;
    const int code = ScanCode(keyName);
    Headless_SetKey(code, true);
    g_taps[g_tapCount++] = code;
}

void Bench_Hold(const char* keyName, bool down) { Headless_SetKey(ScanCode(keyName), down); }

// Call it once per pass, because its count sets both the tap rhythm and the turns. It decides on
// the state after the pass, the one the next pass starts in. A tap on count 2 is released a pass
// later, count 3 sets none, and count 4 taps again.
void Bench_AutoPlay(const BenchPass& pass) {
    ++g_autoPasses;
    const int32_t state = pass.after;
    // A tap needs a pass with the key up before it counts again.
    const bool tapPass = g_autoPasses % 2 == 0;
    if (state <= STATE_TITLE_HISCORES || state == STATE_GAME_OVER || state == STATE_NAME_ENTRY) {
        if (tapPass) Bench_Tap("RETURN");
    } else if (state == STATE_PAUSE_ENTER || state == STATE_PAUSED) {
        if (tapPass) Bench_Tap("N");
    } else {
        Steer();
    }
}

// Gives 0 when there is no presented frame or no palette yet. The table is rebuilt only when the
// 768 palette bytes differ from the saved copy.
uint32_t Bench_ConvertFrame() {
    const uint8_t* pixels = Headless_GetPresentedPixels();
    const uint8_t* rgb = Headless_GetPalette();
    if (!pixels || !rgb) return 0;
    if (!g_lutValid || std::memcmp(g_lutPalette, rgb, sizeof g_lutPalette) != 0) {
        std::memcpy(g_lutPalette, rgb, sizeof g_lutPalette);
        Pal32_BuildTable(rgb, g_lut);
        g_lutValid = true;
    }
    // The SDL present's conversion, into a texture-sized frame.
    Pal32_Convert(pixels, VIDEO_WIDTH, g_lut, g_rgbFrame, VIDEO_WIDTH * 4, VIDEO_WIDTH, VIDEO_HEIGHT);
    // Three sampled pixels, not a sum over the frame: equal results do not mean equal frames.
    return g_rgbFrame[0] ^ g_rgbFrame[VIDEO_WIDTH * VIDEO_HEIGHT / 2 + 321] ^ g_rgbFrame[VIDEO_WIDTH * VIDEO_HEIGHT - 1];
}

namespace {
// A maze of its own beside the game's, loaded the way CGame::Init loads it.
struct MazeScene {
    CFrameTimer timer;
    CDisplay display;
    CLevel level;
    // The level is given pointers to the timer and display beside it, so a MazeScene must stay
    // where it was built.
    MazeScene() {
        display.Init();
        display.LoadPalette("data\\palette.pal");
        level.Load(&timer, &display, GameLevelFiles());
    }
};

// The first call replaces the current game through Bench_StartGame; later calls return the same
// scene, which is never deleted.
MazeScene& Maze() {
    static MazeScene* scene = nullptr;
    if (!scene) {
        Bench_StartGame();  // the headless platform with its window
        scene = new MazeScene;
    }
    return *scene;
}
}  // namespace

// Pills are restored first, so the result does not depend on an earlier call having eaten them.
// draws must be above zero, as it divides the total.
double Bench_MazeDrawSeconds(bool pills, int draws) {
    MazeScene& m = Maze();
    m.level.ResetPills();
    if (!pills) {
        const RECT everywhere = {0, 0, VIDEO_WIDTH, VIDEO_HEIGHT};
        // Repeated until Eat reports nothing more, so it does not matter how much one call takes.
        while (m.level.Eat(everywhere) != 0) {
        }
    }
    m.level.Draw();  // warm
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < draws; ++i) m.level.Draw();
    return std::chrono::duration<double>(Clock::now() - start).count() / draws;
}

int64_t Bench_ReadPassClock() { return Clock::now().time_since_epoch().count(); }

double Bench_PresentSeconds(int presents) {
    MazeScene& m = Maze();
    m.display.Flip();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < presents; ++i) m.display.Flip();
    return std::chrono::duration<double>(Clock::now() - start).count() / presents;
}

// Turns come at passes 10, 40, 70 and so on: pass 40 writes "up LEFT" and then "down RIGHT". The
// old key goes up first so that two directions are not held together.
bool Bench_WriteThroughputScript(const char* path, int passes) {
    FILE* f = std::fopen(path, "w");
    if (!f) return false;
    std::fprintf(f, "# vornix-headless throughput: Return every 50 passes (starts games, skips\n"
                    "# game over and name entry), a new direction every %d passes.\n",
                 kTurnPasses);
    int held = -1;
    for (int pass = 1; pass <= passes; ++pass) {
        if (pass % 50 == 2) std::fprintf(f, "%d down RETURN\n", pass);
        if (pass % 50 == 3) std::fprintf(f, "%d up RETURN\n", pass);
        if (pass % kTurnPasses == 10) {
            const int next = DirectionAt(pass / kTurnPasses);
            if (held >= 0) std::fprintf(f, "%d up %s\n", pass, kDirections[held]);
            std::fprintf(f, "%d down %s\n", pass, kDirections[next]);
            held = next;
        }
    }
    // Buffered text may reach the disk only here, so a full disk can show up first as a failed
    // close.
    return std::fclose(f) == 0;
}

bool Bench_RunHeadless(int passes, double* seconds, std::string* error) {
    const std::string script = g_scratch + "/throughput.txt";
    const std::string trace = g_scratch + "/throughput.jsonl";
    if (!Bench_WriteThroughputScript(script.c_str(), passes)) {
        *error = "cannot write " + script;
        return false;
    }
    const std::string command = "cd '" + g_scratch + "' && '" VX_BINARY_DIR "/vornix-headless' --script '" + script +
                                "' --trace '" + trace + "' --passes " + std::to_string(passes) + " >/dev/null";
    // The child's CPU time, not the wall clock: a loaded machine does not
    // make the game look slower than it is.
    const double start = ChildrenCpuSeconds();
    // system waits for the shell, which is what brings the child's time into ChildrenCpuSeconds.
    const int status = std::system(command.c_str());
    *seconds = ChildrenCpuSeconds() - start;
    // This is the raw wait status, not the exit code: on Linux, exit code 1 shows as 256.
    if (status != 0) {
        *error = "vornix-headless failed (status " + std::to_string(status) + "): " + command;
        return false;
    }
    // Every pass writes one trace line: proof that the passes really ran.
    FILE* f = std::fopen(trace.c_str(), "rb");
    // A trace that cannot be opened leaves 0 lines and is reported below as 0 passes run.
    long lines = 0;
    if (f) {
        char block[65536];
        size_t n;
        while ((n = std::fread(block, 1, sizeof block, f)) > 0)
            for (size_t i = 0; i < n; ++i) lines += block[i] == '\n';
        std::fclose(f);
    }
    if (lines != passes) {
        *error = "vornix-headless ran " + std::to_string(lines) + " passes of " + std::to_string(passes);
        return false;
    }
    return true;
}
