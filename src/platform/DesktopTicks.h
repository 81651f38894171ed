#pragma once
// The desktop's tick count: whole milliseconds of the high-resolution
// counter, every tick exactly 1 ms long; and the steady clock of a recorded,
// traced or shown game, for every backend with a real window (SDL,
// Windows). No system header, so the arithmetic can be tested on its own.
#include <cstdint>

// The tick reached `elapsed` counts after the clock's origin, at `freq`
// counts a second (rounded down; no overflow for any run length).
uint64_t Ticks_At(uint64_t elapsed, uint64_t freq);
// The first count (after the origin) at which `tick` has begun.
uint64_t Ticks_Start(uint64_t tick, uint64_t freq);

// The steady clock (--record, --trace, --play-demo): its ticks are the
// headless machine's, every read one tick on and a sleep its length, so the
// game takes the course its replay takes. Real time is held only at a
// sleep, to where the desktop clock would have let the game go: the desktop
// tick of the pass's first read, plus the steady ticks since, plus one (a
// desktop sleep lasts into the tick after the asked time). The reads of a
// pass cost the steady clock a tick each but no real time, as on the
// desktop clock, so a frame lasts 15 ms there too, not 15 plus its reads;
// and nothing spins.
struct PSteadyClock {
    uint32_t ticks = 0;
    bool passStarted = false;
    uint32_t passTicks = 0;     // the steady ticks at the pass's first read
    uint64_t passDesktop = 0;   // the desktop tick then

    // `desktopTick()` gives the desktop tick now; it is asked only at the
    // first read or sleep of a pass.
    template <class DesktopTick>
    uint32_t Read(DesktopTick desktopTick) {
        ++ticks;
        StartPass(desktopTick);
        return ticks;
    }
    // Moves the clock on by `ms`; returns the desktop tick whose start the
    // sleep waits for (the caller does not wait when that has begun).
    template <class DesktopTick>
    uint64_t Sleep(uint32_t ms, DesktopTick desktopTick) {
        StartPass(desktopTick);
        ticks += ms;
        return passDesktop + uint32_t(ticks - passTicks) + 1;
    }
    void EndPass() { passStarted = false; }

private:
    template <class DesktopTick>
    void StartPass(DesktopTick desktopTick) {
        if (passStarted) return;
        passStarted = true;
        passTicks = ticks;
        passDesktop = desktopTick();
    }
};
