// Window, process, clock and pacing of the web backend.
//
// The game's loop blocks; a page must hand the browser its thread back every
// frame. The build uses ASYNCIFY, and the one place the loop gives way is
// Sys_PassEnd: the game code stays as it is. The clock is the headless
// machine's virtual clock (each read 1 ms, Sys_Sleep its argument), so the
// frame clock's own wait ends at once; in a normal game Sys_PassEnd then
// holds the passes to the real time, one frame period each, sleeping to the
// next animation frame while the game is ahead. So the game runs at the pace
// its 15 ms frame clock asks for on any display: several passes in one
// animation frame when it is behind, none when it is ahead.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Platform.h"
#include "platform/RandomSeed.h"
#include "platform/WindowLatch.h"
#include "platform/web/Web.h"
#include "platform/web/WebInternal.h"

namespace {
// At most this many passes run in one animation frame; behind that the
// game slows down rather than stalling the page.
constexpr int kMaxPassesPerFrame = 4;
// A page that was hidden or a machine too slow falls behind; past this much
// the backlog is dropped instead of being played fast.
constexpr double kMaxLagMs = 250.0;
// A scripted run gives the browser a turn this often (real time).
constexpr double kScriptSliceMs = 30.0;
// The game's frame period. A pass reads the virtual clock a few times and
// each read costs a millisecond, so its virtual time is a little longer than
// the frame: a normal game is paced by its passes, not by that time.
constexpr double kPassMs = 15.0;

const char* const kScoresPath = "data/hiscores.dat";

struct System {
    uint32_t ticks = 0;
    uint64_t virtualMs = 0;  // every millisecond the clock advanced
    PWindowLatch window;
    FatalHook fatalHook = nullptr;
    PSeedChoice seed;  // a recorded game's, when given
    bool scripted = false;
    // Pacing of a normal game.
    bool anchored = false;
    double anchorMs = 0;  // real time at which pass 0 was due
    uint64_t livePasses = 0;
    int passesInFrame = 0;
    double sliceStart = 0;
    // Scripted passes.
    int32_t pass = 0;
    bool passOpen = false;
    uint64_t mixedMs = 0;
    WebPassHooks hooks;
    // The high-score file as last stored.
    bool scoresKnown = false;
    struct stat scores = {};
};
// Constant-initialised (no member with a constructor of its own): the frame
// clock reads the tick count before main(), and a dynamic initialisation
// running after that would set the clock back.
System g_sys;
std::vector<char> g_script;
char g_windowObject;
WebScreenProbe g_screenProbe = nullptr;

void Advance(uint64_t ms) {
    g_sys.ticks += static_cast<uint32_t>(ms);
    g_sys.virtualMs += ms;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Stores the high-score file when the game has written a new one (it writes
// a whole new file and renames it over the old one).
void WatchScores() {
    struct stat st;
    if (stat(kScoresPath, &st) != 0) return;
    if (g_sys.scoresKnown && SameFile(st, g_sys.scores)) return;
    const bool first = !g_sys.scoresKnown;
    g_sys.scores = st;
    g_sys.scoresKnown = true;
    if (!first) vxScoresStore(kScoresPath);
}

void PaceNormalPass() {
    WatchScores();
    // A closed page ends the game at once, the orderly way.
    if (g_sys.window.quit) return;
    const double now = vxNow();
    const double passesMs = static_cast<double>(++g_sys.livePasses) * kPassMs;
    if (!g_sys.anchored) {
        g_sys.anchorMs = now - passesMs;
        g_sys.anchored = true;
    }
    double due = g_sys.anchorMs + passesMs;
    if (now - due > kMaxLagMs) {
        g_sys.anchorMs = now - passesMs;
        due = now;
    }
    if (due <= now && ++g_sys.passesInFrame < kMaxPassesPerFrame) return;
    Web_UploadFrame();
    g_sys.passesInFrame = 0;
    vxWaitFrame(due);
}

void PaceScriptedPass() {
    const double now = vxNow();
    if (now - g_sys.sliceStart < kScriptSliceMs) return;
    Web_UploadFrame();
    vxYield();
    g_sys.sliceStart = vxNow();
}
}  // namespace

// Process ------------------------------------------------------------------

bool Sys_Startup() {
    const int size = vxScriptSize();
    g_sys.scripted = size >= 0;
    if (g_sys.scripted) {
        g_script.resize(static_cast<size_t>(size) + 1, '\0');
        vxScriptCopy(g_script.data());
        g_sys.sliceStart = vxNow();
        g_sys.mixedMs = g_sys.virtualMs;
    } else {
        // Real time into the clock's start, so the random seed differs from
        // one visit to the next as on a desktop.
        g_sys.ticks += static_cast<uint32_t>(vxNow());
        vxScoresLoad(kScoresPath);
    }
    vxPageStart(g_sys.scripted ? 1 : 0);
    return true;
}

void Sys_Shutdown() {
    if (!g_sys.scripted) WatchScores();
}

void Sys_Exit(int code) {
    if (!g_sys.scripted) WatchScores();
    vxEnded(code, code != 0);
    std::fflush(nullptr);
    std::exit(code);
}

// Window ---------------------------------------------------------------------

bool Sys_CreateMainWindow(const char* /*caption*/) {
    g_sys.window.created = true;
    return true;
}

// The page keeps its own title.
void Sys_SetWindowCaption(const char* /*caption*/) {}
void Sys_ShowMainWindow() {}
WindowHandle Sys_GetMainWindow() { return g_sys.window.created ? &g_windowObject : nullptr; }

bool Sys_PeekAndDispatch() { return Latch_Dispatch(g_sys.window); }

bool Sys_QuitRequested() { return g_sys.window.quit; }

void Sys_MessageBox(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    vxShowMessage(caption ? caption : "", text ? text : "");
}

// Clock ----------------------------------------------------------------------

uint32_t Sys_GetTickCount() {
    Advance(1);
    return g_sys.ticks;
}

void Sys_Sleep(uint32_t ms) { Advance(ms); }

uint32_t Sys_GetRandomSeed() { return Seed_Take(g_sys.seed, Sys_GetTickCount()); }

void Web_SetRandomSeed(uint32_t seed) { Seed_Give(g_sys.seed, seed); }

void Sys_SetFatalHook(FatalHook hook) { g_sys.fatalHook = hook; }
FatalHook Sys_GetFatalHook() { return g_sys.fatalHook; }

// Passes ---------------------------------------------------------------------

bool Web_Scripted() { return g_sys.scripted; }

void Web_OpenPass() {
    if (!g_sys.scripted || g_sys.passOpen) return;
    g_sys.passOpen = true;
    ++g_sys.pass;
    if (g_sys.hooks.open) g_sys.hooks.open(g_sys.pass, g_sys.hooks.context);
}

void Sys_PassEnd() {
    if (!g_sys.scripted) {
        PaceNormalPass();
        return;
    }
    Web_OpenPass();
    // Sounds run on the virtual clock, as on the headless machine.
    Web_AdvanceAudio(g_sys.virtualMs - g_sys.mixedMs);
    g_sys.mixedMs = g_sys.virtualMs;
    g_sys.passOpen = false;
    if (g_sys.hooks.end) g_sys.hooks.end(g_sys.pass, g_sys.hooks.context);
    PaceScriptedPass();
}

// Controls of the entry --------------------------------------------------------

const char* Web_ScriptText(size_t* size) {
    if (!g_sys.scripted) return nullptr;
    if (size) *size = g_script.size() - 1;
    return g_script.data();
}

void Web_SetPassHooks(const WebPassHooks& hooks) { g_sys.hooks = hooks; }

void Web_RequestClose() { Latch_RequestClose(g_sys.window); }

void Web_ScriptError(const char* message) { vxShowMessage("Vornix script", message ? message : ""); }
void Web_PublishShot(const char* name, const uint8_t* png, size_t size) { vxPublishShot(name, png, size); }

void Web_Download(const char* name, const uint8_t* bytes, size_t size) { vxDownload(name, bytes, size); }
void Web_PublishTraceLine(const char* line, size_t length, double passMs) { vxPublishTrace(line, length, passMs); }
double Web_Now() { return vxNow(); }
void Web_RunDone(int status) {
    Web_UploadFrame();
    vxRunDone(status);
}
void Web_GameEnded(int status) { vxEnded(status, 0); }

void Web_SetScreenProbe(WebScreenProbe probe) { g_screenProbe = probe; }
extern "C" EMSCRIPTEN_KEEPALIVE int Web_GameScreen() { return g_screenProbe ? g_screenProbe() : -1; }

// The page was closed or reloaded: the game ends the way a closed window
// ends it, so the table is written (and stored) before the page goes.
extern "C" EMSCRIPTEN_KEEPALIVE void Web_PageClosing() { Web_RequestClose(); }
