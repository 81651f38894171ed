// The settings file belongs to the desktop program: the headless driver's
// output must not depend on what a player chose.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/DriverRun.h"

namespace {

// Reads the whole file in binary, so no byte is translated. A file that cannot be opened gives an
// empty string, which the size check on the audio below turns into a failure.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SettingsFile, TheHeadlessDriverNeverReadsOrWritesIt) {
    if (!Scenario::HaveData()) GTEST_SKIP() << "no generated data";
    Scenario s;
    const std::string config = s.Dir() + "/config";
    mkdir(config.c_str(), 0700);
    mkdir((config + "/vornix").c_str(), 0700);
    const std::string cfg = config + "/vornix/vornix.cfg";
    // With both volumes at 0, a driver that obeyed this file would write a silent WAV, and the
    // comparison of the two runs would fail.
    const std::string quiet = "music_volume = 0\nsound_volume = 0\nfullscreen = 0\nwindow_scale = 1\n";
    std::ofstream(cfg) << quiet;

    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // A later setenv may invalidate the pointer from getenv, so the value is copied; oldConfig
    // then only tells set from unset.
    const std::string keep = oldConfig ? oldConfig : "";
    // Return starts a game: music, the menu click and the game's first sounds.
    const std::string script = "5 down RETURN\n9 up RETURN\n200 close\n";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const RunResult withFile = s.Run(script, "--audio with.wav");
    // The test never creates this directory, so its absence at the end shows that the driver made
    // none.
    setenv("XDG_CONFIG_HOME", (s.Dir() + "/nowhere").c_str(), 1);
    const RunResult without = s.Run(script, "--audio without.wav");
    if (oldConfig) setenv("XDG_CONFIG_HOME", keep.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");

    ASSERT_EQ(withFile.exitCode, 0) << withFile.err;
    ASSERT_EQ(without.exitCode, 0) << without.err;
    const std::string a = Slurp(s.Dir() + "/with.wav"), b = Slurp(s.Dir() + "/without.wav");
    // A plain PCM WAV header takes 44 bytes, so a longer file holds samples; the search for a
    // nonzero byte starts past it.
    ASSERT_GT(a.size(), 44u);
    EXPECT_TRUE(a == b) << "the settings file changed the driver's audio";
    EXPECT_NE(a.find_first_not_of('\0', 44), std::string::npos) << "the run was silent: nothing was compared";
    EXPECT_EQ(Slurp(cfg), quiet);
    struct stat st;
    EXPECT_NE(stat((s.Dir() + "/nowhere").c_str(), &st), 0) << "the driver made a settings directory";
}

}  // namespace
