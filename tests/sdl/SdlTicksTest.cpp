// The desktop's tick count: even milliseconds of the high-resolution counter,
// and a sleep that ends once the tick after the asked time has begun.
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "platform/DesktopTicks.h"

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

namespace {
// A desktop counted in microseconds: the desktop tick now, how often the
// steady clock asked for it, and sleeps that wake `lateUs` after the start
// of the tick they wait for.
struct FakeDesktop {
    uint64_t us = 0;
    int asked = 0;
    uint64_t lateUs = 0;
    uint64_t Tick() {
        ++asked;
        return us / 1000;
    }
    void SleepUntil(uint64_t tick) {
        if (us < tick * 1000) us = tick * 1000 + lateUs;
    }
};

// One pass of the game's main loop on the steady clock, with the frame
// clock's reads (CFrameTimer: the start, the end, a sleep to one tick short
// of 15, the read after it, and a spin while short) and the frame counter's
// read every tenth frame; `workUs` of real work between the start and the
// end. Returns the time the frame was let go.
uint64_t SteadyPass(PSteadyClock& clock, FakeDesktop& desk, uint64_t workUs, bool counterRead) {
    auto tick = [&desk] { return desk.Tick(); };
    const uint32_t start = clock.Read(tick);
    desk.us += workUs;
    uint32_t elapsed = clock.Read(tick) - start;
    if (elapsed < 15) {
        desk.SleepUntil(clock.Sleep(15 - elapsed - 1, tick));
        elapsed = clock.Read(tick) - start;
    }
    while (elapsed < 15) elapsed = clock.Read(tick) - start;
    const uint64_t end = desk.us;
    if (counterRead) clock.Read(tick);
    clock.EndPass();
    return end;
}
}  // namespace

TEST(SteadyClock, FramesLastFifteenMillisecondsAndTheTicksAreTheHeadlessOnes) {
    struct Case {
        uint64_t workUs, lateUs;
    } cases[] = {{100, 50}, {900, 200}, {3000, 0}, {13500, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.workUs << " us of work, waking " << c.lateUs << " us late");
        PSteadyClock clock;
        FakeDesktop desk;
        desk.us = 123456;
        desk.lateUs = c.lateUs;
        uint64_t lastEnd = 0;
        for (int frame = 1; frame <= 40; ++frame) {
            const uint32_t before = clock.ticks;
            const int askedBefore = desk.asked;
            const uint64_t end = SteadyPass(clock, desk, c.workUs, frame % 10 == 0);
            // The headless machine's ticks: three reads, a sleep of 13, and
            // the counter's read.
            EXPECT_EQ(clock.ticks - before, frame % 10 == 0 ? 17u : 16u) << "frame " << frame;
            // The desktop is asked once a pass (and once more to sleep): no spin.
            EXPECT_LE(desk.asked - askedBefore, 1) << "frame " << frame;
            if (frame > 1) {
                EXPECT_EQ(end - lastEnd, 15000u) << "frame " << frame;
            }
            lastEnd = end;
        }
    }
}

TEST(SteadyClock, ALongPassWaitsNothingAndTheNextIsNotShortened) {
    PSteadyClock clock;
    FakeDesktop desk;
    uint64_t end = SteadyPass(clock, desk, 100, false);
    const uint64_t longEnd = SteadyPass(clock, desk, 40000, false);
    EXPECT_EQ(longEnd - end, 40000u) << "the long pass waited after its work";
    end = SteadyPass(clock, desk, 100, false);
    EXPECT_EQ(end - longEnd, 15000u) << "the pass after a long one caught up";
}

TEST(SteadyClock, ASleepEndsWhereTheDesktopSleepWould) {
    // The title's 500 ms before the program ends: from the pass's first
    // read, to the tick after.
    PSteadyClock clock;
    FakeDesktop desk;
    desk.us = 7300;
    auto tick = [&desk] { return desk.Tick(); };
    const uint32_t start = clock.Read(tick);
    desk.us += 200;
    desk.SleepUntil(clock.Sleep(500, tick));
    EXPECT_EQ(desk.us, 508000u);
    EXPECT_EQ(clock.Read(tick) - start, 501u);
}
