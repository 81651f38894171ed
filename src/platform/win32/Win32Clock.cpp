// The clock, the seed and the passes of the Windows machine, with the
// steady clock and the replayed input of a recorded game (platform/Replay.h),
// as on the SDL machine. Ticks are whole milliseconds of the performance
// counter; a sleep rests on a high-resolution waitable timer (or, where the
// system has none, a plain one with the timer period at 1 ms).
#include <cstring>

#include "platform/DesktopTicks.h"
#include "platform/Platform.h"
#include "platform/Replay.h"
#include "platform/win32/Win32Backend.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {
struct Ticks {
    bool started = false;
    uint64_t origin = 0;
    uint64_t freq = 1;
    HANDLE timer = nullptr;
    bool periodSet = false;
};
Ticks g_ticks;

struct Steady {
    bool on = false;
    PSteadyClock clock;
    uint32_t mixedTicks = 0;  // the clock when the sounds' play state last moved
};
Steady g_steady;

struct Seed {
    bool given = false;
    uint32_t givenSeed = 0;
    bool taken = false;
    uint32_t takenSeed = 0;
};
Seed g_seed;

struct Passes {
    int32_t pass = 0;
    bool open = false;
    SysPassHooks hooks;
    SysPassInput input = {};
};
Passes g_passes;

struct Replay {
    bool on = false;
    bool focused = true;
    uint8_t keys[256] = {};
    int32_t dx = 0, dy = 0;
    uint8_t buttons[4] = {};
};
Replay g_replay;

void StartTicks() {
    if (g_ticks.started) return;
    g_ticks.started = true;
    LARGE_INTEGER f, now;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&now);
    g_ticks.freq = f.QuadPart > 0 ? static_cast<uint64_t>(f.QuadPart) : 1;
    g_ticks.origin = static_cast<uint64_t>(now.QuadPart);
}

uint64_t SinceOrigin() {
    StartTicks();
    return Win32_Counter() - g_ticks.origin;
}

uint64_t DesktopTick() { return Ticks_At(SinceOrigin(), g_ticks.freq); }

void SleepUntilTick(uint64_t tick) { Win32_SleepUntil(g_ticks.origin + Ticks_Start(tick, g_ticks.freq)); }
}  // namespace

uint64_t Win32_Counter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<uint64_t>(now.QuadPart);
}

uint64_t Win32_CounterFrequency() {
    StartTicks();
    return g_ticks.freq;
}

void Win32_SleepUntil(uint64_t due) {
    const uint64_t freq = Win32_CounterFrequency();
    if (!g_ticks.timer) {
        g_ticks.timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                               TIMER_ALL_ACCESS);
        if (!g_ticks.timer) {
            // An older system: a plain timer, which wakes on the system's
            // timer period; 1 ms keeps the frames even.
            g_ticks.periodSet = timeBeginPeriod(1) == TIMERR_NOERROR;
            g_ticks.timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
        }
    }
    for (uint64_t now = Win32_Counter(); now < due; now = Win32_Counter()) {
        const uint64_t left = due - now;
        // In 100 ns units, negative: relative to now.
        LARGE_INTEGER wait;
        wait.QuadPart = -static_cast<LONGLONG>(left / freq * 10000000 + left % freq * 10000000 / freq);
        if (wait.QuadPart == 0) wait.QuadPart = -1;
        if (g_ticks.timer && SetWaitableTimer(g_ticks.timer, &wait, 0, nullptr, nullptr, FALSE))
            WaitForSingleObject(g_ticks.timer, INFINITE);
        else
            Sleep(left * 1000 / freq > 0 ? static_cast<DWORD>(left * 1000 / freq) : 0);
    }
}

void Win32_ReleaseClock() {
    if (g_ticks.timer) CloseHandle(g_ticks.timer);
    g_ticks.timer = nullptr;
    if (g_ticks.periodSet) timeEndPeriod(1);
    g_ticks.periodSet = false;
}

void Sys_UseSteadyClock() {
    g_steady = Steady();
    g_steady.on = true;
}

bool Win32_OnSteadyClock() { return g_steady.on; }

uint32_t Sys_GetTickCount() {
    if (!g_steady.on) return static_cast<uint32_t>(DesktopTick());
    return g_steady.clock.Read(DesktopTick);
}

void Sys_Sleep(uint32_t ms) {
    // On until the tick after the asked time has begun, so the frame clock's
    // next read falls in it (a steady sleep: to where the desktop's would end).
    if (g_steady.on) {
        SleepUntilTick(g_steady.clock.Sleep(ms, DesktopTick));
        return;
    }
    SleepUntilTick(DesktopTick() + ms + 1);
}

void Sys_SetRandomSeed(uint32_t seed) {
    g_seed.given = true;
    g_seed.givenSeed = seed;
}

bool Sys_GetTakenSeed(uint32_t* seed) {
    if (g_seed.taken && seed) *seed = g_seed.takenSeed;
    return g_seed.taken;
}

uint32_t Sys_GetRandomSeed() {
    // The clock is read either way, as on the other machines; the seed is
    // the milliseconds since the machine started.
    Sys_GetTickCount();
    uint32_t seed = static_cast<uint32_t>(GetTickCount64());
    if (g_seed.given) seed = g_seed.givenSeed;
    g_seed.taken = true;
    g_seed.takenSeed = seed;
    return seed;
}

// Passes ---------------------------------------------------------------------

void Win32_OpenPass() {
    if (g_passes.open) return;
    g_passes.open = true;
    ++g_passes.pass;
    std::memset(&g_passes.input, 0, sizeof g_passes.input);
    if (g_passes.hooks.open) g_passes.hooks.open(g_passes.pass);
}

void Sys_PassEnd() {
    Win32_OpenPass();
    if (g_steady.on) {
        Win32_AdvanceSound(uint32_t(g_steady.clock.ticks - g_steady.mixedTicks));
        g_steady.mixedTicks = g_steady.clock.ticks;
        g_steady.clock.EndPass();
    } else {
        // A game without sound out hears its sounds run out in real time.
        static uint32_t s_lastTicks = Sys_GetTickCount();
        const uint32_t now = Sys_GetTickCount();
        Win32_AdvanceSilentSound(now - s_lastTicks);
        s_lastTicks = now;
    }
    if (g_passes.hooks.end) g_passes.hooks.end(g_passes.pass);
    g_passes.open = false;
    g_replay.dx = g_replay.dy = 0;
}

void Sys_SetPassHooks(const SysPassHooks& hooks) { g_passes.hooks = hooks; }
SysPassHooks Sys_GetPassHooks() { return g_passes.hooks; }
const SysPassInput& Sys_GetPassInput() { return g_passes.input; }

void Win32_NoteKeys(const uint8_t* state) {
    g_passes.input.unfocused = state == nullptr;
    if (state)
        std::memcpy(g_passes.input.keys, state, sizeof g_passes.input.keys);
    else
        std::memset(g_passes.input.keys, 0, sizeof g_passes.input.keys);
}

void Win32_NoteMouse(int32_t dx, int32_t dy, const uint8_t* buttons) {
    g_passes.input.dx += dx;
    g_passes.input.dy += dy;
    if (buttons)
        std::memcpy(g_passes.input.buttons, buttons, sizeof g_passes.input.buttons);
    else
        std::memset(g_passes.input.buttons, 0, sizeof g_passes.input.buttons);
}

// Replayed input ---------------------------------------------------------------

void Sys_SetReplayInput(bool on) {
    g_replay = Replay();
    g_replay.on = on;
}
bool Win32_ReplayingInput() { return g_replay.on; }

void Sys_ReplayKey(int scanCode, bool down) {
    if (scanCode >= 0 && scanCode < 256) g_replay.keys[scanCode] = down ? 0x80 : 0;
}

void Sys_ReplayMove(int32_t dx, int32_t dy) {
    g_replay.dx += dx;
    g_replay.dy += dy;
}

void Sys_ReplayButton(int button, bool down) {
    if (button >= 0 && button < 4) g_replay.buttons[button] = down ? 0x80 : 0;
}

void Sys_ReplayClose() { Win32_State().quitRequested = true; }
void Sys_ReplayFocus(bool focused) { g_replay.focused = focused; }
bool Win32_ReplayFocused() { return g_replay.focused; }
void Win32_ReadReplayKeys(uint8_t state[256]) { std::memcpy(state, g_replay.keys, 256); }

void Win32_ReadReplayMouse(int32_t* dx, int32_t* dy, uint8_t buttons[4]) {
    if (dx) *dx = g_replay.dx;
    if (dy) *dy = g_replay.dy;
    g_replay.dx = g_replay.dy = 0;
    if (buttons) std::memcpy(buttons, g_replay.buttons, 4);
}
