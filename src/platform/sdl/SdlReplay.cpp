// The clock, the seed and the passes of the SDL machine, with the steady
// clock and the replayed input of a recorded game (platform/Replay.h).
#include "platform/Replay.h"

#include <time.h>

#include <cstring>

#include "platform/Platform.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/DesktopTicks.h"

namespace {
struct Steady {
    bool on = false;
    bool hold = true;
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

void Sys_UseSteadyClock() {
    g_steady = Steady();
    g_steady.on = true;
}

bool Sdl_OnSteadyClock() { return g_steady.on; }

void Sdl_HoldSteadyClock(bool hold) { g_steady.hold = hold; }

uint32_t Sys_GetTickCount() {
    if (!g_steady.on) return static_cast<uint32_t>(DesktopTick());
    return g_steady.clock.Read(DesktopTick);
}

void Sys_Sleep(uint32_t ms) {
    // To the start of the tick after the asked time (a steady sleep: to
    // where the desktop clock's would end).
    if (g_steady.on) {
        const uint64_t tick = g_steady.clock.Sleep(ms, DesktopTick);
        if (g_steady.hold) SleepUntilTick(tick, CounterSinceOrigin());
        return;
    }
    const uint64_t now = CounterSinceOrigin();
    SleepUntilTick(Ticks_At(now, g_ticks.freq) + ms + 1, now);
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
    // The clock is read either way, as on the headless machine. The seed is
    // the milliseconds since the machine started: SDL's tick count starts
    // with the program, and the seed is taken a nearly fixed time into
    // loading, so it would give only a few hundred different games.
    Sys_GetTickCount();
    const uint64_t sinceBoot = SDL_GetPerformanceCounter() / (SDL_GetPerformanceFrequency() / 1000);
    uint32_t seed = static_cast<uint32_t>(sinceBoot);
    if (g_seed.given) seed = g_seed.givenSeed;
    g_seed.taken = true;
    g_seed.takenSeed = seed;
    return seed;
}

// Passes ---------------------------------------------------------------------

void Sdl_OpenPass() {
    if (g_passes.open) return;
    g_passes.open = true;
    ++g_passes.pass;
    std::memset(&g_passes.input, 0, sizeof g_passes.input);
    if (g_passes.hooks.open) g_passes.hooks.open(g_passes.pass);
}

void Sys_PassEnd() {
    Sdl_OpenPass();
    if (g_steady.on) {
        Sdl_AdvanceSound(uint32_t(g_steady.clock.ticks - g_steady.mixedTicks));
        g_steady.mixedTicks = g_steady.clock.ticks;
        g_steady.clock.EndPass();
    } else {
        // A game without sound out hears its sounds run out in real time.
        static uint32_t s_lastTicks = Sys_GetTickCount();
        const uint32_t now = Sys_GetTickCount();
        Sdl_AdvanceSilentSound(now - s_lastTicks);
        s_lastTicks = now;
    }
    if (g_passes.hooks.end) g_passes.hooks.end(g_passes.pass);
    g_passes.open = false;
    // Motion given for this pass and not read is not carried over.
    g_replay.dx = g_replay.dy = 0;
}

void Sys_SetPassHooks(const SysPassHooks& hooks) { g_passes.hooks = hooks; }

SysPassHooks Sys_GetPassHooks() { return g_passes.hooks; }

const SysPassInput& Sys_GetPassInput() { return g_passes.input; }

void Sdl_NoteKeys(const uint8_t* state) {
    g_passes.input.unfocused = state == nullptr;
    if (state)
        std::memcpy(g_passes.input.keys, state, sizeof g_passes.input.keys);
    else
        std::memset(g_passes.input.keys, 0, sizeof g_passes.input.keys);
}

void Sdl_NoteMouse(int32_t dx, int32_t dy, const uint8_t* buttons) {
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
bool Sdl_ReplayingInput() { return g_replay.on; }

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

void Sys_ReplayClose() { Sdl_State().quitRequested = true; }

void Sys_ReplayFocus(bool focused) { g_replay.focused = focused; }

bool Sdl_ReplayFocused() { return g_replay.focused; }

void Sdl_ReadReplayKeys(uint8_t state[256]) { std::memcpy(state, g_replay.keys, 256); }

void Sdl_ReadReplayMouse(int32_t* dx, int32_t* dy, uint8_t buttons[4]) {
    if (dx) *dx = g_replay.dx;
    if (dy) *dy = g_replay.dy;
    g_replay.dx = g_replay.dy = 0;
    if (buttons) std::memcpy(buttons, g_replay.buttons, 4);
}
