// The clock and the seed of the SDL machine; the passes, the steady clock
// and the replayed input of a recorded game are the desktop's
// (platform/DesktopReplay.h).
#include "platform/Replay.h"

#include <time.h>

#include "platform/DesktopReplay.h"
#include "platform/DesktopTicks.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlBackend.h"

namespace {
// The desktop's tick count is taken from the high-resolution counter, not
// from SDL's millisecond count: measured here, that one had a tick a second
// 2 ms long and another a fraction of a millisecond, so a frame a second
// lasted 16 ms and another 14 ms.
struct Ticks {
    bool started = false;
    uint64_t origin = 0;
    uint64_t freq = 1;
};
Ticks g_ticks;

uint64_t CounterSinceOrigin() {
    const uint64_t now = SDL_GetPerformanceCounter();
    if (!g_ticks.started) {
        g_ticks.started = true;
        g_ticks.origin = now;
        g_ticks.freq = SDL_GetPerformanceFrequency();
        if (g_ticks.freq == 0) g_ticks.freq = 1;
    }
    return now - g_ticks.origin;
}

uint64_t DesktopTick() { return Ticks_At(CounterSinceOrigin(), g_ticks.freq); }

// Sleeps until `tick` has begun. The frame clock sleeps to one tick before
// its deadline and spins the rest of the way: waking as the next tick begins
// leaves it nothing to spin, and the next frame's start, read a few
// microseconds later, falls in that same tick, so the frames end 15 ms
// apart. One sleep to the exact start of the tick: the wake is late only by
// the system's timer slack.
void SleepUntilTick(uint64_t tick, uint64_t now) {
    const uint64_t freq = g_ticks.freq;
    const uint64_t due = Ticks_Start(tick, freq);
    while (now < due) {
        const uint64_t left = due - now;
        const timespec wait = {static_cast<time_t>(left / freq),
                               static_cast<long>((left % freq) * 1000000000ull / freq)};
        nanosleep(&wait, nullptr);  // an early end (a signal) sleeps again
        now = CounterSinceOrigin();
    }
}
}  // namespace

uint32_t Sys_GetTickCount() { return Desktop_TickCount(DesktopTick); }

void Sys_Sleep(uint32_t ms) {
    // To the start of the tick after the asked time (a steady sleep: to
    // where the desktop clock's would end).
    DesktopSteady& steady = Desktop_Steady();
    if (steady.on) {
        const uint64_t tick = steady.clock.Sleep(ms, DesktopTick);
        if (steady.hold) SleepUntilTick(tick, CounterSinceOrigin());
        return;
    }
    const uint64_t now = CounterSinceOrigin();
    SleepUntilTick(Ticks_At(now, g_ticks.freq) + ms + 1, now);
}

uint32_t Sys_GetRandomSeed() {
    // The clock is read either way, as on the headless machine. The seed is
    // the milliseconds since the machine started: SDL's tick count starts
    // with the program, and the seed is taken a nearly fixed time into
    // loading, so it would give only a few hundred different games.
    Sys_GetTickCount();
    const uint64_t sinceBoot = SDL_GetPerformanceCounter() / (SDL_GetPerformanceFrequency() / 1000);
    return Desktop_TakeSeed(static_cast<uint32_t>(sinceBoot));
}

void Sys_PassEnd() { Desktop_PassEnd(Sdl_AdvanceSound); }

void Sys_ReplayClose() { Sdl_State().quitRequested = true; }
