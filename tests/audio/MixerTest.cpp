/*
 * Feeds small hand-made sample arrays to the Snd_ mixer and compares output, position, status and
 * events with exact expected values. A test creates buffers on a device, starts them, and pulls
 * frames with Snd_Mix; that call both yields the sum of what is playing and moves play positions
 * on, so the order of Play, Mix, Stop and seek is what gets measured. Most tests share the
 * fixture's device, while the volume test opens its own because it changes settings that belong to
 * no device. The last test runs a second device on a separate clock beside the fixture's and
 * expects both to agree.
 */
#include <numeric>

#include "AudioTestUtil.h"
#include "platform/AudioBackend.h"

using namespace audiotest;

namespace {

// Adds one open device to the hooks of AudioTest. Buffer indices in the event log count from 0 in
// each test, because the device is new each time.
class MixerTest : public AudioTest {
protected:
    void SetUp() override {
        // The base goes first: it resets the headless platform, and the device has to be opened on
        // the state left by that reset.
        AudioTest::SetUp();
        m_device = Snd_Open(nullptr);
        ASSERT_NE(m_device, nullptr);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even if the ASSERT in SetUp failed, so m_device can be null
        // here. The device closes before the base removes the hooks and resets the platform.
        Snd_Close(m_device);
        AudioTest::TearDown();
    }
    // Makes a buffer already in the device format, so output samples can be compared with the
    // input without any conversion. The size argument is in bytes, two for each sample.
    PSoundBuffer* Mono(const std::vector<int16_t>& samples) {
        return Snd_CreateBuffer(m_device, PcmFormat(), samples.data(),
                                uint32_t(samples.size() * 2));
    }
    std::vector<int16_t> Mix(uint32_t frames) {
        // The filler is not zero, so a mix that skipped a frame or added to the old contents would
        // show up instead of passing as silence.
        std::vector<int16_t> out(frames, 12345);
        Snd_Mix(m_device, out.data(), frames);
        return out;
    }
    PSoundDevice* m_device = nullptr;
};

TEST_F(MixerTest, NoDeviceWhenTheBackendHasNoOutput) {
    // Availability matters when a device is opened. m_device was opened in SetUp and stays valid
    // for TearDown.
    Headless_SetSoundAvailable(false);
    EXPECT_EQ(Snd_Open(nullptr), nullptr);
    // Everything on a null device or buffer is harmless.
    const int16_t s[2] = {1, 2};
    EXPECT_EQ(Snd_CreateBuffer(nullptr, PcmFormat(), s, 4), nullptr);
    EXPECT_FALSE(Snd_Play(nullptr, true));
    EXPECT_FALSE(Snd_Stop(nullptr));
    EXPECT_FALSE(Snd_SetPosition(nullptr, 0));
    EXPECT_EQ(Snd_GetStatus(nullptr), 0u);
    EXPECT_FALSE(Snd_SetPrimaryFormat(nullptr, PcmFormat()));
    Snd_DestroyBuffer(nullptr);
    Snd_Close(nullptr);
    // The sevens must be overwritten: mixing a null device still has to deliver silence, not leave
    // the caller's memory as it was.
    int16_t out[3] = {7, 7, 7};
    Snd_Mix(nullptr, out, 3);
    EXPECT_EQ(std::vector<int16_t>(out, out + 3), std::vector<int16_t>(3, 0));
    EXPECT_TRUE(EventLog::Events().empty());
}

TEST_F(MixerTest, PrimaryFormatIsOnlyTheDeviceFormat) {
    EXPECT_TRUE(Snd_SetPrimaryFormat(m_device, PcmFormat()));
    EXPECT_FALSE(Snd_SetPrimaryFormat(m_device, PcmFormat(2)));
    EXPECT_FALSE(Snd_SetPrimaryFormat(m_device, PcmFormat(1, 44100)));
}

TEST_F(MixerTest, UnusableFormatsAndSizesAreRefused) {
    // Starts from a format that is accepted and alters it, so a row fails for the reason in its
    // name. The "no channels" row also zeroes blockAlign to keep the two fields consistent with
    // each other.
    auto with = [](auto change) {
        PAudioFormat f = PcmFormat();
        change(f);
        return f;
    };
    const uint8_t data[16] = {};
    const struct {
        const char* name;
        PAudioFormat format;
        uint32_t bytes;
    } cases[] = {
        {"not PCM", with([](PAudioFormat& f) { f.formatTag = 3; }), 16},
        {"24-bit", PcmFormat(1, 22050, 24), 15},
        {"12-bit", with([](PAudioFormat& f) { f.bitsPerSample = 12; }), 16},
        {"no channels", with([](PAudioFormat& f) { f.channels = 0; f.blockAlign = 0; }), 16},
        {"three channels", PcmFormat(3), 12},
        {"rate 0", PcmFormat(1, 0), 16},
        {"rate above 192000", PcmFormat(1, 192001), 16},
        {"block align not channels x bytes", with([](PAudioFormat& f) { f.blockAlign = 4; }), 16},
        {"no bytes", PcmFormat(), 0},
        {"less than one frame", PcmFormat(2), 3},
    };
    // Sizes are chosen so that they do not cause the refusal by accident: 15 bytes are five 24-bit
    // frames and 12 bytes are two three-channel frames. In the last row the size is the point, as
    // a 16-bit stereo frame needs 4 bytes and gets 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Snd_CreateBuffer(m_device, c.format, data, c.bytes), nullptr);
    }
    EXPECT_EQ(Snd_CreateBuffer(m_device, PcmFormat(), nullptr, 16), nullptr);
    // 8000 samples at 1 Hz would be 176 million device samples.
    const std::vector<int16_t> slow(8000);
    EXPECT_EQ(Snd_CreateBuffer(m_device, PcmFormat(1, 1), slow.data(), 16000), nullptr);
    // The highest accepted rate. The 16 bytes are 8 samples, which span less than one device
    // sample (8 * 22050 / 192000 is about 0.92), and a buffer is still expected.
    EXPECT_NE(Snd_CreateBuffer(m_device, PcmFormat(1, 192000), data, 16), nullptr);
}

TEST_F(MixerTest, BuffersAreConvertedToTheDeviceFormatAtCreation) {
    const struct {
        const char* name;
        PAudioFormat format;
        Bytes data;
        std::vector<int16_t> expected;
    } cases[] = {
        {"8-bit is unsigned around 128", PcmFormat(1, 22050, 8), {0, 128, 255, 129},
         {-32768, 0, 32512, 256}},
        {"stereo is the mean of both sides", PcmFormat(2), Pcm16({1000, -3000, -32768, -32768, 32767, 32767}),
         {-1000, -32768, 32767}},
        {"8-bit stereo", PcmFormat(2, 22050, 8), {0, 255, 200, 100}, {-128, 5632}},
        {"half rate is interpolated", PcmFormat(1, 11025), Pcm16({0, 1000, -1000}),
         {0, 500, 1000, 0, -1000, -1000}},
        {"double rate keeps every other sample", PcmFormat(1, 44100), Pcm16({0, 100, 200, 300, 400}),
         {0, 200}},
        {"a trailing partial frame is dropped", PcmFormat(), {0x10, 0x00, 0x20}, {16}},
        {"the device format is kept sample for sample", PcmFormat(), Pcm16({0, 1, -1, 32767, -32768, 12345, -2}),
         {0, 1, -1, 32767, -32768, 12345, -2}},
    };
    // The expected values follow from widening first and averaging after. An 8-bit sample v
    // becomes (v - 128) * 256, so 255 gives 32512; the stereo pair 200, 100 gives 18432 and -7168,
    // whose mean is 5632. At half rate the last input sample has no successor to interpolate
    // towards and is repeated. At double rate five samples shrink to two.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PSoundBuffer* b = Snd_CreateBuffer(m_device, c.format, c.data.data(), uint32_t(c.data.size()));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Snd_GetLength(b), c.expected.size());
        Snd_Play(b, false);
        EXPECT_EQ(Mix(uint32_t(c.expected.size())), c.expected);
        Snd_DestroyBuffer(b);
    }
}

TEST_F(MixerTest, SecondOfAudioAtAnyRateLastsASecondOfDeviceSamples) {
    // Rates such as 48000 have no whole-number ratio to the device rate, so a rounding slip in the
    // length calculation would give one sample too many or too few.
    for (uint32_t rate : {8000u, 11025u, 44100u, 48000u, 96000u}) {
        SCOPED_TRACE(rate);
        std::vector<int16_t> second(rate, 1);
        PSoundBuffer* b = Snd_CreateBuffer(m_device, PcmFormat(1, rate), second.data(), rate * 2);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Snd_GetLength(b), SND_DEVICE_RATE);
        Snd_DestroyBuffer(b);
    }
}

TEST_F(MixerTest, PlayStopAndPositionGiveTheirEvents) {
    PSoundBuffer* a = Mono(std::vector<int16_t>(100, 1));
    PSoundBuffer* b = Mono(std::vector<int16_t>(100, 1));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    // b was created second, so its events carry index 1. It starts at position 0, which makes this
    // a START.
    Snd_Play(b, false);
    Mix(30);
    EXPECT_EQ(Snd_GetPosition(b), 30u);
    Snd_Play(b, true);  // already playing: goes on, now looping
    EXPECT_EQ(Snd_GetStatus(b), SND_STATUS_PLAYING | SND_STATUS_LOOPING);
    Snd_Stop(b);
    Snd_Stop(b);  // a stopped buffer stops silently
    EXPECT_EQ(Snd_GetStatus(b), 0u);
    EXPECT_EQ(Snd_GetPosition(b), 30u);
    Mix(10);
    EXPECT_EQ(Snd_GetPosition(b), 30u) << "a stopped buffer moved";
    // Position 30 makes this a RESUME. The loop flag comes from this call, so the looping set by
    // the earlier Play is gone.
    Snd_Play(b, false);
    EXPECT_EQ(Snd_GetStatus(b), SND_STATUS_PLAYING);
    Snd_Stop(b);
    EXPECT_TRUE(Snd_SetPosition(b, 0));
    Snd_Play(b, false);
    // 99 is the last sample of 100. A seek to the length itself is refused and leaves the position
    // alone.
    EXPECT_TRUE(Snd_SetPosition(a, 99));
    EXPECT_FALSE(Snd_SetPosition(a, 100));
    EXPECT_EQ(Snd_GetPosition(a), 99u);
    Snd_Play(a, false);

    // START or RESUME depends on the position alone: a never played before, yet from 99 it
    // resumes. The second Play and the second Stop of b add no entry.
    const Ev expected = {{1, SND_EVENT_START},  {1, SND_EVENT_STOP},  {1, SND_EVENT_RESUME},
                         {1, SND_EVENT_STOP},   {1, SND_EVENT_START}, {0, SND_EVENT_RESUME}};
    EXPECT_EQ(EventLog::Events(), expected);
}

TEST_F(MixerTest, IndexIsTheCreationOrderOnTheDevice) {
    const std::vector<int16_t> s(4, 1);
    PSoundBuffer* first = Mono(s);
    PSoundBuffer* second = Mono(s);
    Snd_DestroyBuffer(first);
    // Destroying the first buffer does not free its index: the third one gets 2, not 0.
    PSoundBuffer* third = Mono(s);
    Snd_Play(third, false);
    Snd_Play(second, false);
    EXPECT_EQ(EventLog::Events(), (Ev{{2, SND_EVENT_START}, {1, SND_EVENT_START}}));
}

TEST_F(MixerTest, OneShotStopsAtItsEndAndPlaysAgainFromTheStart) {
    PSoundBuffer* b = Mono({5, 6, 7});
    Snd_Play(b, false);
    EXPECT_EQ(Mix(6), (std::vector<int16_t>{5, 6, 7, 0, 0, 0}));
    EXPECT_EQ(Snd_GetStatus(b), 0u);
    // A finished one-shot rests at its length, a position that a seek would not accept. The next
    // Play rewinds from there and so reports START rather than RESUME.
    EXPECT_EQ(Snd_GetPosition(b), 3u);
    // Running out is not a stop by the game: no event.
    EXPECT_EQ(EventLog::Events(), (Ev{{0, SND_EVENT_START}}));
    Snd_Play(b, false);
    EXPECT_EQ(Mix(2), (std::vector<int16_t>{5, 6}));
    EXPECT_EQ(EventLog::Events().back(), std::make_pair(0, SND_EVENT_START));
}

TEST_F(MixerTest, SumSaturatesAtTheSixteenBitLimits) {
    PSoundBuffer* a = Mono({30000, -30000, 20000, 32767, -32768});
    PSoundBuffer* b = Mono({30000, -30000, -5000, 32767, -32768});
    PSoundBuffer* c = Mono({1, -1, 0, -32768, 32767});
    for (PSoundBuffer* x : {a, b, c}) Snd_Play(x, false);
    // Summed wide, clamped once: 32767 + 32767 - 32768 is 32766, not a
    // clamp-as-you-go -1.
    EXPECT_EQ(Mix(5), (std::vector<int16_t>{32767, -32768, 15000, 32766, -32768}));
}

TEST_F(MixerTest, LoopContinuesAtSampleZeroRightAfterItsLastSample) {
    // Lengths around the mixer's internal block, mixed in uneven pieces.
    for (uint32_t length : {1u, 7u, 255u, 256u, 257u, 1000u}) {
        SCOPED_TRACE(length);
        std::vector<int16_t> s(length);
        // Samples count up from 1, so a zero in the output means a gap at the seam and a wrong
        // value shows how far the loop slipped.
        std::iota(s.begin(), s.end(), int16_t(1));
        PSoundBuffer* b = Mono(s);
        ASSERT_NE(b, nullptr);
        Snd_Play(b, true);
        std::vector<int16_t> out;
        for (uint32_t piece : {1u, 5u, 300u, 1023u, 2u, 700u}) {
            std::vector<int16_t> part = Mix(piece);
            out.insert(out.end(), part.begin(), part.end());
        }
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(out[i], s[i % length]) << "at output sample " << i;
        }
        EXPECT_EQ(Snd_GetStatus(b), SND_STATUS_PLAYING | SND_STATUS_LOOPING);
        // The pieces add up to 2031 frames, so a loop of 1000 ends at 31 and a loop of 7 at 1.
        EXPECT_EQ(Snd_GetPosition(b), out.size() % length);
        // A loop does not end by itself; left alive, it would be added to the output of the next
        // length.
        Snd_DestroyBuffer(b);
    }
}

TEST_F(MixerTest, OverlappingBuffersMixSampleBySample) {
    PSoundBuffer* loop = Mono({100, 200});
    PSoundBuffer* shot = Mono({1, 2, 3});
    Snd_Play(loop, true);
    Mix(1);
    Snd_Play(shot, false);
    // The loop has played one sample and goes on with 200, while the one-shot begins at the first
    // frame of this mix: 200 + 1, 100 + 2, 200 + 3, then the loop alone.
    EXPECT_EQ(Mix(5), (std::vector<int16_t>{201, 102, 203, 100, 200}));
    // Destroying a buffer that is still playing must take it out of the mix.
    Snd_DestroyBuffer(loop);
    EXPECT_EQ(Mix(2), (std::vector<int16_t>{0, 0}));
}


TEST(MixerVolumeTest, VolumesScaleMusicAndEffectsApart) {
    struct Case {
        const char* name;
        int music, sound;
        std::vector<int16_t> out;  // loop {1000, -2000} + one-shot {300, 600}
    } cases[] = {
        {"both full: the plain sum", 100, 100, {1300, -1400, 1000, -2000}},
        {"music at 50 %: half", 50, 100, {800, -400, 500, -1000}},
        {"effects at 50 %: half", 100, 50, {1150, -1700, 1000, -2000}},
        {"music off", 0, 100, {300, 600, 0, 0}},
        {"effects off", 100, 0, {1000, -2000, 1000, -2000}},
        {"out of range is clamped", 250, -5, {1000, -2000, 1000, -2000}},
    };
    // The two buffers differ only in samples and loop flag, so the flag is what puts one under the
    // music volume and the other under the sound volume. With music at 50 the first frame is 500 +
    // 300. In the last row 250 counts as 100 and -5 as 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Snd_SetVolumes takes no device, so its values would outlive Snd_Close and reach the next
        // row without this reset.
        Headless_Reset();
        PSoundDevice* device = Snd_Open(nullptr);
        ASSERT_NE(device, nullptr);
        const int16_t music[2] = {1000, -2000}, effect[2] = {300, 600};
        PSoundBuffer* loop = Snd_CreateBuffer(device, PcmFormat(), music, sizeof music);
        PSoundBuffer* shot = Snd_CreateBuffer(device, PcmFormat(), effect, sizeof effect);
        Snd_SetVolumes(c.music, c.sound);
        Snd_Play(loop, true);
        Snd_Play(shot, false);
        std::vector<int16_t> out(4);
        Snd_Mix(device, out.data(), 4);
        EXPECT_EQ(out, c.out);
        Snd_Close(device);
    }
    // The reset restores full volume.
    Headless_Reset();
    PSoundDevice* device = Snd_Open(nullptr);
    const int16_t s[1] = {-7};
    PSoundBuffer* b = Snd_CreateBuffer(device, PcmFormat(), s, sizeof s);
    Snd_Play(b, true);
    int16_t out = 0;
    Snd_Mix(device, &out, 1);
    // At full volume even a small negative sample has to pass unchanged, with no rounding towards
    // zero or down.
    EXPECT_EQ(out, -7);
    Snd_Close(device);
    Headless_Reset();
}

}  // namespace

// A device on the game's clock: the play state the game sees moves only with
// the clock, exactly as mixing the same samples would move it, while the
// output plays a copy that follows plays, stops and seeks.
TEST_F(MixerTest, OnTheGameClockThePlayStateMovesAsMixingWould) {
    PSoundDevice* clocked = Snd_Open(nullptr);
    ASSERT_NE(clocked, nullptr);
    // Only this device changes over; m_device keeps moving by mixing and serves as the reference.
    Snd_UseGameClock(clocked);
    std::vector<int16_t> ramp(100);
    std::iota(ramp.begin(), ramp.end(), int16_t(1));
    struct Pair {
        PSoundBuffer* mixed;
        PSoundBuffer* clocked;
    };
    // Read together with lengths: a one-shot and a loop of 100, a loop of 7, and a one-shot of a
    // single sample.
    const bool loops[] = {false, true, true, false};
    const uint32_t lengths[] = {100, 100, 7, 1};
    std::vector<Pair> pairs;
    for (int i = 0; i < 4; ++i) {
        const std::vector<int16_t> s(ramp.begin(), ramp.begin() + lengths[i]);
        Pair p{Mono(s), Snd_CreateBuffer(clocked, PcmFormat(), s.data(), uint32_t(s.size() * 2))};
        ASSERT_TRUE(p.mixed && p.clocked);
        Snd_Play(p.mixed, loops[i]);
        Snd_Play(p.clocked, loops[i]);
        pairs.push_back(p);
    }
    // Steps across ends, exact ends and many laps of a short loop.
    for (uint32_t step : {30u, 70u, 1u, 250u, 0u, 3u, 100000u}) {
        // Both devices get the same number of samples, one by mixing and one by its clock. The
        // first two steps add up to 100, the exact end of the longer sounds; step 0 must change
        // nothing.
        Mix(step);
        Snd_AdvanceClock(clocked, step);
        for (size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(Snd_GetStatus(pairs[i].clocked), Snd_GetStatus(pairs[i].mixed)) << i << " after " << step;
            EXPECT_EQ(Snd_GetPosition(pairs[i].clocked), Snd_GetPosition(pairs[i].mixed)) << i << " after " << step;
        }
    }

    // Mixing the output does not move the play state...
    for (const Pair& p : pairs) Snd_Stop(p.clocked);
    PSoundBuffer* tone = pairs[0].clocked;
    // The tone ran out at 100 in the steps above. Sample i of the ramp is i + 1, so from 90 the
    // output gives 91 to 100 in ten frames and then silence.
    Snd_SetPosition(tone, 90);
    Snd_Play(tone, false);
    std::vector<int16_t> out(20, 0);
    Snd_Mix(clocked, out.data(), 20);
    EXPECT_EQ(out[0], 91) << "the output plays from the seek";
    EXPECT_EQ(out[9], 100);
    EXPECT_EQ(out[10], 0) << "and ends at the sound's end";
    EXPECT_EQ(Snd_GetStatus(tone), SND_STATUS_PLAYING) << "the game's clock has not moved";
    EXPECT_EQ(Snd_GetPosition(tone), 90u);
    // ...and a stop silences the output at once.
    Snd_SetPosition(tone, 0);
    Snd_Play(tone, false);
    Snd_Stop(tone);
    Snd_Mix(clocked, out.data(), 20);
    EXPECT_EQ(out, std::vector<int16_t>(20, 0));
    Snd_Close(clocked);
}
