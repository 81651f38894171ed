/*
 * Tests one wave sound from file to output: loading, the messages a bad file ends with, and then
 * play, stop, pause and release. A load parses the RIFF file, checks its format and creates a
 * buffer on the system's device, so the system must be initialized first. Failures arrive as fatal
 * messages, which the hook turns into exceptions and the tests compare as text; an empty message
 * means the load succeeded. After that the tests judge the sound by the samples mixed, the
 * buffer's position and the logged events. The last test takes its input from sox, if installed,
 * instead of the builders used elsewhere.
 */
#include "audio/WaveSound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "AudioTestUtil.h"
#include "audio/SoundSystem.h"

using namespace audiotest;

namespace {

// Ends a load when the file is missing or its chunks or format tag are not accepted.
constexpr const char* BAD = "0: Wave file is bad!";
// Ends a load when the file's layout passed but no buffer could be made, for example for 24-bit
// samples or empty data.
constexpr const char* NO_BUFFER = "Could not create sound buffer!";

class WaveSoundTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        // Follows the base SetUp, whose reset makes the headless device available again.
        m_system.Init();
        ASSERT_NE(m_system.GetDirectSound(), nullptr);
    }
    void TearDown() override {
        // Sound first, then the system that owns the device, then the platform. Tests that
        // released either one already are fine, since a repeated Release is allowed.
        m_wave.Release();
        m_system.Release();
        AudioTest::TearDown();
    }
    std::string LoadMessage(Bytes bytes, int loop = 0) {
        // The same name is served each time, so a later call replaces the file of the earlier one.
        files.Serve("data\\test.wav", std::move(bytes));
        return FatalMessageOf([&] { m_wave.Load(&m_system, "data\\test.wav", loop); });
    }
    std::vector<int16_t> Mix(uint32_t frames) {
        std::vector<int16_t> out(frames);
        Snd_Mix(m_system.GetDirectSound(), out.data(), frames);
        return out;
    }
    CSoundSystem m_system;
    CWaveSound m_wave;
};

// Ramps are easy to follow through positions: sample i is 10 * (i + 1).
std::vector<int16_t> Ramp(int n) {
    std::vector<int16_t> s(n);
    // Fits in 16 bits up to n = 3276, which gives 32760; the tests here stay at 10 or below.
    for (int i = 0; i < n; ++i) s[i] = int16_t(10 * (i + 1));
    return s;
}

TEST_F(WaveSoundTest, SecondInitIsFatal) {
    // SetUp has already called Init once, so this is the second call on the same system.
    EXPECT_EQ(FatalMessageOf([&] { m_system.Init(); }), "DirectSound has already been initialized!");
}

TEST_F(WaveSoundTest, LoadWithoutADeviceIsFatal) {
    // Never initialized, so it has no device. A null system below has to end with the same
    // message.
    CSoundSystem none;
    files.Serve("data\\test.wav", MonoWav({1, 2}));
    EXPECT_EQ(FatalMessageOf([&] { m_wave.Load(&none, "data\\test.wav", 0); }),
              "DirectSound has not been initialized!");
    EXPECT_EQ(FatalMessageOf([&] { m_wave.Load(nullptr, "data\\test.wav", 0); }),
              "DirectSound has not been initialized!");
}

TEST_F(WaveSoundTest, FilesOutsideTheAcceptedLayoutEndTheGame) {
    const Bytes fmt = Chunk("fmt ", Fmt(1, 22050, 16));
    const Bytes data = Chunk("data", Pcm16({1, 2, 3, 4}));
    const Bytes good = Riff("WAVE", {fmt, data});
    // 30 bytes are the 12 of the RIFF header, the 8 of the chunk header and 10 of the 16 format
    // bytes.
    Bytes truncated(good.begin(), good.begin() + 30);  // inside "fmt "
    const Bytes fmt16 = Fmt(1, 22050, 16);
    // Leaves out the last field, the bits per sample.
    const Bytes fmt14(fmt16.begin(), fmt16.begin() + 14);
    Bytes notRiff = good;
    notRiff[3] = 'X';
    const struct {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"empty file", Bytes(), BAD},
        {"not RIFF", notRiff, BAD},
        {"not WAVE", Riff("AVI ", {fmt, data}), BAD},
        {"fmt not first", Riff("WAVE", {Chunk("LIST", {1, 2, 3, 4}), fmt, data}), BAD},
        {"data before fmt", Riff("WAVE", {data, fmt}), BAD},
        {"no data chunk", Riff("WAVE", {fmt, Chunk("LIST", {1, 2})}), BAD},
        {"fmt of 14 bytes", Riff("WAVE", {Chunk("fmt ", fmt14), data}), BAD},
        {"float format", Riff("WAVE", {Chunk("fmt ", Fmt(1, 22050, 32, 3)), data}), BAD},
        {"extensible format", Riff("WAVE", {Chunk("fmt ", Fmt(1, 22050, 16, 0xFFFE)), data}), BAD},
        {"file cut inside fmt", truncated, BAD},
        {"24-bit PCM", Riff("WAVE", {Chunk("fmt ", Fmt(1, 22050, 24)), Chunk("data", {1, 2, 3})}),
         NO_BUFFER},
        {"no channels", Riff("WAVE", {Chunk("fmt ", Fmt(0, 22050, 16)), data}), NO_BUFFER},
        {"rate 0", Riff("WAVE", {Chunk("fmt ", Fmt(1, 0, 16)), data}), NO_BUFFER},
        {"empty data", Riff("WAVE", {fmt, Chunk("data", {})}), NO_BUFFER},
        {"file cut right after the data header", Riff("WAVE", {fmt, Chunk("data", {}, 400)}), NO_BUFFER},
    };
    // Where a row fails decides its message. A "fmt " chunk that is not first, is too short or has
    // a tag other than 1 counts as a bad file. Channels, rate, sample size and an empty payload
    // are left to buffer creation. The final row claims 400 bytes but has none, so it ends like
    // empty data.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadMessage(c.bytes), c.message);
        // A failed load leaves no buffer behind, which is why the rows can share m_wave without a
        // Release between them.
        EXPECT_EQ(m_wave.GetBuffer(), nullptr);
    }
}

TEST_F(WaveSoundTest, DamagedFilesLoadOrEndCleanly) {
    // Every cut and every header byte set to 0x00, 0x7F and 0xFF: the loader
    // either gets a buffer or ends with one of its messages, never reads
    // outside the file (checked by the sanitizer builds).
    const Bytes good = Riff("WAVE", {Chunk("fmt ", Fmt(2, 11025, 8)), Chunk("LIST", {1, 2, 3}),
                                     Chunk("data", {1, 2, 3, 4, 5, 6, 7, 8, 9})});
    std::vector<Bytes> damaged;
    // Cuts run from the empty file to one that lacks only the final pad byte.
    for (size_t cut = 0; cut < good.size(); ++cut) damaged.emplace_back(good.begin(), good.begin() + cut);
    // Stops 9 bytes before the end. The "data" payload begins at 56, so the headers and the first
    // sample byte are changed and the remaining samples are left alone.
    for (size_t at = 0; at < good.size() - 9; ++at) {
        for (uint8_t v : {0x00, 0x7F, 0xFF}) {
            Bytes b = good;
            b[at] = v;
            damaged.push_back(b);
        }
    }
    for (const Bytes& b : damaged) {
        const std::string message = LoadMessage(b);
        if (message.empty()) {
            EXPECT_NE(m_wave.GetBuffer(), nullptr);
        } else {
            EXPECT_TRUE(message == BAD || message == NO_BUFFER) << message;
        }
        // Some damaged files still load, for instance when only the pad byte is missing, so the
        // buffer has to go before the next one.
        m_wave.Release();
    }
}

TEST_F(WaveSoundTest, MissingFileIsABadWave) {
    // A missing file ends with the same message as a damaged one.
    EXPECT_EQ(FatalMessageOf([&] { m_wave.Load(&m_system, "data\\no_such_sound.wav", 0); }), BAD);
}

TEST_F(WaveSoundTest, SixteenByteFormatTakesNothingFromTheNextChunk) {
    ASSERT_EQ(LoadMessage(MonoWav({-7, 8, 9000})), "");
    // The 16-byte format has no cbSize field. Reading 18 bytes regardless would take the "da" of
    // the next chunk id and give 0x6164.
    EXPECT_EQ(m_wave.GetFormat().cbSize, 0) << "cbSize came from the \"data\" id";
    EXPECT_EQ(m_wave.GetFormat().nSamplesPerSec, 22050u);
    ASSERT_NE(m_wave.GetBuffer(), nullptr);
    m_wave.Play();
    EXPECT_EQ(Mix(4), (std::vector<int16_t>{-7, 8, 9000, 0}));
}

TEST_F(WaveSoundTest, DataChunkCutShortPlaysTheSamplesItHas) {
    const Bytes fmt = Chunk("fmt ", Fmt(1, 22050, 16));
    // The file ends inside a sample: the odd byte is not a sample.
    Bytes halfSample = Riff("WAVE", {fmt, Chunk("data", Pcm16({5, 6, 7}), 400)});
    // Three samples are 6 bytes; without the last one 5 remain, which is two whole samples and
    // half of a third.
    halfSample.pop_back();
    const struct {
        const char* name;
        Bytes bytes;
        std::vector<int16_t> plays;
    } cases[] = {
        {"data claims more than the file", Riff("WAVE", {fmt, Chunk("data", Pcm16({5, 6, 7}), 400)}), {5, 6, 7}},
        {"and the RIFF size too", Riff("WAVE", {fmt, Chunk("data", Pcm16({5, 6}), 4000)}, 5000), {5, 6}},
        {"cut inside a sample", halfSample, {5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(LoadMessage(c.bytes), "");
        EXPECT_EQ(Snd_GetLength(m_wave.GetBuffer()), c.plays.size());
        m_wave.Play();
        std::vector<int16_t> want = c.plays;
        // One extra frame is mixed and must be silent, which shows that nothing is played past the
        // samples in the file.
        want.push_back(0);
        EXPECT_EQ(Mix(uint32_t(want.size())), want);
        m_wave.Release();
    }
}

TEST_F(WaveSoundTest, LongerFormatAndOtherChunksBeforeDataAreSkipped) {
    Bytes fmt20 = Fmt(1, 22050, 16, 1, true);
    // The 18-byte format with cbSize 0 grows to 20 bytes. The loader has to move on by the stored
    // chunk size and not by the part it understands, then pass an odd LIST and a "fact" chunk.
    fmt20.insert(fmt20.end(), {0xAA, 0xBB});  // 20-byte chunk: the tail is not sample data
    ASSERT_EQ(LoadMessage(Riff("WAVE", {Chunk("fmt ", fmt20), Chunk("LIST", {'I', 'N', 'F', 'O', 'x'}),
                                        Chunk("fact", {1, 0, 0, 0}), Chunk("data", Pcm16({5, 6}))})),
              "");
    m_wave.Play();
    EXPECT_EQ(Mix(3), (std::vector<int16_t>{5, 6, 0}));
}

TEST_F(WaveSoundTest, PlayRestartsFromTheBeginning) {
    ASSERT_EQ(LoadMessage(MonoWav(Ramp(10))), "");
    m_wave.Play();
    Mix(4);
    // Unlike Snd_Play, which lets a playing buffer go on, this stops it, rewinds and starts again.
    // The position is 0 at once, before anything is mixed.
    m_wave.Play();
    EXPECT_EQ(Snd_GetPosition(m_wave.GetBuffer()), 0u);
    EXPECT_EQ(Mix(2), (std::vector<int16_t>{10, 20}));
    EXPECT_EQ(EventLog::Events(), (Ev{{0, SND_EVENT_START}, {0, SND_EVENT_STOP}, {0, SND_EVENT_START}}));
}

TEST_F(WaveSoundTest, PlayRestartsALoopThatIsPlaying) {
    ASSERT_EQ(LoadMessage(MonoWav(Ramp(3)), 1), "");
    m_wave.Play();
    EXPECT_EQ(Mix(5), (std::vector<int16_t>{10, 20, 30, 10, 20}));
    // After five frames the loop stands at its third sample. Starting over gives 10 first, where
    // going on would give 30.
    m_wave.Play();
    EXPECT_EQ(Mix(4), (std::vector<int16_t>{10, 20, 30, 10}));
    EXPECT_EQ(Snd_GetStatus(m_wave.GetBuffer()), SND_STATUS_PLAYING | SND_STATUS_LOOPING);
}

TEST_F(WaveSoundTest, StopKeepsThePosition) {
    ASSERT_EQ(LoadMessage(MonoWav(Ramp(10))), "");
    m_wave.Play();
    Mix(3);
    m_wave.Stop();
    EXPECT_EQ(Mix(2), (std::vector<int16_t>{0, 0}));
    // Stop does not rewind; the frames mixed while it was stopped do not move it either.
    EXPECT_EQ(Snd_GetPosition(m_wave.GetBuffer()), 3u);
}

TEST_F(WaveSoundTest, PausedOneShotResumesWhereItStoppedAndRunsToItsEnd) {
    ASSERT_EQ(LoadMessage(MonoWav(Ramp(6))), "");
    m_wave.Play();
    Mix(2);
    m_wave.Pause(1);
    EXPECT_EQ(Mix(3), (std::vector<int16_t>(3, 0)));
    m_wave.Pause(0);
    // Two samples were played before the pause, so four remain, followed by silence: the resumed
    // sound is still a one-shot. Running out adds no event.
    EXPECT_EQ(Mix(6), (std::vector<int16_t>{30, 40, 50, 60, 0, 0}));
    EXPECT_EQ(Snd_GetStatus(m_wave.GetBuffer()), 0u);
    EXPECT_EQ(EventLog::Events(), (Ev{{0, SND_EVENT_START}, {0, SND_EVENT_STOP}, {0, SND_EVENT_RESUME}}));
}

TEST_F(WaveSoundTest, PausedLoopResumesLooping) {
    ASSERT_EQ(LoadMessage(MonoWav(Ramp(3)), 1), "");
    m_wave.Play();
    Mix(2);
    m_wave.Pause(1);
    m_wave.Pause(0);
    // The pause came at position 2, so the last sample plays first and the wrap follows. Had the
    // loop flag been lost, silence would come after 30.
    EXPECT_EQ(Mix(4), (std::vector<int16_t>{30, 10, 20, 30}));
}

TEST_F(WaveSoundTest, PausingAStoppedSoundThenResumingPlaysNothing) {
    ASSERT_EQ(LoadMessage(MonoWav(Ramp(6))), "");
    // The first pair acts on a sound that was never started, the second on one that has ended.
    // Resuming must bring back only what a pause interrupted, so the single event is the START
    // from Play.
    m_wave.Pause(1);
    m_wave.Pause(0);
    m_wave.Play();
    Mix(6);  // runs out by itself
    m_wave.Pause(1);
    m_wave.Pause(0);
    EXPECT_EQ(Snd_GetStatus(m_wave.GetBuffer()), 0u);
    EXPECT_EQ(EventLog::Events(), (Ev{{0, SND_EVENT_START}}));
}

TEST_F(WaveSoundTest, ReleasedSoundIgnoresCallsInAnyOrder) {
    ASSERT_EQ(LoadMessage(MonoWav(Ramp(4))), "");
    m_wave.Release();
    m_wave.Release();
    // With the buffer gone, these calls have to do nothing: no crash and no event.
    m_wave.Play();
    m_wave.Pause(1);
    m_wave.Pause(0);
    m_wave.Stop();
    EXPECT_TRUE(EventLog::Events().empty());
    // The device may also go first: the sound then only forgets its buffer.
    CWaveSound other;
    files.Serve("data\\other.wav", MonoWav(Ramp(4)));
    other.Load(&m_system, "data\\other.wav", 0);
    // The reverse of the order in TearDown. Releasing the sound afterwards must not touch a buffer
    // whose device is already closed.
    m_system.Release();
    other.Release();
    EXPECT_EQ(other.GetBuffer(), nullptr);
}

// Real files from an independent writer -----------------------------------

bool HaveSox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }

Bytes ReadFile(const std::string& path) {
    // A file that cannot be opened reads as empty bytes.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 0.1 s sine of 441 Hz at half scale, written by sox with no dither.
Bytes SoxSine(uint32_t rate, int bits, int channels) {
    // Rate, sample size and channels are part of the name, so each variant has its own temporary
    // file, deleted once it is read.
    const std::string path = "audio_sox_" + std::to_string(rate) + "_" + std::to_string(bits) + "_" +
                             std::to_string(channels) + ".wav";
    // 8-bit samples in a WAVE file are unsigned and wider ones signed, hence the choice of
    // encoding. Without dither there is no added noise to disturb the measurements.
    const std::string cmd = "sox -D -n -r " + std::to_string(rate) + " -b " + std::to_string(bits) +
                            " -c " + std::to_string(channels) + " -e " +
                            (bits == 8 ? "unsigned-integer" : "signed-integer") + " " + path +
                            " synth 0.1 sine 441 vol 0.5 2>/dev/null";
    // A failed run gives empty bytes, which the caller's size check reports.
    if (std::system(cmd.c_str()) != 0) return Bytes();
    Bytes bytes = ReadFile(path);
    std::remove(path.c_str());
    return bytes;
}

TEST_F(WaveSoundTest, SoxVariantsAreConvertedToTheDeviceFormat) {
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed; the real-file variants are not checked";
    const struct {
        const char* name;
        uint32_t rate;
        int bits;
        int channels;
        bool listBeforeData;
        // One 8-bit step is 256 after widening, and 512 allows two neighbouring samples to be off
        // by one step each.
        int tolerance;  // extra step allowed by coarse samples
    } cases[] = {
        {"8-bit", 22050, 8, 1, false, 512},
        {"stereo", 22050, 16, 2, false, 0},
        {"44.1 kHz", 44100, 16, 1, false, 0},
        {"11.025 kHz", 11025, 16, 1, false, 0},
        {"LIST chunk before data", 22050, 16, 1, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = SoxSine(c.rate, c.bits, c.channels);
        // 44 bytes are the headers alone: 12 for RIFF, 24 for "fmt " and 8 for "data".
        ASSERT_GT(bytes.size(), 44u) << "sox wrote nothing";
        ASSERT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "fmt ");
        if (c.listBeforeData) {
            // Right after sox's 16-byte "fmt " chunk, with an odd payload.
            const Bytes list = Chunk("LIST", {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 3, 0, 0, 0, 'x', 'y', 0});
            // Offset 36 is 12 + 8 + 16, the end of the "fmt " chunk; the check on its id above
            // confirms where it starts.
            bytes.insert(bytes.begin() + 36, list.begin(), list.end());
            // The inserted chunk takes 24 bytes with its header and pad byte. With the old RIFF
            // size the form would end that much too early and cut the tone.
            const uint32_t riffSize = uint32_t(bytes.size() - 8);
            for (int i = 0; i < 4; ++i) bytes[4 + i] = uint8_t(riffSize >> (8 * i));
        }
        ASSERT_EQ(LoadMessage(bytes), "");
        const uint32_t length = Snd_GetLength(m_wave.GetBuffer());
        // A tenth of a second is 2205 device samples whatever the source rate; 2 samples of slack
        // cover rounding.
        EXPECT_NEAR(double(length), 0.1 * SND_DEVICE_RATE, 2.0);
        m_wave.Play();
        const std::vector<int16_t> out = Mix(length);
        // The tone itself, whatever the writer's phase: its loudness, its
        // pitch (a channel or rate mix-up moves it) and a smooth curve (a
        // sign or byte-order fault jumps).
        double power = 0;
        int crossings = 0, steepest = 0;
        for (uint32_t i = 0; i < length; ++i) {
            power += double(out[i]) * out[i];
            // The writer's very last samples are not part of the tone.
            if (i > 0 && i + 5 < length) {
                // Counts sign changes. A sine has two in each period, so 441 Hz over 0.1 s gives
                // about 88.
                crossings += (out[i - 1] < 0) != (out[i] < 0);
                steepest = std::max(steepest, std::abs(out[i] - out[i - 1]));
            }
        }
        const double amplitude = 0.5 * 32767.0;
        // A sine's RMS is its amplitude divided by the square root of two: 16383.5 gives about
        // 11585, with roughly 491 allowed either way.
        EXPECT_NEAR(std::sqrt(power / length), amplitude / std::sqrt(2.0), amplitude * 0.03);
        EXPECT_NEAR(crossings, 2 * 441 * 0.1, 2);
        // A sine is steepest at zero, where it moves by amplitude * 2 * pi * 441 / 22050 in one
        // sample, about 2059. With the ten percent margin the limit is 2264, plus the tolerance
        // for 8-bit input.
        EXPECT_LE(steepest, int(amplitude * 2 * 3.14159265358979 * 441 / SND_DEVICE_RATE * 1.1) + c.tolerance);
        m_wave.Release();
    }
}

}  // namespace
