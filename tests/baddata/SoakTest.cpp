// A long run of the whole game on seeded random input: keys and mouse, biased
// so that games are started, steered, paused, resumed and abandoned, and
// names typed. It must not crash, hang or report a sanitizer finding; its
// resident memory at the end must match the size after start-up (the loop
// allocates nothing); and the high-score file must still be a valid table.
//
// The trace is read through a pipe as the game writes it, so the memory can
// be sampled while the game runs and a hang is seen as silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "baddata/Checks.h"
#include "game/GameState.h"
#include "support/DriverRun.h"
#include "support/Sanitized.h"

namespace {

using support::kSanitized;

// 100,000 passes in the normal build; the sanitizer build runs five to ten
// times slower and takes a shorter run. VX_SOAK_PASSES overrides both.
int SoakPasses() {
    if (const char* env = std::getenv("VX_SOAK_PASSES")) return std::max(2000, std::atoi(env));
    return kSanitized ? 20000 : 100000;
}

// The script ------------------------------------------------------------------

struct Event {
    int pass;
    int order;
    std::string what;
};

class ScriptWriter {
public:
    explicit ScriptWriter(uint32_t seed) : m_gen(seed) {}

    std::string Make(int passes);

private:
    bool Chance(int oneIn) { return m_gen() % static_cast<uint32_t>(oneIn) == 0; }
    int Range(int lo, int hi) { return lo + static_cast<int>(m_gen() % static_cast<uint32_t>(hi - lo + 1)); }
    void Add(int pass, const std::string& what) { m_events.push_back({pass, m_order++, what}); }
    bool Busy(const std::string& key, int pass) const {
        for (const auto& held : m_held)
            if (held.first == key && held.second >= pass) return true;
        return false;
    }
    // Down now, up `hold` passes later, unless the key is held already.
    void Tap(int pass, const std::string& key, int hold = 1) {
        if (Busy(key, pass)) return;
        Add(pass, "down " + key);
        Add(pass + hold, "up " + key);
        m_held.emplace_back(key, pass + hold);
    }

    std::mt19937 m_gen;
    std::vector<Event> m_events;
    std::vector<std::pair<std::string, int>> m_held;
    int m_order = 0;
};

std::string ScriptWriter::Make(int passes) {
    static const char* const steer[] = {"LEFT", "RIGHT", "UP", "DOWN", "A", "D", "W", "S", "J", "L", "I", "K"};
    // Name entry takes digits, letters, space, Backspace; Return confirms.
    static const char* const typing[] = {"A", "B", "E", "K", "M", "O", "R", "T", "Z", "0", "7", "9", "SPACE", "BACK"};
    // Screen areas where a click would end the run: the title's Exit button
    // (330, 400, 100 x 30), with a margin for the pointer's own clamping.
    auto clickSafe = [](int x, int y) { return !(x >= 290 && x <= 470 && y >= 360); };

    std::string steering;
    int mouseX = 320, mouseY = 240;
    int resumeAt = -1;
    const int last = passes - 2;
    for (int p = 2; p < last; ++p) {
        m_held.erase(std::remove_if(m_held.begin(), m_held.end(), [p](const auto& h) { return h.second < p; }),
                     m_held.end());
        if (Chance(30)) {
            // Steering keys are held, as a player holds them.
            if (!steering.empty()) Add(p, "up " + steering);
            steering = steer[Range(0, 11)];
            Add(p, "down " + steering);
            m_held.emplace_back(steering, passes);
        }
        if (Chance(500)) Tap(p, "RETURN");  // starts a game, skips game over, ends name entry
        if (resumeAt < 0 && Chance(1200)) {
            Tap(p, "P");
            resumeAt = p + Range(10, 400);
        }
        if (p == resumeAt) {
            // Mostly resume; now and then abandon the game.
            Tap(p, Chance(8) ? "Y" : (Chance(2) ? "N" : "SPACE"));
            resumeAt = -1;
        }
        if (Chance(90)) Tap(p, typing[Range(0, 13)]);
        if (Chance(6)) {
            const int dx = Range(-40, 40), dy = Range(-40, 40);
            mouseX = std::min(640, std::max(0, mouseX + dx));
            mouseY = std::min(480, std::max(0, mouseY + dy));
            Add(p, "move " + std::to_string(dx) + " " + std::to_string(dy));
        }
        if (Chance(200) && clickSafe(mouseX, mouseY) && !Busy("mouse", p)) {
            Add(p, "press 0");
            Add(p + 2, "release 0");
            m_held.emplace_back("mouse", p + 2);
        }
        if (Chance(20000)) {
            // The frame counter on or off: left Ctrl + F.
            Tap(p, "LCONTROL", 3);
            Tap(p + 1, "F");
        }
    }
    if (!steering.empty()) Add(last, "up " + steering);
    std::stable_sort(m_events.begin(), m_events.end(),
                     [](const Event& a, const Event& b) { return std::tie(a.pass, a.order) < std::tie(b.pass, b.order); });
    std::string script = "# soak: seeded random keys and mouse\n";
    for (const Event& e : m_events) script += std::to_string(e.pass) + " " + e.what + "\n";
    return script;
}

// The run --------------------------------------------------------------------

long ResidentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
    return -1;
}

int Field(const char* line, const char* key) {
    const char* at = std::strstr(line, key);
    return at ? std::atoi(at + std::strlen(key)) : -1;
}

struct SoakResult {
    int exitCode = -1;
    bool hung = false;
    int lastPass = 0;
    long rssStart = -1, rssEnd = -1;
    int states[100] = {};  // passes spent in each state
    int gamesStarted = 0, pauses = 0, nameEntries = 0;
};

// Runs the driver in `dir` and follows its trace. The memory is sampled once
// start-up is long over (at `startSample`) and near the end (`endSample`).
SoakResult RunSoak(const std::string& dir, int passes, int startSample, int endSample) {
    SoakResult r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    const std::string exe = std::string(VX_BINARY_DIR) + "/vornix-headless";
    const std::string passArg = std::to_string(passes);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(120);
        dup2(fds[1], 1);
        const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
        close(fds[0]);
        close(fds[1]);
        execl(exe.c_str(), exe.c_str(), "--script", "script.txt", "--trace", "/dev/stdout", "--passes",
              passArg.c_str(), static_cast<char*>(nullptr));
        _exit(121);
    }
    close(fds[1]);
    std::string pending;
    char buf[1 << 16];
    int prevState = -1;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        // A minute without a single pass is a hang, even for the sanitizer build.
        if (poll(&p, 1, 60000) <= 0) {
            r.hung = true;
            kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        pending.append(buf, static_cast<size_t>(n));
        size_t start = 0;
        for (size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
            pending[nl] = '\0';
            const char* line = pending.c_str() + start;
            r.lastPass = Field(line, "\"pass\":");
            const int state = Field(line, "\"state\":");
            if (state >= 0 && state < 100) ++r.states[state];
            if (state == STATE_NEW_GAME && prevState != STATE_NEW_GAME) ++r.gamesStarted;
            if (state == STATE_PAUSE_ENTER && prevState != STATE_PAUSE_ENTER) ++r.pauses;
            if (state == STATE_NAME_ENTRY && prevState != STATE_NAME_ENTRY) ++r.nameEntries;
            prevState = state;
            if (r.lastPass == startSample) r.rssStart = ResidentKb(pid);
            if (r.lastPass == endSample) r.rssEnd = ResidentKb(pid);
        }
        pending.erase(0, start);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return r;
}

TEST(Soak, RandomPlayStaysSoundAndFlat) {
    if (!Scenario::HaveData()) GTEST_SKIP() << "generated data/ missing: build the data target first";
    const int passes = SoakPasses();
    Scenario s;
    // Low scores, so that nearly every game reaches name entry until the
    // soak's own scores fill the table.
    const std::string table = "ANNA\t50\nBEN\t40\nCARL\t30\nDORA\t20\nEMIL\t10\n";
    s.WriteData("hiscores.dat", table);
    {
        std::ofstream script(s.Dir() + "/script.txt");
        script << ScriptWriter(20260101u).Make(passes);
    }
    const int startSample = std::min(5000, passes / 10);
    // Far enough from the end that the driver is still running when that
    // pass's line is read: the 1000 lines after it (over 200 kB) outrun the
    // pipe (64 kB) and this reader's buffer, so the driver waits on the pipe.
    // Sampled at the last 50 passes, a busy machine let it end first.
    const int endSample = passes - 1000;
    const SoakResult r = RunSoak(s.Dir(), passes, startSample, endSample);
    std::ifstream errIn(s.Dir() + "/stderr.txt");
    const std::string err((std::istreambuf_iterator<char>(errIn)), std::istreambuf_iterator<char>());

    ASSERT_FALSE(r.hung) << "no pass for a minute after pass " << r.lastPass;
    EXPECT_EQ(0, r.exitCode) << err;
    EXPECT_FALSE(baddata::HasSanitizerReport(err)) << err;
    EXPECT_EQ(passes, r.lastPass) << "the game ended before the window closed";

    // The input reached every part of the game, more than once.
    int title = 0, play = 0, pause = 0;
    for (int st = STATE_TITLE_CREDITS; st <= STATE_TITLE_HISCORES; ++st) title += r.states[st];
    for (int st = STATE_NEW_GAME; st <= STATE_RESUME; ++st) play += r.states[st];
    for (int st = STATE_PAUSE_ENTER; st <= STATE_PAUSED; ++st) pause += r.states[st];
    EXPECT_GT(title, 0);
    EXPECT_GT(play, passes / 4);
    EXPECT_GT(pause, 0);
    EXPECT_GT(r.states[STATE_GAME_OVER], 0);
    EXPECT_GE(r.gamesStarted, 3);
    EXPECT_GE(r.pauses, 3);
    EXPECT_GE(r.nameEntries, 2);

    // Memory: flat within a few per cent between the two samples.
    ASSERT_GT(r.rssStart, 0);
    ASSERT_GT(r.rssEnd, 0);
    EXPECT_LE(r.rssEnd, r.rssStart + r.rssStart / 25 + 512)
        << "resident " << r.rssStart << " kB after start-up, " << r.rssEnd << " kB at the end";

    // The table survived every game and name entry, and took new entries.
    const std::string after = s.ReadData("hiscores.dat");
    EXPECT_EQ("", baddata::TableProblem(after)) << after;
    EXPECT_NE(table, after);

    std::printf("soak: %d passes, %d games, %d pauses, %d name entries; states title %d play %d pause %d "
                "game over %d name entry %d; resident %ld kB at pass %d, %ld kB at pass %d\n",
                r.lastPass, r.gamesStarted, r.pauses, r.nameEntries, title, play, pause, r.states[STATE_GAME_OVER],
                r.states[STATE_NAME_ENTRY], r.rssStart, startSample, r.rssEnd, endSample);
}

}  // namespace
