// The desktop's tick count: even milliseconds of the high-resolution counter,
// and a sleep that ends once the tick after the asked time has begun.
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "platform/sdl/SdlTicks.h"

TEST(DesktopTicks, EveryTickOneMillisecondAtAnyCounterRate) {
    // Rates of real counters: nanoseconds, 10 MHz, the old 3.58 MHz timer
    // (no whole number of counts per tick), 24 MHz.
    const uint64_t rates[] = {1000000000, 10000000, 3579545, 24000000};
    // Around the start, around a second's end (where a clock kept as
    // seconds and sub-seconds goes wrong), and past 2^32 ms.
    const uint64_t from[] = {0, 995, 59995, 4294967290ull};
    for (uint64_t freq : rates) {
        for (uint64_t first : from) {
            SCOPED_TRACE(testing::Message() << freq << " counts a second, from tick " << first);
            for (uint64_t k = first; k < first + 12; ++k) {
                const uint64_t start = Ticks_Start(k, freq);
                EXPECT_EQ(Ticks_At(start, freq), k);
                if (k > 0) {
                    EXPECT_EQ(Ticks_At(start - 1, freq), k - 1);
                }
                // Each tick as long as the counter allows: freq / 1000
                // counts, rounded one way or the other.
                const uint64_t length = Ticks_Start(k + 1, freq) - start;
                EXPECT_GE(length, freq / 1000);
                EXPECT_LE(length, (freq + 999) / 1000);
            }
        }
    }
}

TEST(DesktopTicks, LongRunsDoNotOverflow) {
    // A year of nanoseconds times 1000 does not fit in 64 bits.
    const uint64_t year = 365ull * 24 * 3600;
    EXPECT_EQ(Ticks_At(year * 1000000000ull, 1000000000ull), year * 1000);
    EXPECT_EQ(Ticks_At(year * 1000000000ull + 999999, 1000000000ull), year * 1000);
    EXPECT_EQ(Ticks_Start(year * 1000 + 1, 1000000000ull), year * 1000000000ull + 1000000);
    EXPECT_EQ(Ticks_At(year * 24000000ull, 24000000ull), year * 1000);
}

TEST(DesktopTicks, ASleepEndsInTheTickAfterTheAskedTime) {
    // The frame clock sleeps to one tick before its deadline and reads the
    // clock once: that read must find the deadline reached, or it spins.
    for (uint32_t ms : {0u, 1u, 3u}) {
        const uint32_t before = Sys_GetTickCount();
        Sys_Sleep(ms);
        EXPECT_GE(Sys_GetTickCount() - before, ms + 1) << "slept " << ms;
    }
}
