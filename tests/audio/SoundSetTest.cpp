/*
 * Tests the game's whole set of sounds: which file each index loads, which sounds loop, and how
 * play, stop and pause act on them together. The system has to be initialized before the set loads
 * from it, since the set creates its buffers on the system's device. Most tests serve generated
 * waves whose length and level identify the file, and then read the state back from the buffers or
 * the event log. The last test serves nothing and loads the real files from data/, or is skipped
 * when that directory is absent.
 */
#include "audio/SoundSet.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <iterator>
#include <string>

#include "AudioTestUtil.h"
#include "audio/SoundSystem.h"

using namespace audiotest;

namespace {

class SoundSetTest : public AudioTest {
protected:
    void TearDown() override {
        // The set lets go of its buffers while the device that made them still exists.
        m_set.Release();
        m_system.Release();
        AudioTest::TearDown();
    }
    // Serves the thirteen files of the set; file k of FILES holds 100 + k
    // samples, so each index shows which file it got.
    void ServeAll(const char* skip = nullptr) {
        for (int k = 0; k < int(std::size(FILES)); ++k) {
            // The skipped file is simply not served, which makes it missing for the loader.
            if (skip && std::string(FILES[k]) == skip) continue;
            // File k also has the constant level 1000 + k, so mixed output can be traced to a file
            // as well.
            files.Serve(FILES[k], MonoWav(std::vector<int16_t>(100 + k, int16_t(1000 + k))));
        }
    }
    static constexpr const char* FILES[] = {
        "data\\materialize.wav", "data\\super_warning.wav", "data\\ghost_die.wav", "data\\player_die.wav",
        "data\\reg_pill.wav",    "data\\super_pill.wav",    "data\\winlevel.wav",  "data\\1up.wav",
        "data\\bonus_start.wav", "data\\bonus_end.wav",     "data\\bonus_eat.wav", "data\\music1.wav",
        "data\\music2.wav",
    };
    // Needs a loaded set and an index below SND_COUNT, as the buffer is reached through the wave.
    uint32_t Position(int index) const { return Snd_GetPosition(m_set.GetWave(index)->GetBuffer()); }
    uint32_t Status(int index) const { return Snd_GetStatus(m_set.GetWave(index)->GetBuffer()); }
    std::vector<int16_t> Mix(uint32_t frames) {
        std::vector<int16_t> out(frames);
        Snd_Mix(m_system.GetDirectSound(), out.data(), frames);
        return out;
    }
    // Declared before m_set, so it is destroyed after it.
    CSoundSystem m_system;
    CSoundSet m_set;
};

TEST_F(SoundSetTest, WithoutADeviceEveryCallIsANoOp) {
    Headless_SetSoundAvailable(false);
    m_system.Init();
    ASSERT_EQ(m_system.GetDirectSound(), nullptr);
    // Nothing is served: touching a file would end the game.
    for (int phase = 0; phase < 2; ++phase) {  // before Load, and after it
        EXPECT_FALSE(m_set.IsEnabled());
        // Runs one step past both ends, so the out-of-range indices -1 and SND_COUNT are covered
        // too.
        for (int i = -1; i <= SND_COUNT; ++i) {
            m_set.Play(i);
            m_set.Pause(i, 1);
            m_set.Pause(i, 0);
            m_set.Stop(i);
        }
        m_set.PauseAll(1);
        m_set.PauseAll(0);
        // Load comes last in the loop body, which makes the first pass the state before loading
        // and the second the state after it.
        EXPECT_NO_THROW(m_set.Load(&m_system));
    }
    EXPECT_TRUE(EventLog::Events().empty());
    EXPECT_EQ(Headless_GetMessageCount(), 0);
    m_set.Release();
    m_set.Release();
}

TEST_F(SoundSetTest, EachIndexGetsItsFileAndLoopFlag) {
    ServeAll();
    m_system.Init();
    ASSERT_EQ(FatalMessageOf([&] { m_set.Load(&m_system); }), "");
    ASSERT_TRUE(m_set.IsEnabled());
    const struct {
        int index;
        uint32_t length;  // 100 + the file's place in FILES
        bool loops;
    } table[] = {
        {SND_MATERIALIZE + 0, 100, false}, {SND_MATERIALIZE + 1, 100, false},
        {SND_MATERIALIZE + 2, 100, false}, {SND_MATERIALIZE + 3, 100, false},
        {SND_SUPER_WARNING, 101, false},   {SND_GHOST_DIE + 0, 102, false},
        {SND_GHOST_DIE + 1, 102, false},   {SND_GHOST_DIE + 2, 102, false},
        {SND_GHOST_DIE + 3, 102, false},   {SND_PLAYER_DIE, 103, false},
        {SND_REG_PILL, 104, false},        {SND_SUPER_PILL, 105, false},
        {SND_WIN_LEVEL, 106, false},       {SND_1UP, 107, false},
        {SND_BONUS_START, 108, false},     {SND_BONUS_END, 109, false},
        {SND_BONUS_EAT, 110, false},       {SND_MUSIC1, 111, true},
        {SND_MUSIC2, 112, true},
    };
    // These two checks keep the table complete and in index order; a sound added to the set fails
    // here until it has a row.
    ASSERT_EQ(std::size(table), size_t(SND_COUNT));
    for (int i = 0; i < SND_COUNT; ++i) ASSERT_EQ(table[i].index, i);
    for (const auto& row : table) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(Snd_GetLength(m_set.GetWave(row.index)->GetBuffer()), row.length);
        m_set.Play(row.index);
        EXPECT_EQ(Status(row.index), row.loops ? SND_STATUS_PLAYING | SND_STATUS_LOOPING : SND_STATUS_PLAYING);
        // Each sound is stopped again, the music loops included, so the mix further down contains
        // only the two ghosts.
        m_set.Stop(row.index);
    }
    // Copies are separate buffers: two ghosts sound at once.
    EXPECT_NE(m_set.GetWave(SND_GHOST_DIE)->GetBuffer(), m_set.GetWave(SND_GHOST_DIE + 1)->GetBuffer());
    EventLog::Clear();
    m_set.Play(SND_GHOST_DIE + 0);
    m_set.Play(SND_GHOST_DIE + 1);
    // Both copies come from file 2 at level 1002, so hearing both gives 2004. A shared buffer
    // would give 1002.
    EXPECT_EQ(Mix(1), (std::vector<int16_t>{2 * 1002}));
    EXPECT_EQ(m_set.GetWave(SND_COUNT), nullptr);
}

TEST_F(SoundSetTest, MissingLastMusicEndsTheGameAfterTheOthersLoaded) {
    // From an empty directory, so a generated data/ cannot stand in.
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    mkdir("audio_empty_dir", 0755);
    ASSERT_EQ(chdir("audio_empty_dir"), 0);
    ServeAll("data\\music2.wav");
    m_system.Init();
    const std::string message = FatalMessageOf([&] { m_set.Load(&m_system); });
    // The working directory belongs to the whole process, so it is restored before the results are
    // checked and before another test can run.
    ASSERT_EQ(chdir(here), 0);
    rmdir("audio_empty_dir");
    EXPECT_EQ(message, "0: Wave file is bad!");
    // Loading goes through the sounds in order, so the music before the missing file already has
    // its buffer when the fatal error comes.
    EXPECT_NE(m_set.GetWave(SND_MUSIC1)->GetBuffer(), nullptr);
    EXPECT_EQ(m_set.GetWave(SND_MUSIC2)->GetBuffer(), nullptr);
}

TEST_F(SoundSetTest, PauseDialogResumesOnlyTheEffectsThatWerePlaying) {
    ServeAll();
    m_system.Init();
    m_set.Load(&m_system);
    m_set.Play(SND_MUSIC1);
    m_set.Play(SND_MUSIC2);
    m_set.Play(SND_SUPER_WARNING);
    Mix(40);
    EventLog::Clear();
    // The indices up to SND_BONUS_EAT are the effects; the two music tracks follow them.
    for (int i = 0; i < SND_BONUS_EAT + 1; ++i) m_set.Pause(i, 1);  // the effects only
    Mix(30);
    EXPECT_EQ(Position(SND_SUPER_WARNING), 40u);
    EXPECT_EQ(Position(SND_MUSIC1), 70u) << "the music stopped for the pause";
    m_set.PauseAll(0);
    // Only the warning was playing, so the other paused effects leave no event. PauseAll(0) also
    // reaches the music, which was never paused and gets no event either. The event index equals
    // the sound index because the set creates one buffer for each index in order.
    EXPECT_EQ(EventLog::Events(), (Ev{{SND_SUPER_WARNING, SND_EVENT_STOP}, {SND_SUPER_WARNING, SND_EVENT_RESUME}}));
    Mix(10);
    // 40 before the pause plus 10 after it; the 30 frames mixed in between did not count.
    EXPECT_EQ(Position(SND_SUPER_WARNING), 50u);
}

// The generated game data --------------------------------------------------

bool DataDirExists() {
    struct stat st;
    return stat("data", &st) == 0 && S_ISDIR(st.st_mode);
}

double Rms(const std::vector<int16_t>& s) {
    // Squares are summed in double because a few loud 16-bit samples would overflow an int. The
    // empty case is handled apart to avoid dividing by zero.
    double power = 0;
    for (int16_t v : s) power += double(v) * v;
    return s.empty() ? 0 : std::sqrt(power / s.size());
}

TEST_F(SoundSetTest, GeneratedSoundsLoadMixAndRestart) {
    if (!DataDirExists())
        GTEST_SKIP() << "no data/ in the run directory: build the assets (tools/mkassets) first";
    m_system.Init();
    ASSERT_EQ(FatalMessageOf([&] { m_set.Load(&m_system); }), "") << "data/ holds an unusable sound";
    ASSERT_TRUE(m_set.IsEnabled());
    for (int i = 0; i < SND_COUNT; ++i) {
        SCOPED_TRACE(CSoundSet::FileName(i));
        const PSoundBuffer* b = m_set.GetWave(i)->GetBuffer();
        ASSERT_NE(b, nullptr);
        // 22050 / 50 is 441 samples.
        EXPECT_GE(Snd_GetLength(b), SND_DEVICE_RATE / 50) << "shorter than 20 ms";
    }

    m_set.Play(SND_MUSIC1);
    m_set.Play(SND_MUSIC2);
    m_set.Play(SND_REG_PILL);
    const uint32_t pill = Snd_GetLength(m_set.GetWave(SND_REG_PILL)->GetBuffer());
    // Half the length, so the effect is still playing when it is started again below.
    const uint32_t part = pill / 2;
    EXPECT_GT(Rms(Mix(part)), 100.0) << "the mix is silent";

    // A second play starts the effect over.
    EventLog::Clear();
    m_set.Play(SND_REG_PILL);
    EXPECT_EQ(Position(SND_REG_PILL), 0u);
    // Playing a sound that is already playing shows up as a stop followed by a start from zero.
    EXPECT_EQ(EventLog::Events(), (Ev{{SND_REG_PILL, SND_EVENT_STOP}, {SND_REG_PILL, SND_EVENT_START}}));

    // Paused, it holds its place; resumed, it goes on from there.
    Mix(part / 2);
    const uint32_t at = Position(SND_REG_PILL);
    EXPECT_EQ(at, part / 2);
    m_set.Pause(SND_REG_PILL, 1);
    Mix(part);
    EXPECT_EQ(Position(SND_REG_PILL), at);
    m_set.PauseAll(0);
    EXPECT_EQ(Status(SND_REG_PILL), SND_STATUS_PLAYING);
    EXPECT_EQ(EventLog::Events().back(), std::make_pair(SND_REG_PILL, SND_EVENT_RESUME));
    Mix(10);
    EXPECT_EQ(Position(SND_REG_PILL), at + 10);

    // The music goes round its end and keeps sounding.
    const uint32_t music = Snd_GetLength(m_set.GetWave(SND_MUSIC1)->GetBuffer());
    // Mixes at least the music's length plus one second, in tenths of a second. Wherever the music
    // stood before, it passes its end at least once.
    for (uint32_t done = 0; done < music + SND_DEVICE_RATE; done += SND_DEVICE_RATE / 10) Mix(SND_DEVICE_RATE / 10);
    EXPECT_EQ(Status(SND_MUSIC1), SND_STATUS_PLAYING | SND_STATUS_LOOPING);
    EXPECT_EQ(Status(SND_MUSIC2), SND_STATUS_PLAYING | SND_STATUS_LOOPING);
    EXPECT_EQ(Status(SND_REG_PILL), 0u) << "the effect did not end";
    EXPECT_GT(Rms(Mix(SND_DEVICE_RATE / 2)), 100.0) << "the music went silent after a loop";
}

}  // namespace
