// Window, process, clock and passes of the headless machine.
#include <cstdio>
#include <cstdlib>

#include "platform/Audio.h"
#include "platform/Platform.h"
#include "platform/RandomSeed.h"
#include "platform/WindowLatch.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessInternal.h"

namespace {
struct System {
    uint32_t ticks = 0;
    uint32_t mixedTicks = 0;  // the clock when the sound was last mixed
    uint32_t sleptMs = 0;
    uint32_t sleeps = 0;
    PWindowLatch window;
    char caption[256] = {};
    char lastMessage[1024] = {};
    int messageCount = 0;
    int32_t pass = 0;
    PSeedChoice seed;  // a recorded game's, when given
    bool passOpen = false;
    HeadlessPassHooks hooks;
    void (*exitHook)() = nullptr;
    FatalHook fatalHook = nullptr;
};
System g_sys;
// The window handle only has to be unique and non-null.
char g_windowObject;

void CopyText(char* dst, size_t cap, const char* src) {
    std::snprintf(dst, cap, "%s", src ? src : "");
}
}  // namespace

// Process ------------------------------------------------------------------

bool Sys_Startup() {
    // Sound plays from the start of the run: the clock may have been read
    // already, by constructors of static objects.
    g_sys.mixedTicks = g_sys.ticks;
    return true;
}
void Sys_Shutdown() {}

void Sys_Exit(int code) {
    if (void (*hook)() = g_sys.exitHook) {
        g_sys.exitHook = nullptr;
        hook();
    }
    std::fflush(nullptr);
    std::_Exit(code);
}

void Headless_SetExitHook(void (*hook)()) { g_sys.exitHook = hook; }

// Window ---------------------------------------------------------------------

bool Sys_CreateMainWindow(const char* caption) {
    if (g_sys.window.created) return true;
    g_sys.window.created = true;
    CopyText(g_sys.caption, sizeof g_sys.caption, caption);
    return true;
}

void Sys_SetWindowCaption(const char* caption) { CopyText(g_sys.caption, sizeof g_sys.caption, caption); }
void Sys_ShowMainWindow() {}
WindowHandle Sys_GetMainWindow() { return g_sys.window.created ? &g_windowObject : nullptr; }

bool Sys_PeekAndDispatch() { return Latch_Dispatch(g_sys.window); }

bool Sys_QuitRequested() { return g_sys.window.quit; }

void Sys_MessageBox(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    CopyText(g_sys.lastMessage, sizeof g_sys.lastMessage, text);
    ++g_sys.messageCount;
}

// Clock ----------------------------------------------------------------------

uint32_t Sys_GetTickCount() { return ++g_sys.ticks; }
void Sys_Sleep(uint32_t ms) {
    g_sys.ticks += ms;
    g_sys.sleptMs += ms;
    ++g_sys.sleeps;
}

uint32_t Sys_GetRandomSeed() { return Seed_Take(g_sys.seed, Sys_GetTickCount()); }

void Headless_SetRandomSeed(uint32_t seed) { Seed_Give(g_sys.seed, seed); }

void Sys_SetFatalHook(FatalHook hook) { g_sys.fatalHook = hook; }
FatalHook Sys_GetFatalHook() { return g_sys.fatalHook; }

// Passes ---------------------------------------------------------------------

void Headless_OpenPass() {
    if (g_sys.passOpen) return;
    g_sys.passOpen = true;
    ++g_sys.pass;
    if (g_sys.hooks.open) g_sys.hooks.open(g_sys.pass, g_sys.hooks.context);
}

void Sys_PassEnd() {
    Headless_OpenPass();  // a pass that read no device still counts
    // Sounds run on the virtual clock whether or not they are captured, so
    // the capture never changes what the game sees.
    Headless_AdvanceAudio(static_cast<uint32_t>(g_sys.ticks - g_sys.mixedTicks));
    g_sys.mixedTicks = g_sys.ticks;
    if (g_sys.hooks.end) g_sys.hooks.end(g_sys.pass, g_sys.hooks.context);
    g_sys.passOpen = false;
}

void Headless_SetPassHooks(const HeadlessPassHooks& hooks) { g_sys.hooks = hooks; }
int32_t Headless_GetPass() { return g_sys.pass; }

// Controls -------------------------------------------------------------------

void Headless_RequestClose() { Latch_RequestClose(g_sys.window); }

void Headless_ClearQuit() {
    g_sys.window.quit = false;
    g_sys.window.closePending = false;
}

uint32_t Headless_PeekTicks() { return g_sys.ticks; }
uint32_t Headless_GetSleptMs() { return g_sys.sleptMs; }
uint32_t Headless_GetSleeps() { return g_sys.sleeps; }
// A jump of the clock, not time passing: no sound is mixed for it.
void Headless_SetTicks(uint32_t ticks) {
    g_sys.ticks = ticks;
    g_sys.mixedTicks = ticks;
}

const char* Headless_GetLastMessage() { return g_sys.lastMessage; }
int Headless_GetMessageCount() { return g_sys.messageCount; }

void Headless_Reset() {
    const FatalHook hook = g_sys.fatalHook;
    g_sys = System();
    g_sys.fatalHook = hook;
    Snd_SetEventHook(nullptr);
    Snd_SetVolumes(100, 100);
    Headless_ResetInput();
    Headless_ResetVideo();
    Headless_ResetAudio();
}
