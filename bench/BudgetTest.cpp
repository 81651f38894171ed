// vx_budget: the performance budgets, checked on this machine in this run.
// Each figure is a median of repeated runs on one core, printed beside its
// budget; the exit status is 1 when any budget is missed.
//
//   play frame   the whole pass of play (input, player and ghost update,
//                compose, flip, frame count, the SDL palette conversion)
//                under 5 % of the 15 ms frame
//   start-up     CGame::Init with every file loaded, under 100 ms
//   headless     vornix-headless on a fixed script, at least 5,000 passes/s
//
// Goals are printed the same way but fail nothing: the pills' cost in a play
// frame, the driver's passes a second with its trace on, and (where Xvfb and
// the SDL build are there) the SDL game's main-thread CPU on the title and
// in play.
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BenchGame.h"
#include "game/Game.h"

namespace {
constexpr double kFrameSeconds = 0.015;
constexpr double kFrameShare = 0.05;
constexpr double kStartupSeconds = 0.100;
constexpr double kMinPassesPerSecond = 5000.0;
// Goals.
constexpr double kPillsGoalSeconds = 15e-6;
constexpr double kPassesGoal = 20000.0;
constexpr double kTitleCoreGoal = 0.05;
constexpr double kPlayFrameCpuGoal = 2.66e-3;  // half the GL path's 5.32 ms before the framebuffer path
constexpr int kMazeDraws = 2000;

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

void Goal(const char* name, const char* figure, const char* goal, double ratio, bool met) {
    std::printf("%-22s %-26s %-30s %7.3f  %s\n", name, figure, goal, ratio, met ? "goal met" : "goal not met");
}

// The SDL game ------------------------------------------------------------

double ThreadCpuSeconds(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return -1;
    char text[1024];
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    // Fields after the command name, which ends at the last ')'.
    const char* p = std::strrchr(text, ')');
    if (!p) return -1;
    unsigned long utime = 0, stime = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return -1;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::fflush(stdout);  // the child must not write this process's buffered lines again
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Off this process's core: the game and the X server run as they would.
    cpu_set_t all;
    CPU_ZERO(&all);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) CPU_SET(cpu, &all);
    sched_setaffinity(0, sizeof all, &all);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    execvp(argv[0], argv.data());
    _exit(127);
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

bool OnPath(const char* tool) {
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A private Xvfb on a display it picks itself (-displayfd): a fixed number
// could be another test's server. The number comes once the server is
// ready. Its pid, with *display set; -1 when it did not start in 10 s.
pid_t StartXvfb(std::string* display) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t x = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                           "-nolisten", "tcp"},
                          {});
    close(fds[1]);
    std::string number;
    pollfd wait = {fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (number.find('\n') == std::string::npos) {
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 deadline - std::chrono::steady_clock::now())
                                 .count());
        char c[16];
        const ssize_t n = left > 0 && poll(&wait, 1, left) > 0 ? read(fds[0], c, sizeof c) : 0;
        if (n <= 0) break;
        number.append(c, size_t(n));
    }
    close(fds[0]);
    if (number.empty() || number.find('\n') == std::string::npos || number[0] < '0' || number[0] > '9') {
        Stop(x);
        return -1;
    }
    *display = ":" + number.substr(0, number.find('\n'));
    return x;
}

// The main thread's share of a core over `seconds`.
double CoreShare(pid_t pid, double seconds) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu0 = ThreadCpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu1 = ThreadCpuSeconds(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return cpu0 < 0 || cpu1 < 0 ? -1 : (cpu1 - cpu0) / wall;
}

// The SDL game under a private Xvfb (1024 x 768), on the title and then in
// a game started with Return; its main thread's share of a core in each.
// False (with the reason) where that cannot be had.
bool MeasureSdl(double* title, double* play, std::string* why) {
    const std::string game = VX_BINARY_DIR "/vornix";
    if (access(game.c_str(), X_OK) != 0) return *why = "no SDL build", false;
    if (!OnPath("Xvfb") || !OnPath("xdotool")) return *why = "no Xvfb or xdotool", false;
    std::string display;
    const pid_t x = StartXvfb(&display);
    if (x <= 0) return *why = "Xvfb did not start", false;
    const std::string displayEnv = "DISPLAY=" + display;
    // A scratch home: the game's settings file and pictures are never the player's.
    char home[] = "/tmp/vornix-budget-XXXXXX";
    if (!mkdtemp(home)) return *why = "no scratch home", false;
    const pid_t g = Spawn({game}, {displayEnv, "SDL_AUDIODRIVER=dummy", std::string("HOME=") + home,
                                   std::string("XDG_CONFIG_HOME=") + home + "/config",
                                   std::string("XDG_PICTURES_DIR=") + home + "/pictures"});
    std::this_thread::sleep_for(std::chrono::seconds(3));
    *title = CoreShare(g, 4.0);
    const std::string key = displayEnv + " xdotool key --delay 100 Return >/dev/null 2>&1";
    const bool pressed = std::system(key.c_str()) == 0;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    *play = pressed ? CoreShare(g, 4.0) : -1;
    int status = 0;
    const bool running = waitpid(g, &status, WNOHANG) == 0;
    Stop(g);
    Stop(x);
    // The scratch home goes; one left behind in the temporary directory harms nothing.
    if (std::system((std::string("rm -rf '") + home + "'").c_str()) != 0) {}
    if (!running || *title < 0 || *play < 0) return *why = "the SDL game did not run under Xvfb", false;
    return true;
}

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

    double withPills[kRepeats], withoutPills[kRepeats];
    for (int i = 0; i < kRepeats; ++i) {
        withPills[i] = Bench_MazeDrawSeconds(true, kMazeDraws);
        withoutPills[i] = Bench_MazeDrawSeconds(false, kMazeDraws);
    }
    const double pills = Median(withPills, kRepeats) - Median(withoutPills, kRepeats);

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

    std::snprintf(figure, sizeof figure, "%.1f us (%.0f %% of the frame)", pills * 1e6, pills / play * 100);
    std::snprintf(budget, sizeof budget, "<= %.0f us", kPillsGoalSeconds * 1e6);
    Goal("pills in a play frame", figure, budget, pills / kPillsGoalSeconds, pills <= kPillsGoalSeconds);
    std::snprintf(figure, sizeof figure, "%.0f passes/s", passesPerSecond);
    std::snprintf(budget, sizeof budget, ">= %.0f passes/s, trace on", kPassesGoal);
    Goal("headless passes/s", figure, budget, kPassesGoal / passesPerSecond, passesPerSecond >= kPassesGoal);
    double titleShare = 0, playShare = 0;
    std::string why;
    if (MeasureSdl(&titleShare, &playShare, &why)) {
        std::snprintf(figure, sizeof figure, "%.1f %% of a core", titleShare * 100);
        std::snprintf(budget, sizeof budget, "<= %.0f %%", kTitleCoreGoal * 100);
        Goal("SDL title main thread", figure, budget, titleShare / kTitleCoreGoal, titleShare <= kTitleCoreGoal);
        const double perFrame = playShare * kFrameSeconds;
        std::snprintf(figure, sizeof figure, "%.2f ms a frame (%.0f %%)", perFrame * 1e3, playShare * 100);
        std::snprintf(budget, sizeof budget, "<= %.2f ms", kPlayFrameCpuGoal * 1e3);
        Goal("SDL play main thread", figure, budget, perFrame / kPlayFrameCpuGoal, perFrame <= kPlayFrameCpuGoal);
    } else {
        std::printf("%-22s not measured: %s\n", "SDL main thread", why.c_str());
    }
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
