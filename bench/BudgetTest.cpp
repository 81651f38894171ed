// vx_budget: the performance budgets, checked on this machine in this run.
// Each figure is a median of repeated runs on one core, printed beside its
// budget; the exit status is 1 when any budget is missed.
//
//   play frame   the whole pass of play (input, player and ghost update,
//                compose, flip, frame count, the SDL palette conversion)
//                under 5 % of the 15 ms frame
//   start-up     CGame::Init with every file loaded, under 100 ms
//   headless     vornix-headless on a fixed script, at least 5,000 passes/s
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "BenchGame.h"
#include "game/Game.h"

namespace {
constexpr double kFrameSeconds = 0.015;
constexpr double kFrameShare = 0.05;
constexpr double kStartupSeconds = 0.100;
constexpr double kMinPassesPerSecond = 5000.0;

constexpr int kRepeats = 7;        // runs per figure; the median is kept
constexpr int kBlockPasses = 300;  // passes averaged in one run
constexpr int kWarmPasses = 30;    // first passes of a kind, not counted
constexpr int kHeadlessPasses = 10000;
constexpr int kHeadlessRuns = 3;

double Median(double* values, int n) {
    std::sort(values, values + n);
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool IsTitle(int32_t state) { return state >= STATE_TITLE_CREDITS && state <= STATE_TITLE_HISCORES; }

// Collects the mean pass time of kRepeats blocks of passes of one kind.
struct Collector {
    bool play;  // play passes with the autoplay, or title passes with no keys
    int seen = 0;
    int inBlock = 0;
    double blockSum = 0;
    int blocks = 0;
    double blockMeans[kRepeats] = {};
};

bool Collect(const BenchPass& pass, void* raw) {
    Collector& c = *static_cast<Collector*>(raw);
    if (c.play) Bench_AutoPlay(pass);
    const bool counts = c.play ? pass.before == STATE_PLAYING : IsTitle(pass.before) && IsTitle(pass.after);
    if (!counts || ++c.seen <= kWarmPasses) return true;
    c.blockSum += pass.seconds;
    if (++c.inBlock == kBlockPasses) {
        c.blockMeans[c.blocks++] = c.blockSum / kBlockPasses;
        c.inBlock = 0;
        c.blockSum = 0;
    }
    return c.blocks < kRepeats;
}

double MedianPassSeconds(bool play, double* worst) {
    Bench_StartGame();
    Collector c;
    c.play = play;
    Bench_Run(Collect, &c);
    Bench_FinishGame();
    *worst = *std::max_element(c.blockMeans, c.blockMeans + kRepeats);
    return Median(c.blockMeans, kRepeats);
}

int g_met = 0;
int g_missed = 0;

void Report(const char* name, const char* figure, const char* budget, double ratio, bool met) {
    std::printf("%-22s %-26s %-30s %7.3f  %s\n", name, figure, budget, ratio, met ? "met" : "MISSED");
    (met ? g_met : g_missed)++;
}

// Measured on one core: the figures are single-thread costs, and a core
// change in the middle of a run would only add noise.
void PinToThisCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cpu = sched_getcpu();
    if (cpu < 0) return;
    CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) == 0) std::printf("pinned to core %d\n", cpu);
}
}  // namespace

// One whole measurement, reported; gives the budgets missed, or -1 when a
// run failed.
int MeasureAndReport() {
    std::string error;
    g_met = g_missed = 0;
    double startups[kRepeats];
    for (double& s : startups) s = Bench_StartGame();
    Bench_FinishGame();
    const double slowestStartup = *std::max_element(startups, startups + kRepeats);
    const double startup = Median(startups, kRepeats);

    double playWorst = 0, titleWorst = 0;
    const double play = MedianPassSeconds(true, &playWorst);
    const double title = MedianPassSeconds(false, &titleWorst);

    double runs[kHeadlessRuns];
    for (double& seconds : runs) {
        if (!Bench_RunHeadless(kHeadlessPasses, &seconds, &error)) {
            std::fprintf(stderr, "vx_budget: %s\n", error.c_str());
            return -1;
        }
    }
    const double headlessSeconds = Median(runs, kHeadlessRuns);
    const double passesPerSecond = kHeadlessPasses / headlessSeconds;

    char figure[64], budget[64];
    std::printf("%-22s %-26s %-30s %7s  %s\n", "what", "figure", "budget", "ratio", "verdict");
    std::snprintf(figure, sizeof figure, "%.3f ms (worst run %.3f)", play * 1e3, playWorst * 1e3);
    std::snprintf(budget, sizeof budget, "< %.0f %% of %.0f ms = %.2f ms", kFrameShare * 100, kFrameSeconds * 1e3,
                  kFrameShare * kFrameSeconds * 1e3);
    Report("play frame", figure, budget, play / kFrameSeconds / kFrameShare, play / kFrameSeconds < kFrameShare);
    std::snprintf(figure, sizeof figure, "%.3f ms (worst run %.3f)", title * 1e3, titleWorst * 1e3);
    Report("title frame", figure, budget, title / kFrameSeconds / kFrameShare, title / kFrameSeconds < kFrameShare);
    std::snprintf(figure, sizeof figure, "%.1f ms (slowest %.1f)", startup * 1e3, slowestStartup * 1e3);
    std::snprintf(budget, sizeof budget, "< %.0f ms", kStartupSeconds * 1e3);
    Report("start-up (Init)", figure, budget, startup / kStartupSeconds, startup < kStartupSeconds);
    std::snprintf(figure, sizeof figure, "%.0f passes/s", passesPerSecond);
    std::snprintf(budget, sizeof budget, ">= %.0f passes/s", kMinPassesPerSecond);
    Report("headless throughput", figure, budget, kMinPassesPerSecond / passesPerSecond,
           passesPerSecond >= kMinPassesPerSecond);
    std::printf("(ratio: figure / budget, below 1 is within it; for throughput budget / figure)\n\n");
    std::printf("budgets: %d met, %d missed\n", g_met, g_missed);
    return g_missed;
}

int main() {
    std::string error;
    if (!Bench_UseScratchRunDir(&error)) {
        std::fprintf(stderr, "vx_budget: %s\n", error.c_str());
        return 1;
    }
    PinToThisCore();
    std::printf("scratch run directory %s; each figure is the median of %d runs\n\n", Bench_ScratchDir().c_str(),
                kRepeats);

    // A miss must repeat to count: one measurement can land on a moment
    // when the machine is busy with something else.
    int missed = MeasureAndReport();
    if (missed > 0) {
        std::printf("measuring again: a miss must repeat to count\n\n");
        missed = MeasureAndReport();
    }
    return missed == 0 ? 0 : 1;
}
