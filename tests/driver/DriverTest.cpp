// The vornix-headless driver in-process: command line, script replay, the end
// of the run, trace lines, shots and the audio capture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/Driver.h"
#include "driver/Png.h"
#include "platform/Audio.h"
#include "platform/File.h"
#include "platform/InputDevice.h"
#include "platform/Platform.h"
#include "platform/Video.h"
#include "platform/headless/Headless.h"
#include "support/PcmFormat.h"
#include "support/TempDir.h"

namespace {
// What the "game" shows in the next trace line.
PassProbe g_probe;
// The callback that Start hands to the driver. Copying the global lets a test choose, through the
// argument of Pass, what the next trace line reports.
void Probe(PassProbe& probe) { probe = g_probe; }

// Each test gets a reset headless platform and its own input devices, starts the driver with
// Start, and plays the game's main loop with Pass or RunToQuit. The driver runs inside the test
// process, so its state must be ended before the next test.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless_Reset();
        m_input = Input_Create();
        m_kbd = Kbd_Create(m_input, nullptr);
        m_mouse = Mouse_Create(m_input, nullptr);
    }
    void TearDown() override {
        // Also reached after tests that called Driver_Finish themselves or whose Start was
        // refused, so the call has to bear being repeated and being made without a run.
        Driver_Finish(0);
        // The keyboard and mouse were created from m_input, so they go before it.
        Mouse_Destroy(m_mouse);
        Kbd_Destroy(m_kbd);
        Input_Destroy(m_input);
        Headless_Reset();
    }

    // Driver_Start with these arguments; stderr is kept in m_err.
    // Inside a death test stderr belongs to the test framework: capture = false.
    int Start(std::vector<std::string> args, bool capture = true) {
        // The program name takes argv[0]. It has to be inserted before the pointers below are
        // taken, since inserting moves the strings.
        args.insert(args.begin(), "vornix-headless");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        // The closing null is not counted in argc, which is taken from args, not from argv.
        argv.push_back(nullptr);
        if (capture) testing::internal::CaptureStderr();
        // The result is -1 when the run starts; otherwise it is the exit status, 0 for --help and
        // 2 for a usage error. The argv pointers lead into args and die with this call.
        const int rc = Driver_Start(static_cast<int>(args.size()), argv.data(), Probe);
        if (capture) m_err = testing::internal::GetCapturedStderr();
        return rc;
    }
    // Numbers the files, so several scripts in one test keep separate paths and error messages can
    // be matched to the right one.
    std::string Script(const std::string& text) {
        const std::string path = m_dir.File("script" + std::to_string(++m_scripts) + ".txt");
        TempDir::Write(path, text);
        return path;
    }
    // One main-loop pass as the game runs it: poll, pump, 15 ms, pass end.
    void Pass(const PassProbe& probe = PassProbe()) {
        // The device reads come first because the first read of a pass opens it and applies the
        // script's events for it.
        Kbd_Read(m_kbd, m_keys);
        Mouse_Read(m_mouse, &m_dx, &m_dy, m_buttons);
        Sys_PeekAndDispatch();
        Sys_Sleep(15);
        // Set just before the pass ends, so the trace line written for this pass shows these
        // values.
        g_probe = probe;
        Sys_PassEnd();
    }
    // Passes until the quit request; returns how many ran.
    int RunToQuit(int limit = 1000) {
        // The limit keeps a driver that never asks to quit from hanging the test. The request is
        // tested before each pass, so a request already made gives 0.
        int n = 0;
        while (n < limit && !Sys_QuitRequested()) {
            Pass();
            ++n;
        }
        return n;
    }
    // Splits at newlines and marks an unfinished last line: "a\nb" gives "a" and "b<no newline>".
    // A trace cut short therefore fails a comparison instead of passing unnoticed. Empty text
    // gives no lines.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        size_t pos = 0;
        while (pos < text.size()) {
            const size_t end = text.find('\n', pos);
            if (end == std::string::npos) {
                out.push_back(text.substr(pos) + "<no newline>");
                break;
            }
            out.push_back(text.substr(pos, end - pos));
            pos = end + 1;
        }
        return out;
    }

    TempDir m_dir;
    int m_scripts = 0;
    // Holds the standard error of the latest capturing Start only; each call overwrites it.
    std::string m_err;
    PInput* m_input = nullptr;
    PKeyboard* m_kbd = nullptr;
    PMouse* m_mouse = nullptr;
    // Indexed by SC_ codes; a held key reads 0x80, a free one 0.
    uint8_t m_keys[256] = {};
    int32_t m_dx = 0, m_dy = 0;
    uint8_t m_buttons[4] = {};
};
}  // namespace

TEST_F(DriverTest, BadCommandLinesAreUsageErrors) {
    // A valid script, so the cases that use it fail for the option alone. It also serves as a
    // regular file where --shots needs a directory.
    const std::string script = Script("1 down A\n");
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"stray"}, "unknown option 'stray'"},
        {{"--script"}, "--script needs a value"},
        {{"--trace", ""}, "--trace needs a value"},
        {{"--passes", "0"}, "--passes needs a whole number"},
        {{"--passes", "-4"}, "--passes needs a whole number"},
        {{"--passes", "12x"}, "--passes needs a whole number"},
        {{"--passes", "99999999999999"}, "--passes needs a whole number"},
        {{"--passes", "3", "--passes", "4"}, "--passes given twice"},
        {{"--script", script, "--script", script}, "--script given twice"},
        {{"--script", m_dir.File("missing.txt")}, "cannot read the script"},
        {{"--trace", m_dir.File("no/dir/trace.jsonl")}, "cannot write the trace"},
        {{"--audio", m_dir.File("no/dir/out.wav")}, "cannot write the audio file"},
        {{"--shots", script}, "cannot use"},
    };
    // Each refusal must return 2 and print both its own message and the usage text.
    for (const auto& c : cases) {
        EXPECT_EQ(Start(c.args), 2) << c.message;
        EXPECT_NE(m_err.find(c.message), std::string::npos) << m_err;
        EXPECT_NE(m_err.find("usage: vornix-headless"), std::string::npos) << c.message;
    }
}

TEST_F(DriverTest, AMalformedScriptNamesFileAndLine) {
    const std::string script = Script("1 down RETURN\n# fine\n3 down NOPE\n");
    EXPECT_EQ(Start({"--script", script}), 2);
    EXPECT_NE(m_err.find(script + ": line 3: unknown key 'NOPE'"), std::string::npos) << m_err;
    // A shot name must not lead out of the shots directory. --shots is given here so that the name
    // is the only thing to refuse.
    const std::string badShot = Script("2 shot ../../etc/x\n");
    EXPECT_EQ(Start({"--script", badShot, "--shots", m_dir.Path()}), 2);
    EXPECT_NE(m_err.find("line 1: shot name"), std::string::npos) << m_err;
}

TEST_F(DriverTest, ARecordingsSeedReplacesTheTickCountAndNothingElse) {
    Headless_Reset();
    // 3000000000 lies above the largest signed 32-bit value, 2147483647, so the seed has to stay
    // unsigned all the way.
    ASSERT_EQ(Start({"--script", Script("0 seed 3000000000\n2 down A\n")}), -1) << m_err;
    // Peeking does not move the clock, while asking for the seed moves it by one tick. That is why
    // both runs compare against before + 1.
    uint32_t before = Headless_PeekTicks();
    EXPECT_EQ(Sys_GetRandomSeed(), 3000000000u);
    EXPECT_EQ(Headless_PeekTicks(), before + 1) << "the clock runs as it would without the seed";

    Driver_Finish(0);
    Headless_Reset();
    ASSERT_EQ(Start({"--script", Script("2 down A\n")}), -1) << m_err;
    before = Headless_PeekTicks();
    EXPECT_EQ(Sys_GetRandomSeed(), before + 1) << "without a seed line the tick count seeds the game";
}

TEST_F(DriverTest, ABadHeaderEndsTheRunBeforeItStarts) {
    // 4294967296 is one more than a 32-bit seed can hold. The last text fails because pass 0 takes
    // no events.
    for (const std::string& text : {std::string("0 version 0.1\n1 down A\n"), std::string("0 seed 4294967296\n"),
                                    std::string("0 hiscore 1 100 \"A\"\n1 down A\n"),
                                    std::string("0 hiscore 1 100 A\n"), std::string("0 seed 5\n0 jump\n")}) {
        const std::string script = Script(text);
        EXPECT_EQ(Start({"--script", script}), 2) << text;
        EXPECT_NE(m_err.find(script + ": line "), std::string::npos) << m_err;
    }
    // m_err now holds the message for the last text only, so the "0 jump" case has to stay at the
    // end of the list.
    EXPECT_NE(m_err.find("pass 0 holds only the header"), std::string::npos) << m_err;
}

TEST_F(DriverTest, ARecordedTableIsPlayedAgainstInAScratchCopy) {
    std::string header;
    // Scores fall with the rank: 60 - 10 * 1 = 50 for rank 1 down to 10 for rank 5, which gives
    // the table expected below.
    for (int r = 1; r <= 5; ++r) header += "0 hiscore " + std::to_string(r) + " " + std::to_string(60 - 10 * r) + " \"R\"\n";
    // Resolved before the run, as the reference: the same game path must lead elsewhere during the
    // run and back here afterwards.
    const std::string local = File_NativePath("data\\hiscores.dat");
    ASSERT_EQ(Start({"--script", Script(header + "2 down A\n")}), -1) << m_err;
    const std::string used = File_NativePath("data\\hiscores.dat");
    EXPECT_NE(used, local);
    EXPECT_EQ(TempDir::Read(used), "R\t50\nR\t40\nR\t30\nR\t20\nR\t10\n");
    EXPECT_EQ(Driver_Finish(0), 0);
    EXPECT_EQ(File_NativePath("data\\hiscores.dat"), local) << "after the run the table in data/ is the one again";
    EXPECT_FALSE(std::filesystem::exists(used)) << "the scratch copy is gone";

    // Without a scratch directory the recorded table cannot be used: refused.
    const char* tmp = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string oldTmp = tmp ? tmp : "";
    setenv("TMPDIR", m_dir.File("no/such/dir").c_str(), 1);
    const std::string script = Script(header);
    EXPECT_EQ(Start({"--script", script}), 2);
    // The environment belongs to the whole test process, so it is put back before anything else is
    // checked. A variable that was not set is removed, not left empty.
    if (tmp) setenv("TMPDIR", oldTmp.c_str(), 1); else unsetenv("TMPDIR");
    EXPECT_NE(m_err.find("cannot make a scratch copy of the script's high-score table"), std::string::npos) << m_err;
    // A refused run must not leave the table's path redirected.
    EXPECT_EQ(File_NativePath("data\\hiscores.dat"), local);
}

TEST_F(DriverTest, HelpGoesToStandardOutputAndEndsWell) {
    // Start captures only standard error, so standard output is captured here.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Start({"--help"}), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("--passes N"), std::string::npos);
}

TEST_F(DriverTest, EventsApplyBeforeTheirPassPolls) {
    // The two moves of pass 3 have to add up: 5 + 1 = 6 across and -2 + 1 = -1 down. Button 0 is
    // pressed in pass 2 and released in pass 4, so pass 3 must still see it held.
    ASSERT_EQ(Start({"--script", Script("2 down LEFT\n2 press 0\n3 up LEFT\n3 move 5 -2\n3 move 1 1\n"
                                        "4 release 0\n5 down A\n5 up A\n")}),
              -1);
    // Pass 1 has no events, which shows that those of pass 2 are not applied early.
    Pass();
    EXPECT_EQ(m_keys[SC_LEFT], 0);
    Pass();
    EXPECT_EQ(m_keys[SC_LEFT], 0x80);
    EXPECT_EQ(m_buttons[0], 0x80);
    EXPECT_EQ(m_dx, 0);
    Pass();
    EXPECT_EQ(m_keys[SC_LEFT], 0);
    EXPECT_EQ(m_dx, 6);
    EXPECT_EQ(m_dy, -1);
    EXPECT_EQ(m_buttons[0], 0x80);
    Pass();
    EXPECT_EQ(m_buttons[0], 0);
    // Motion belongs to the pass it was scripted for; the 6 from pass 3 must not be reported
    // again.
    EXPECT_EQ(m_dx, 0);
    EXPECT_FALSE(Sys_QuitRequested());
    Pass();
    EXPECT_EQ(m_keys[SC_A], 0) << "down and up in one pass: the pass sees the last";
    EXPECT_TRUE(Sys_QuitRequested()) << "the pass of the last event ends the run";
}

TEST_F(DriverTest, ExtraDeviceReadsInAPassDoNotCountPasses) {
    ASSERT_EQ(Start({"--script", Script("2 down B\n3 up B\n")}), -1);
    Pass();
    uint8_t again[256];
    // If every read counted as a pass, the second of these would apply "3 up B" and the key would
    // read as free.
    for (int i = 0; i < 3; ++i) Kbd_Read(m_kbd, again);
    EXPECT_EQ(again[SC_B], 0x80) << "pass 2 opened on the first read";
    // One more read late in pass 2 changes nothing; only Sys_PassEnd closes the pass, so the next
    // Pass is pass 3.
    Kbd_Read(m_kbd, again);
    Sys_PassEnd();
    Pass();
    EXPECT_EQ(m_keys[SC_B], 0);
}

TEST_F(DriverTest, TheRunEndsAfterTheRightPass) {
    // A script without events must act like no script at all: one pass.
    const std::string events = Script("# only comments\n\n");
    const std::string upTo7 = Script("3 down A\n7 up A\n");
    // Without --passes the last event's pass ends the run, here 7. With it the given number
    // decides, even when it is larger, as 12 shows.
    const struct {
        std::vector<std::string> args;
        int passes;
    } cases[] = {
        {{}, 1},
        {{"--script", events}, 1},
        {{"--passes", "4"}, 4},
        {{"--script", upTo7}, 7},
        {{"--script", upTo7, "--passes", "12"}, 12},
    };
    for (const auto& c : cases) {
        // No Driver_Finish comes between the cases, so Start itself must begin a fresh pass count
        // each time.
        Headless_Reset();
        ASSERT_EQ(Start(c.args), -1) << m_err;
        EXPECT_EQ(RunToQuit(), c.passes) << (c.args.empty() ? "no options" : c.args[0]);
    }
    Headless_Reset();
    // A --passes below the last event is accepted with a warning: the run starts, ends after 5,
    // and the event of pass 7 is never applied.
    ASSERT_EQ(Start({"--script", upTo7, "--passes", "5"}), -1);
    EXPECT_NE(m_err.find("after pass 5 are not used"), std::string::npos) << m_err;
    EXPECT_EQ(RunToQuit(), 5);
}

TEST_F(DriverTest, ACloseEventIsSeenBeforeItsPassPolls) {
    // The event for pass 9 keeps the script's own end far away, so the quit request seen in pass 3
    // can only come from the close.
    ASSERT_EQ(Start({"--script", Script("3 close\n9 down A\n")}), -1);
    Pass();
    Pass();
    EXPECT_FALSE(Sys_QuitRequested());
    // This read opens pass 3 and applies the close, so the request is visible before the pass has
    // ended.
    Kbd_Read(m_kbd, m_keys);
    EXPECT_TRUE(Sys_QuitRequested());
    EXPECT_TRUE(Sys_PeekAndDispatch()) << "the closed window's message is pending";
}

TEST_F(DriverTest, TraceHasOneLinePerPassWithItsSounds) {
    const std::string trace = m_dir.File("trace.jsonl");
    // The key event only sets the length of the run, three passes; it leaves no mark in the trace.
    ASSERT_EQ(Start({"--script", Script("3 down TAB\n"), "--trace", trace}), -1);
    // Start-up: two buffers, the music starts before pass 1.
    PSoundDevice* device = Snd_Open(nullptr);
    ASSERT_NE(device, nullptr);
    const PAudioFormat fmt = PcmFormat();
    const int16_t pcm[64] = {};
    // The trace names buffers by number in order of creation: beep is 0 and music is 1. Swapping
    // these two lines would change every expected sound entry.
    PSoundBuffer* beep = Snd_CreateBuffer(device, fmt, pcm, sizeof pcm);
    PSoundBuffer* music = Snd_CreateBuffer(device, fmt, pcm, sizeof pcm);
    ASSERT_TRUE(beep && music);
    Snd_Play(music, true);

    PassProbe probe;
    probe.frame = 1;
    // State is set, so it prints as 0, while the fields left untouched print as null.
    probe.state = 0;
    Pass(probe);
    Snd_Play(beep, false);
    Snd_Stop(music);
    probe.frame = 2;
    Pass(probe);
    // The music was stopped in mid-course, so playing it again is traced as "resume" and not as
    // "start".
    Snd_Play(music, true);
    probe.frame = 3;
    Pass(probe);
    EXPECT_TRUE(Sys_QuitRequested());
    Snd_Stop(music);  // after the last pass: in no line
    Snd_Close(device);
    Driver_Finish(0);

    const std::vector<std::string> lines = Lines(TempDir::Read(trace));
    ASSERT_EQ(lines.size(), 3u);
    // Everything between the frame number and the sounds is the same in all three lines.
    const std::string tail = ",\"state\":0,\"level\":null,\"levelIndex\":null,\"score\":null,\"lives\":null,"
                             "\"pillsLeft\":null,\"bonus\":null,\"player\":null,\"ghosts\":[null,null,null,null],"
                             "\"mouse\":null,\"sounds\":";
    EXPECT_EQ(lines[0], "{\"pass\":1,\"frame\":1" + tail + "[[1,\"start\"]]}");
    EXPECT_EQ(lines[1], "{\"pass\":2,\"frame\":2" + tail + "[[0,\"start\"],[1,\"stop\"]]}");
    EXPECT_EQ(lines[2], "{\"pass\":3,\"frame\":3" + tail + "[[1,\"resume\"]]}");
}

TEST_F(DriverTest, ShotsHoldThePresentedFrame) {
    const std::string shots = m_dir.File("shots");  // made by the driver
    ASSERT_EQ(Start({"--script", Script("1 shot early\n2 shot title\n2 shot again\n"), "--shots", shots}), -1);
    Pass();  // nothing presented yet: a black frame
    PVideo* video = Video_Open(nullptr);
    uint8_t rgb[768];
    // The cast wraps at 256, so colour 85, for instance, becomes 255, 0, 1. Differing colours make
    // a wrong or shifted palette show up in the PNG.
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<uint8_t>(i);
    Video_SetPalette(video, rgb);
    const RECT r{10, 20, 30, 40};
    Surf_Fill(Video_GetBackBuffer(video), &r, 9);
    Video_Present(video);
    Surf_Fill(Video_GetBackBuffer(video), nullptr, 1);  // drawn, not shown
    Pass();

    std::vector<uint8_t> want;
    // The expected file is encoded from the presented pixels, not from the back buffer. The fill
    // with 1 after Video_Present must therefore not appear, and both shots of pass 2 must hold the
    // same picture.
    ASSERT_TRUE(Png_Encode(&want, Headless_GetPresentedPixels(), 640, 480, 640, Headless_GetPalette()));
    EXPECT_EQ(TempDir::Read(shots + "/title.png"), std::string(want.begin(), want.end()));
    EXPECT_EQ(TempDir::Read(shots + "/again.png"), std::string(want.begin(), want.end()));
    const std::vector<uint8_t> black(640 * 480, 0);
    // The early shot was taken before a palette was set, so its expected colours are all zero as
    // well.
    const uint8_t noColours[768] = {};
    ASSERT_TRUE(Png_Encode(&want, black.data(), 640, 480, 640, noColours));
    EXPECT_EQ(TempDir::Read(shots + "/early.png"), std::string(want.begin(), want.end()));
    Video_Close(video);
}

TEST_F(DriverTest, AudioFollowsTheVirtualClockWithoutDrift) {
    const std::string wav = m_dir.File("out.wav");
    ASSERT_EQ(Start({"--passes", "7", "--audio", wav}), -1);
    PSoundDevice* device = Snd_Open(nullptr);
    ASSERT_NE(device, nullptr);
    const PAudioFormat fmt = PcmFormat();
    // A constant value makes every captured sample predictable, wherever the loop of 100 samples
    // happens to stand. An odd negative number also reveals a lost sign or swapped bytes.
    std::vector<int16_t> pcm(100, -1234);
    // The size is in bytes: 100 samples of 2 bytes make 200.
    PSoundBuffer* tone = Snd_CreateBuffer(device, fmt, pcm.data(), static_cast<uint32_t>(pcm.size() * 2));
    ASSERT_NE(tone, nullptr);
    ASSERT_TRUE(Snd_Play(tone, true));
    // Seven 15 ms passes are 105 ms: 2315.25 samples, so 2315; rounding each
    // pass on its own would give 7 x 330 = 2310.
    EXPECT_EQ(RunToQuit(), 7);
    size_t captured = 0;
    Headless_GetCapturedSamples(&captured);
    EXPECT_EQ(captured, 2315u);
    Snd_Close(device);
    // The run is ended before the file is read, since the header checked below contains the final
    // length.
    Driver_Finish(0);

    const std::string file = TempDir::Read(wav);
    // A 44-byte header followed by 2 bytes for each of the 2315 samples, 4674 bytes in all.
    ASSERT_EQ(file.size(), 44u + 2 * 2315);
    // Builds the number from single bytes, lowest first, as WAV stores it, so the result does not
    // depend on the host's byte order. Reading through uint8_t keeps a byte above 127 from being
    // extended as a negative number.
    auto u32 = [&](size_t at) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(file.data()) + at;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    auto u16 = [&](size_t at) { return u32(at) & 0xFFFF; };
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    // The RIFF length leaves out the tag and the length field itself: 4674 - 8 = 4666.
    EXPECT_EQ(u32(4), file.size() - 8);
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1u) << "PCM";
    EXPECT_EQ(u16(22), 1u) << "mono";
    EXPECT_EQ(u32(24), 22050u);
    // Bytes per second: 22050 samples of 2 bytes on one channel.
    EXPECT_EQ(u32(28), 44100u);
    EXPECT_EQ(u16(32), 2u);
    EXPECT_EQ(u16(34), 16u);
    EXPECT_EQ(file.substr(36, 4), "data");
    EXPECT_EQ(u32(40), 2u * 2315);
    for (size_t i = 0; i < 2315; ++i) ASSERT_EQ(static_cast<int16_t>(u16(44 + 2 * i)), -1234) << i;
}

TEST_F(DriverTest, SoundsRunOnTheVirtualClockWithOrWithoutAudio) {
    // A one-shot of 400 samples (18 ms) ends during pass 2 either way, so a
    // game asking for its status sees the same whether --audio is given.
    for (bool record : {false, true}) {
        // Both rounds start from the same clock and sound state, so --audio is the only difference
        // between them.
        Headless_Reset();
        std::vector<std::string> args = {"--passes", "3"};
        if (record) args.insert(args.end(), {"--audio", m_dir.File("shot.wav")});
        ASSERT_EQ(Start(args), -1);
        PSoundDevice* device = Snd_Open(nullptr);
        const PAudioFormat fmt = PcmFormat();
        const std::vector<int16_t> pcm(400, 100);
        PSoundBuffer* shot = Snd_CreateBuffer(device, fmt, pcm.data(), 800);
        ASSERT_NE(shot, nullptr);
        Snd_Play(shot, false);
        Pass();
        EXPECT_EQ(Snd_GetStatus(shot), SND_STATUS_PLAYING) << record;
        // 15 ms at 22050 Hz is 330.75 samples, cut to 330. The position counts samples; in bytes
        // it would be 660.
        EXPECT_EQ(Snd_GetPosition(shot), 330u) << record;
        Pass();
        // After 30 ms the clock stands past sample 400, so the sound has ended by itself without a
        // call to Snd_Stop.
        EXPECT_EQ(Snd_GetStatus(shot), 0u) << record;
        Snd_Close(device);
        Driver_Finish(0);
    }
}

TEST_F(DriverTest, AudioWithoutADeviceIsSilenceOfTheRightLength) {
    const std::string wav = m_dir.File("silent.wav");
    // Set after the reset in SetUp, which runs first; the reset in TearDown follows before the
    // next test.
    Headless_SetSoundAvailable(false);
    ASSERT_EQ(Start({"--passes", "2", "--audio", wav}), -1);
    EXPECT_EQ(Snd_Open(nullptr), nullptr);
    RunToQuit();
    Driver_Finish(0);
    const std::string file = TempDir::Read(wav);
    ASSERT_EQ(file.size(), 44u + 2 * 661);  // 30 ms
    // With no device to mix from, the capture still keeps time and is filled with zero samples.
    EXPECT_EQ(file.substr(44), std::string(2 * 661, '\0'));
}

TEST_F(DriverTest, ExitFlushesTheTraceAndTheAudio) {
    const std::string trace = m_dir.File("exit.jsonl");
    const std::string wav = m_dir.File("exit.wav");
    // The braces run in a child process, so Sys_Exit does not end the test program and the files
    // it wrote can be read here afterwards. Status 99 marks a start that failed, so it cannot be
    // taken for the expected 1.
    EXPECT_EXIT(
        {
            if (Start({"--passes", "9", "--trace", trace, "--audio", wav}, false) != -1) std::_Exit(99);
            Pass();
            Pass();
            Sys_Exit(1);
        },
        testing::ExitedWithCode(1), "");
    // Two of the nine passes had run, so two whole lines and 30 ms of sound must be on disk,
    // although Driver_Finish was not called by the test.
    EXPECT_EQ(Lines(TempDir::Read(trace)).size(), 2u);
    EXPECT_EQ(TempDir::Read(wav).size(), 44u + 2 * 661);
}

TEST_F(DriverTest, AGameThatIgnoresTheQuitRequestIsStopped) {
    // With no options the quit request comes after the first pass. The loop never looks at it, so
    // only the driver can end the child, with status 3.
    EXPECT_EXIT(
        {
            if (Start({}, false) != -1) std::_Exit(99);
            for (;;) Pass();
        },
        testing::ExitedWithCode(3), "did not end after the quit request");
}

TEST_F(DriverTest, AnOutputFileThatCannotBeWrittenEndsTheRunWithItsOwnStatus) {
    // Found at the start, a file that cannot be written is a bad command line
    // (2); found during the run, the run ends the orderly way with status 4.
    const std::string gone = m_dir.File("gone");
    const struct {
        // The wording matters: a text that begins with "trace" is expected to stop after one pass,
        // any other after all five.
        const char* what;
        // /dev/full is a Linux device that can be opened but refuses each write for lack of space.
        // A trace there passes the start and fails at its first line, while audio is refused at
        // the start.
        std::vector<std::string> args;
        bool removeDirDuringRun;
        int startStatus;   // -1: the run starts
        int finishStatus;  // of a game that ended with 0
        const char* message;
    } cases[] = {
        {"trace on a full disk", {"--passes", "5", "--trace", "/dev/full"}, false, -1, 4,
         "cannot write the trace /dev/full"},
        {"audio on a full disk", {"--passes", "5", "--audio", "/dev/full"}, false, 2, 0,
         "cannot write the audio file /dev/full"},
        {"audio whose directory went away", {"--passes", "5", "--audio", gone + "/out.wav"}, true, -1, 4,
         "cannot write the audio file"},
        {"both fine", {"--passes", "5", "--trace", m_dir.File("t.jsonl"), "--audio", m_dir.File("a.wav")}, false,
         -1, 0, nullptr},
    };
    for (const auto& c : cases) {
        Headless_Reset();
        // Made anew for each case, because an earlier one may have removed it.
        std::filesystem::create_directories(gone);
        ASSERT_EQ(Start(c.args), c.startStatus) << c.what << ": " << m_err;
        if (c.startStatus >= 0) {
            EXPECT_NE(m_err.find(c.message), std::string::npos) << c.what << ": " << m_err;
            // The run never started, so there are no passes to play and no finish status to
            // compare.
            continue;
        }
        // Done only now because the directory must exist when Start checks the audio path.
        if (c.removeDirDuringRun) std::filesystem::remove_all(gone);
        // Start has already closed its own capture, so messages from the run and from its end need
        // a second one.
        testing::internal::CaptureStderr();
        const int passes = RunToQuit();
        // The game reports 0, and the driver replaces that with 4 when an output file failed.
        const int status = Driver_Finish(0);
        m_err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.finishStatus) << c.what;
        if (c.message) {
            EXPECT_NE(m_err.find(c.message), std::string::npos) << c.what << ": " << m_err;
        } else {
            // A run whose files were all written must leave standard error empty.
            EXPECT_EQ(m_err, "") << c.what;
        }
        // A trace that fails ends the run at once, not after the last pass.
        EXPECT_EQ(passes, std::string(c.what).rfind("trace", 0) == 0 ? 1 : 5) << c.what;
    }
}
