/*
 * Frames each game pass and supplies its clock, random seed and replayed input from file-level
 * state. A pass opens on demand through Desktop_OpenPass, which zeroes the input record and runs
 * the open hook. The note functions then fill that record, and Desktop_PassEnd moves the sound on,
 * runs the end hook and closes the pass. Replay calls store keys, motion, buttons and focus ahead
 * of time, and the read functions hand them out in place of the devices.
 */
#include "platform/DesktopReplay.h"

#include <cstring>

#include "platform/DesktopMouse.h"
#include "platform/DesktopSound.h"
#include "platform/Platform.h"
#include "platform/Replay.h"

namespace {
DesktopSteady g_steady;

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
}  // namespace

DesktopSteady& Desktop_Steady() { return g_steady; }

void Sys_UseSteadyClock() {
    // Replacing the whole object also sets hold back to true, so Desktop_HoldSteadyClock(false)
    // has to come after this call.
    g_steady = DesktopSteady();
    g_steady.on = true;
}

void Desktop_HoldSteadyClock(bool hold) { g_steady.hold = hold; }

uint32_t Desktop_TickCount(uint64_t (*desktopTick)()) {
    if (!g_steady.on) return static_cast<uint32_t>(desktopTick());
    return g_steady.clock.Read(desktopTick);
}

void Sys_SetRandomSeed(uint32_t seed) {
    g_seed.given = true;
    g_seed.givenSeed = seed;
}

bool Sys_GetTakenSeed(uint32_t* seed) {
    if (g_seed.taken && seed) *seed = g_seed.takenSeed;
    return g_seed.taken;
}

uint32_t Desktop_TakeSeed(uint32_t machineSeed) {
    // The separate flag lets a given seed of 0 count as given.
    const uint32_t seed = g_seed.given ? g_seed.givenSeed : machineSeed;
    g_seed.taken = true;
    g_seed.takenSeed = seed;
    return seed;
}

// Passes ---------------------------------------------------------------------

void Desktop_OpenPass() {
    if (g_passes.open) return;
    // Set before the hook runs, so a device read inside the hook returns at the guard above
    // instead of opening the pass again.
    g_passes.open = true;
    ++g_passes.pass;
    std::memset(&g_passes.input, 0, sizeof g_passes.input);
    if (g_passes.hooks.open) g_passes.hooks.open(g_passes.pass);
}

void Desktop_PassEnd(void (*advanceSound)(uint32_t ms)) {
    // A pass that read no device is opened here, so the end hook still follows an open hook with
    // the same number.
    Desktop_OpenPass();
    if (g_steady.on) {
        // The unsigned difference stays right when the ticks wrap; 100 mixed and 116 now gives 16
        // ms.
        advanceSound(uint32_t(g_steady.clock.ticks - g_steady.mixedTicks));
        g_steady.mixedTicks = g_steady.clock.ticks;
        g_steady.clock.EndPass();
    } else {
        // A game without sound out hears its sounds run out in real time.
        static uint32_t s_lastTicks = Sys_GetTickCount();
        const uint32_t now = Sys_GetTickCount();
        Desktop_AdvanceSilentSound(now - s_lastTicks);
        s_lastTicks = now;
    }
    // The pass is still open here, so the hook sees the finished input record and cannot start a
    // new pass by reading a device.
    if (g_passes.hooks.end) g_passes.hooks.end(g_passes.pass);
    g_passes.open = false;
    // Motion given for this pass and not read is not carried over.
    g_replay.dx = g_replay.dy = 0;
}

void Sys_SetPassHooks(const SysPassHooks& hooks) { g_passes.hooks = hooks; }

SysPassHooks Sys_GetPassHooks() { return g_passes.hooks; }

const SysPassInput& Sys_GetPassInput() { return g_passes.input; }

void Desktop_NoteKeys(const uint8_t* state) {
    g_passes.input.unfocused = state == nullptr;
    if (state)
        std::memcpy(g_passes.input.keys, state, sizeof g_passes.input.keys);
    else
        std::memset(g_passes.input.keys, 0, sizeof g_passes.input.keys);
}

void Desktop_NoteMouse(int32_t dx, int32_t dy, const uint8_t* buttons) {
    // Motion adds up over the reads of a pass while buttons keep the latest state: reads of 3 and
    // 4 leave dx at 7.
    g_passes.input.dx += dx;
    g_passes.input.dy += dy;
    if (buttons)
        std::memcpy(g_passes.input.buttons, buttons, sizeof g_passes.input.buttons);
    else
        std::memset(g_passes.input.buttons, 0, sizeof g_passes.input.buttons);
}

// Replayed input ---------------------------------------------------------------

void Sys_SetReplayInput(bool on) {
    // Switching either way lets go of held keys and buttons, drops pending motion and restores
    // focus.
    g_replay = Replay();
    g_replay.on = on;
}

bool Desktop_ReplayingInput() { return g_replay.on; }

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

void Sys_ReplayFocus(bool focused) { g_replay.focused = focused; }

bool Desktop_ReplayFocused() { return g_replay.focused; }

void Desktop_ReadReplayKeys(uint8_t state[256]) { std::memcpy(state, g_replay.keys, 256); }

bool Desktop_ReadReplayedMouse(int32_t* dx, int32_t* dy, uint8_t buttons[4]) {
    if (!g_replay.focused) {
        Mouse_Clear(dx, dy, buttons);
        Desktop_NoteMouse(0, 0, nullptr);
        return false;
    }
    if (dx) *dx = g_replay.dx;
    if (dy) *dy = g_replay.dy;
    // Taking the motion here makes a second read in the same pass give 0, so the sum in
    // Desktop_NoteMouse counts it once.
    g_replay.dx = g_replay.dy = 0;
    if (buttons) std::memcpy(buttons, g_replay.buttons, 4);
    Desktop_NoteMouse(dx ? *dx : 0, dy ? *dy : 0, buttons);
    return true;
}
