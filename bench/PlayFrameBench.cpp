// Whole frames of the real game (data/ from the build's run directory, in a
// scratch copy): a play pass, a title pass, start-up, the SDL palette
// conversion alone, and vornix-headless as a process.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "BenchGame.h"
#include "game/Game.h"
#include "platform/Video.h"

namespace {

bool HaveScratch(benchmark::State& state) {
    static std::string error;
    static const bool ready = Bench_UseScratchRunDir(&error);
    if (!ready) state.SkipWithError(error.c_str());
    return ready;
}

// One benchmark iteration per play pass (or per title pass); the time of
// each is the whole pass as the rig timed it.
struct PassBench {
    benchmark::State* state;
    bool play;
    bool started;
};

bool IsTitle(int32_t s) { return s >= STATE_TITLE_CREDITS && s <= STATE_TITLE_HISCORES; }

bool OnPass(const BenchPass& pass, void* raw) {
    PassBench& b = *static_cast<PassBench*>(raw);
    if (b.play) Bench_AutoPlay(pass);
    const bool counts = b.play ? pass.before == STATE_PLAYING : IsTitle(pass.before) && IsTitle(pass.after);
    if (!counts) return true;
    if (!b.started) {
        // The first such pass only starts the measurement.
        b.started = true;
        return b.state->KeepRunning();
    }
    b.state->SetIterationTime(pass.seconds);
    return b.state->KeepRunning();
}

void RunPasses(benchmark::State& state, bool play, bool convert = true) {
    if (!HaveScratch(state)) return;
    Bench_StartGame();
    PassBench b{&state, play, false};
    Bench_Run(OnPass, &b, convert);
    Bench_FinishGame();
}

void BM_PlayPass(benchmark::State& state) { RunPasses(state, true); }
BENCHMARK(BM_PlayPass)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TitlePass(benchmark::State& state) { RunPasses(state, false); }
BENCHMARK(BM_TitlePass)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The floor a headless pass is held against: one copy of a whole frame,
// 640 x 480 bytes, between two buffers of its own.
void BM_FrameMemcpy(benchmark::State& state) {
    static uint8_t from[VIDEO_WIDTH * VIDEO_HEIGHT], to[VIDEO_WIDTH * VIDEO_HEIGHT];
    std::memset(from, 7, sizeof from);
    uint8_t* src = from;
    uint8_t* dst = to;
    for (auto _ : state) {
        benchmark::DoNotOptimize(src);
        benchmark::DoNotOptimize(dst);
        std::memcpy(dst, src, sizeof to);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * int64_t(sizeof to));
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

// A play pass of the headless machine, as vornix-headless runs it without
// its trace (no SDL conversion): input, update, compose, present.
void BM_HeadlessPlayPass(benchmark::State& state) { RunPasses(state, true, false); }
BENCHMARK(BM_HeadlessPlayPass)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_HeadlessTitlePass(benchmark::State& state) { RunPasses(state, false, false); }
BENCHMARK(BM_HeadlessTitlePass)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What the passes' clock itself costs (a read of this thread's CPU time is a
// system call): part of every timed pass above.
void BM_PassClockRead(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Bench_ReadPassClock());
}
BENCHMARK(BM_PassClockRead)->Unit(benchmark::kMicrosecond);

void BM_GameInit(benchmark::State& state) {
    if (!HaveScratch(state)) return;
    for (auto _ : state) state.SetIterationTime(Bench_StartGame());
    Bench_FinishGame();
}
BENCHMARK(BM_GameInit)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PaletteConversion(benchmark::State& state) {
    if (!HaveScratch(state)) return;
    Bench_StartGame();  // presents one black frame
    for (auto _ : state) benchmark::DoNotOptimize(Bench_ConvertFrame());
    Bench_FinishGame();
}
BENCHMARK(BM_PaletteConversion)->Unit(benchmark::kMicrosecond);

// The maze alone: arg 1 with every pill, arg 0 with none (the difference is
// the pills' cost); and the headless present.
void BM_MazeDraw(benchmark::State& state) {
    if (!HaveScratch(state)) return;
    for (auto _ : state) state.SetIterationTime(Bench_MazeDrawSeconds(state.range(0) != 0, 10));
}
BENCHMARK(BM_MazeDraw)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_HeadlessPresent(benchmark::State& state) {
    if (!HaveScratch(state)) return;
    for (auto _ : state) state.SetIterationTime(Bench_PresentSeconds(10));
}
BENCHMARK(BM_HeadlessPresent)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_HeadlessProcess(benchmark::State& state) {
    if (!HaveScratch(state)) return;
    const int passes = static_cast<int>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        double seconds = 0;
        std::string error;
        if (!Bench_RunHeadless(passes, &seconds, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["passes_per_second"] = passes * static_cast<double>(state.iterations()) / total;
}
BENCHMARK(BM_HeadlessProcess)->Arg(5000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
