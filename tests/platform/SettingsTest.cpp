#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/InputDevice.h"
#include "support/TempDir.h"

namespace {

PSettings Changed() {
    PSettings s;
    s.musicVolume = 35;
    s.soundVolume = 0;
    s.fullscreen = false;
    s.windowScale = 2;
    return s;
}

// Left on Q and A, Up's first key on LEFT (swapped), Back on pad X.
PSettings Rebound() {
    PSettings s = Changed();
    s.bindings.keys[BIND_LEFT][0] = SC_Q;
    s.bindings.keys[BIND_LEFT][1] = SC_A;
    s.bindings.keys[BIND_UP][0] = SC_LEFT;
    s.bindings.pad[BIND_BACK] = PAD_X;
    return s;
}

TEST(SettingsTest, SaveThenLoadGivesTheSameSettingsInPlainLines) {
    TempDir dir;
    const std::string path = dir.Path() + "/config/vornix/vornix.cfg";  // directories made on the way
    std::string warning;
    ASSERT_TRUE(Settings_Save(path, Changed(), &warning)) << warning;
    const std::string text = TempDir::Read(path);
    for (const char* line : {"music_volume = 35\n", "sound_volume = 0\n", "fullscreen = 0\n", "window_scale = 2\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
    PSettings back;
    EXPECT_TRUE(Settings_Load(path, back, &warning));
    EXPECT_EQ(back, Changed());
    // Saved again over the old file: replaced whole, no temporary left.
    PSettings louder = Changed();
    louder.musicVolume = 100;
    ASSERT_TRUE(Settings_Save(path, louder, &warning)) << warning;
    EXPECT_TRUE(Settings_Load(path, back, &warning));
    EXPECT_EQ(back, louder);
    struct stat st;
    EXPECT_NE(stat((path + ".tmp" + std::to_string(long(getpid()))).c_str(), &st), 0);
}

TEST(SettingsTest, ParseTakesKnownKeysAndIgnoresTheRest) {
    struct Case {
        const char* name;
        const char* text;
        PSettings want;
    } cases[] = {
        {"empty file: the defaults", "", PSettings()},
        {"spaces, tabs, CR LF, comments, blank lines",
         "# mine\r\n\r\n  music_volume\t=\t35  \r\nsound_volume=0\nfullscreen = 0\n\nwindow_scale = 2", Changed()},
        {"unknown keys ignored, even with odd values", "colour = blue\nmusic_volume = 35\nfuture_key = -3 x\n"
         "sound_volume = 0\nfullscreen = 0\nwindow_scale = 2\n", Changed()},
        {"the last of a repeated key wins", "music_volume = 1\nmusic_volume = 35\nsound_volume = 0\n"
         "fullscreen = 0\nwindow_scale = 2\n", Changed()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PSettings s;
        std::string why;
        EXPECT_TRUE(Settings_Parse(c.text, s, &why)) << why;
        EXPECT_EQ(s, c.want);
    }
    // What the game writes, it reads back, the keys too.
    for (const PSettings& written : {Changed(), Rebound()}) {
        PSettings s;
        EXPECT_TRUE(Settings_Parse(Settings_Format(written), s, nullptr));
        EXPECT_EQ(s, written);
    }
    PSettings s = Changed();
    EXPECT_TRUE(Settings_Parse("keys_left = Q\tA\nkeys_up = LEFT NONE\npad_back = X\n", s, nullptr));
    EXPECT_EQ(s, Rebound());
}

TEST(SettingsTest, ADamagedFileIsIgnoredWholeWithAWarning) {
    TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a line without =", "music_volume = 35\nloud\n"},
        {"a volume above 100", "music_volume = 101\n"},
        {"a negative volume", "sound_volume = -1\n"},
        {"not a number", "sound_volume = half\n"},
        {"trailing junk", "music_volume = 35 %\n"},
        {"fullscreen neither 0 nor 1", "fullscreen = yes\n"},
        {"a scale too large", "window_scale = 99\n"},
        {"an empty key", " = 3\n"},
        {"a key given to two actions", "keys_up = LEFT NONE\n"},
        {"an action left without a key", "keys_pause = NONE NONE\n"},
        {"a key the game keeps for itself", "keys_left = F1 NONE\n"},
        {"a key name the game does not know", "keys_left = LEFTY NONE\n"},
        {"one key only", "keys_left = LEFT\n"},
        {"a button given to two actions", "pad_back = A\n"},
        {"a button the game does not know", "pad_left = TRIGGER\n"},
        {"binary junk", std::string("music_volume = 35\n\0\x01\xff", 21)},
        {"far too long for a settings file", std::string(5000, '#')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir::Write(dir.File("vornix.cfg"), c.bytes);
        PSettings s = Changed();
        std::string warning;
        EXPECT_FALSE(Settings_Load(dir.File("vornix.cfg"), s, &warning));
        EXPECT_EQ(s, PSettings()) << "the defaults, not part of the file";
        EXPECT_NE(warning.find(dir.File("vornix.cfg")), std::string::npos) << warning;
    }
    // A directory where the file should be is no file either.
    mkdir(dir.File("dir.cfg").c_str(), 0700);
    PSettings s;
    std::string warning;
    EXPECT_FALSE(Settings_Load(dir.File("dir.cfg"), s, &warning));
    EXPECT_FALSE(warning.empty());
    // A missing file is simply the defaults.
    warning.clear();
    s = Changed();
    EXPECT_TRUE(Settings_Load(dir.File("missing.cfg"), s, &warning));
    EXPECT_EQ(s, PSettings());
    EXPECT_TRUE(warning.empty());
}

TEST(SettingsTest, AnUnwritableDirectoryFailsTheSaveWithAWarningOnly) {
    TempDir dir;
    // Under a regular file no directory can be made, not even by root.
    TempDir::Write(dir.File("plain"), "x");
    for (const std::string& path : {dir.File("plain") + "/vornix/vornix.cfg", dir.File("plain") + "/vornix.cfg"}) {
        SCOPED_TRACE(path);
        std::string warning;
        EXPECT_FALSE(Settings_Save(path, Changed(), &warning));
        EXPECT_FALSE(warning.empty());
        PSettings s;
        EXPECT_TRUE(Settings_Load(path, s, &warning)) << "reading there is just no file";
        EXPECT_EQ(s, PSettings());
    }
    EXPECT_EQ(TempDir::Read(dir.File("plain")), "x");
}

TEST(SettingsTest, PathFollowsXdgConfigHomeThenHome) {
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string keepConfig = oldConfig ? oldConfig : "", keepHome = oldHome ? oldHome : "";
    struct Case {
        const char* config;  // null: unset
        const char* home;
        const char* path;
    } cases[] = {
        {"/cfg", "/home/p", "/cfg/vornix/vornix.cfg"},
        {nullptr, "/home/p", "/home/p/.config/vornix/vornix.cfg"},
        {"", "/home/p", "/home/p/.config/vornix/vornix.cfg"},
        {"relative/dir", "/home/p", "/home/p/.config/vornix/vornix.cfg"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        if (c.config) setenv("XDG_CONFIG_HOME", c.config, 1); else unsetenv("XDG_CONFIG_HOME");
        if (c.home) setenv("HOME", c.home, 1); else unsetenv("HOME");
        EXPECT_EQ(Settings_Path(), c.path) << (c.config ? c.config : "(unset)");
    }
    if (oldConfig) setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
    if (oldHome) setenv("HOME", keepHome.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
