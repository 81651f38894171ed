// The headless driver's own work per pass (script events, the trace line,
// the sound log, the watchdog) allocates nothing after its start either.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/Driver.h"
#include "platform/Audio.h"
#include "platform/InputDevice.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "support/AllocCounter.h"
#include "support/PcmFormat.h"
#include "support/TempDir.h"

namespace {
// The loop below fills this in, and Probe copies it out when the driver asks for the state of a
// pass.
PassProbe g_probe;
void Probe(PassProbe& probe) { probe = g_probe; }
}  // namespace

// Sums the heap allocations of passes 11 to 1000 while script, trace and sound events are active;
// the first 10 passes may still allocate.
TEST(DriverAlloc, PassesAllocateNothingAfterTheStart) {
    Headless_Reset();
    TempDir dir;
    const std::string script = dir.File("script.txt");
    std::string events;
    // Two events every 7 passes, from 20 to 993. The odd step flips the parity, so LEFT goes up
    // and down in turn, and the events all fall in counted passes.
    for (int pass = 20; pass < 1000; pass += 7)
        events += std::to_string(pass) + (pass % 2 ? " down LEFT\n" : " up LEFT\n") + std::to_string(pass) +
                  " move 3 -1\n";
    TempDir::Write(script, events);
    const std::string trace = dir.File("trace.jsonl");
    std::vector<std::string> args = {"vornix-headless", "--script", script, "--trace", trace, "--passes", "1000"};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must be complete before this loop: a later
    // push_back could move them.
    for (std::string& a : args) argv.push_back(&a[0]);
    ASSERT_EQ(Driver_Start(static_cast<int>(argv.size()), argv.data(), Probe), -1);

    PSoundDevice* device = Snd_Open(nullptr);
    ASSERT_NE(device, nullptr);
    const PAudioFormat fmt = PcmFormat();
    const std::vector<int16_t> pcm(200, 500);
    // 400 is in bytes: 200 samples of two bytes.
    PSoundBuffer* beep = Snd_CreateBuffer(device, fmt, pcm.data(), 400);
    PInput* input = Input_Create();
    PKeyboard* keyboard = Kbd_Create(input, nullptr);
    uint8_t keys[256];

    long counted = 0;
    int passes = 0;
    while (!Sys_QuitRequested()) {
        ++passes;
        AllocCounter_Reset();
        AllocCounter_SetCounting(passes > 10);
        Kbd_Read(keyboard, keys);
        if (passes % 5 == 0) Snd_Play(beep, false);  // a sound event in the line
        if (passes % 5 == 2) Snd_Stop(beep);
        g_probe.frame = passes;
        g_probe.score = passes * 10;
        Sys_Sleep(15);
        Sys_PassEnd();
        // Switched off before the total is read, so the test's own bookkeeping stays out of it.
        AllocCounter_SetCounting(false);
        counted += AllocCounter_Count();
    }
    // The loop has no limit of its own; it relies on --passes 1000 to bring about the quit
    // request.
    EXPECT_EQ(passes, 1000);
    EXPECT_EQ(counted, 0) << "allocations in the driver's passes";
    Kbd_Destroy(keyboard);
    Input_Destroy(input);
    Snd_Close(device);
    EXPECT_EQ(Driver_Finish(0), 0);
    Headless_Reset();
}
