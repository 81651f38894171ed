// The clock and the seed of the Windows machine; the passes, the steady
// clock and the replayed input of a recorded game are the desktop's
// (platform/DesktopReplay.h), as on the SDL machine. Ticks are whole
// milliseconds of the performance counter; a sleep rests on a
// high-resolution waitable timer (or, where the system has none, a plain one
// with the timer period at 1 ms).
#include <cstring>

#include "platform/DesktopReplay.h"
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

uint32_t Sys_GetTickCount() { return Desktop_TickCount(DesktopTick); }

void Sys_Sleep(uint32_t ms) {
    // On until the tick after the asked time has begun, so the frame clock's
    // next read falls in it (a steady sleep: to where the desktop's would end).
    DesktopSteady& steady = Desktop_Steady();
    if (steady.on) {
        const uint64_t tick = steady.clock.Sleep(ms, DesktopTick);
        if (steady.hold) SleepUntilTick(tick);
        return;
    }
    SleepUntilTick(DesktopTick() + ms + 1);
}

uint32_t Sys_GetRandomSeed() {
    // The clock is read either way, as on the other machines; the seed is
    // the milliseconds since the machine started.
    Sys_GetTickCount();
    return Desktop_TakeSeed(static_cast<uint32_t>(GetTickCount64()));
}

void Sys_PassEnd() { Desktop_PassEnd(Win32_AdvanceSound); }

void Sys_ReplayClose() { Win32_State().quitRequested = true; }
