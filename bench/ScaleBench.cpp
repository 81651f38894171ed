// The desktop's smooth full-screen plan at 1024 x 768 (the 640 x 480 frame
// blown up twice and scaled down linearly), done by the game's own scaler
// the way a present does it: the changed rows turned through the palette
// into the 32-bit frame, then the output rows they reach scaled. Argument:
// the changed source rows (480: a whole frame; play moves the actors over
// most of the maze).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/Palette32.h"
#include "platform/PicturePlan.h"
#include "support/AllocCounter.h"

namespace {

void BM_SmoothScale(benchmark::State& state) {
    constexpr int kW = 640, kH = 480, kOutW = 1024, kOutH = 768;
    const int rows = static_cast<int>(state.range(0));
    std::vector<uint8_t> frame(static_cast<size_t>(kW) * kH);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7 + i / kW);
    uint8_t rgb[256 * 3];
    for (int i = 0; i < 256 * 3; ++i) rgb[i] = static_cast<uint8_t>(i * 5);
    uint32_t lut[256];
    Pal32_BuildTable(rgb, lut);
    std::vector<uint32_t> frame32(static_cast<size_t>(kW) * kH), out(static_cast<size_t>(kOutW) * kOutH);
    CPictureScaler scaler;
    scaler.Plan(kW, kH, 2, kOutW, kOutH);
    const int first = (kH - rows) / 2, last = first + rows - 1;

    AllocCounter_SetCounting(true);
    const long before = AllocCounter_Count();
    for (auto _ : state) {
        Pal32_Convert(frame.data() + static_cast<size_t>(first) * kW, kW, lut,
                      frame32.data() + static_cast<size_t>(first) * kW, kW * 4, kW, rows);
        int outFirst = 0, outLast = 0;
        scaler.OutputRows(first, last, &outFirst, &outLast);
        scaler.Scale(frame32.data(), kW, outFirst, outLast, out.data() + static_cast<size_t>(outFirst) * kOutW, kOutW);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllocCounter_Count() - before) / static_cast<double>(state.iterations());
    AllocCounter_SetCounting(false);
}
BENCHMARK(BM_SmoothScale)->Arg(480)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
