/*
 * Converts counter counts to milliseconds and back, taking whole seconds apart first so the
 * products stay small.
 */
#include "platform/DesktopTicks.h"

uint64_t Ticks_At(uint64_t elapsed, uint64_t freq) {
    return elapsed / freq * 1000 + elapsed % freq * 1000 / freq;
}

uint64_t Ticks_Start(uint64_t tick, uint64_t freq) {
    // Adding 999 rounds up: at 1500 counts a second, tick 1 begins at count 2.
    return tick / 1000 * freq + (tick % 1000 * freq + 999) / 1000;
}
