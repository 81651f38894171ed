/*
 * Checks that settings survive the way from a PSettings value to text, to a file on disk and back,
 * and that bad input costs as little as possible. Most tests build a value, save or write it as
 * text, read it again and compare the whole struct, so a field that gets lost shows up. Loading
 * starts from the defaults and parsing from the value passed in; a failed load still leaves
 * settings that can be used, with a warning beside them. Files live in a temporary directory for
 * each test, while the environment variables are shared by the process and must be put back.
 */
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/InputDevice.h"
#include "support/TempDir.h"

namespace {

// The parse cases spell out these same four values in their texts, so a change here has to be made
// there too.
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
    // Up can take LEFT only because Left has given it up above. With the key on both actions the
    // bindings would clash, and a load would not use them.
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
    // back starts with the defaults, so the values it ends with must come from the file.
    PSettings back;
    EXPECT_TRUE(Settings_Load(path, back, &warning));
    EXPECT_EQ(back, Changed());
    // Saved again over the old file: replaced whole, no temporary left.
    PSettings louder = Changed();
    // 100 is the highest volume taken; 101 is refused when a file is read.
    louder.musicVolume = 100;
    ASSERT_TRUE(Settings_Save(path, louder, &warning)) << warning;
    EXPECT_TRUE(Settings_Load(path, back, &warning));
    EXPECT_EQ(back, louder);
    // Replaced whole: nothing but the file beside it.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        EXPECT_EQ(e.path().filename(), "vornix.cfg");
}

TEST(SettingsTest, ParseTakesKnownKeysAndIgnoresTheRest) {
    struct Case {
        const char* name;
        const char* text;
        // Apart from the empty one, each text sets all four values and names no key, so the
        // bindings stay at their defaults.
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
        // The reason may be null when the caller does not want it.
        EXPECT_TRUE(Settings_Parse(Settings_Format(written), s, nullptr));
        EXPECT_EQ(s, written);
    }
    // Parsing changes only what the text names. It starts from Changed() here, and the volumes and
    // window values not mentioned must still be there to match Rebound(). The two keys may be
    // parted by a tab or a space, and NONE stands for an empty place.
    PSettings s = Changed();
    EXPECT_TRUE(Settings_Parse("keys_left = Q\tA\nkeys_up = LEFT NONE\npad_back = X\n", s, nullptr));
    EXPECT_EQ(s, Rebound());
}

TEST(SettingsTest, ALineThatCannotBeUsedCostsThatLineOnly) {
    TempDir dir;
    const struct {
        const char* name;
        const char* line;  // between two good lines
        bool keys;         // the line reads, but the keys it makes clash: the keys are not used
    } cases[] = {
        {"a line without =", "loud", false},
        {"a volume above 100", "music_volume = 101", false},
        {"a negative volume", "music_volume = -1", false},
        {"not a number", "music_volume = half", false},
        {"trailing junk", "music_volume = 60%", false},
        {"fullscreen neither 0 nor 1", "fullscreen = yes", false},
        {"a scale too large", "window_scale = 99", false},
        {"an empty key", "= 3", false},
        {"a key the game keeps for itself", "keys_left = F1 NONE", false},
        {"a key name the game does not know", "keys_left = LEFTY NONE", false},
        {"a button the game does not know", "pad_left = TRIGGER", false},
        {"a key given to two actions", "keys_up = LEFT NONE", true},
        {"an action left without a key", "keys_pause = NONE NONE", true},
        {"a button given to two actions", "pad_back = A", true},
    };
    // The expected result is the defaults plus the two good lines around the bad one. Music volume
    // is therefore the default again, not the 35 that s holds before the load.
    PSettings want;
    want.soundVolume = 0;
    want.windowScale = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir::Write(dir.File("vornix.cfg"), std::string("sound_volume = 0\n") + c.line + "\nwindow_scale = 2\n");
        PSettings s = Changed();
        std::string warning;
        // False means something was not used, not that s is unusable.
        EXPECT_FALSE(Settings_Load(dir.File("vornix.cfg"), s, &warning));
        EXPECT_EQ(s, want) << "the other lines are used";
        EXPECT_NE(warning.find(dir.File("vornix.cfg")), std::string::npos) << warning;
        // A clash shows only when all the bindings are seen together: "keys_up = LEFT NONE" reads
        // well, but Left has LEFT by default. The warning therefore speaks of the keys and not of
        // a line.
        if (c.keys) {
            EXPECT_NE(warning.find("the keys are not used"), std::string::npos) << warning;
        } else {
            EXPECT_NE(warning.find(std::string("line 2 is not a setting: ") + c.line), std::string::npos) << warning;
        }
    }
    // What is not a settings file at all is ignored whole.
    for (const std::string& bytes : {std::string("music_volume = 35\n\0\x01\xff", 21), std::string(5000, '#')}) {
        // The first text is 18 bytes of a good line and 3 of binary; the length is given because a
        // NUL is among them. Not even the good line is used. The 5000 # signs would read as one
        // comment, yet they are refused as well.
        TempDir::Write(dir.File("vornix.cfg"), bytes);
        PSettings s = Changed();
        std::string warning;
        EXPECT_FALSE(Settings_Load(dir.File("vornix.cfg"), s, &warning));
        EXPECT_EQ(s, PSettings()) << bytes.size();
        EXPECT_NE(warning.find("using the defaults"), std::string::npos) << warning;
    }
    // A directory where the file should be is no file either.
    mkdir(dir.File("dir.cfg").c_str(), 0700);
    PSettings s;
    std::string warning;
    EXPECT_FALSE(Settings_Load(dir.File("dir.cfg"), s, &warning));
    EXPECT_FALSE(warning.empty());
    // A missing file is simply the defaults.
    warning.clear();
    // s is given other values first, to show that a missing file sets the defaults and does not
    // just leave s alone. Unlike the directory above, it is no failure and gives no warning.
    s = Changed();
    EXPECT_TRUE(Settings_Load(dir.File("missing.cfg"), s, &warning));
    EXPECT_EQ(s, PSettings());
    EXPECT_TRUE(warning.empty());
}

TEST(SettingsTest, ARewriteChangesOnlyTheLinesWhoseValuesChanged) {
    TempDir dir;
    // The text holds what a rewrite could spoil: comments, an unknown key, a blank line, a volume
    // that cannot be used and uneven spacing. It has no sound_volume line, so that one must be
    // added at the end when it changes.
    const std::string mine =
        "# my settings, kept by my dotfiles\n"
        "colour = blue\n"
        "window_scale = 2\n"
        "\n"
        "music_volume = 60%\n"
        "fullscreen=1   # as I like it\n"
        "keys_left = LEFT A\n";
    const struct {
        const char* name;
        void (*change)(PSettings&);
        // Null means the file must stay byte for byte as it was.
        const char* file;
    } cases[] = {
        {"nothing changed", [](PSettings&) {}, nullptr},
        {"the window", [](PSettings& s) { s.fullscreen = false; },
         "# my settings, kept by my dotfiles\ncolour = blue\nwindow_scale = 2\n\nmusic_volume = 60%\n"
         "fullscreen = 0\nkeys_left = LEFT A\n"},
        // The line that could not be used stays until the value it stood for changes.
        {"the music", [](PSettings& s) { s.musicVolume = 40; },
         "# my settings, kept by my dotfiles\ncolour = blue\nwindow_scale = 2\n\nmusic_volume = 40\n"
         "fullscreen=1   # as I like it\nkeys_left = LEFT A\n"},
        {"a key the file lacks", [](PSettings& s) { s.soundVolume = 10; },
         "# my settings, kept by my dotfiles\ncolour = blue\nwindow_scale = 2\n\nmusic_volume = 60%\n"
         "fullscreen=1   # as I like it\nkeys_left = LEFT A\nsound_volume = 10\n"},
    };
    for (const bool linked : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (linked ? ", through a link" : ""));
            // A dotfile manager's link: the file it leads to is the one replaced.
            const std::string path = dir.File("vornix.cfg");
            const std::string real = linked ? dir.File("dotfiles/vornix.cfg") : path;
            // The file or link of the round before has to go, since symlink fails on a name that
            // exists. Only the link is removed, not what it leads to.
            unlink(path.c_str());
            if (linked) {
                mkdir(dir.File("dotfiles").c_str(), 0700);
                // The target is relative, so it is resolved from the link's own directory and not
                // from the current one.
                ASSERT_EQ(0, symlink("dotfiles/vornix.cfg", path.c_str()));
            }
            TempDir::Write(real, mine);
            PSettings s;
            std::string warning;
            // The result is not checked, because the 60% line makes the load report a failure. The
            // window scale below shows that the other lines were taken.
            Settings_Load(path, s, &warning);
            EXPECT_EQ(s.windowScale, 2);
            c.change(s);
            ASSERT_TRUE(Settings_Save(path, s, &warning)) << warning;
            EXPECT_EQ(TempDir::Read(real), c.file ? c.file : mine);
            struct stat st;
            // lstat looks at the link itself, where stat would follow it and find a regular file
            // both times.
            ASSERT_EQ(0, lstat(path.c_str(), &st));
            EXPECT_EQ(linked, S_ISLNK(st.st_mode)) << "the link stays a link";
            PSettings back;
            Settings_Load(path, back, &warning);
            // This holds even where the 60% line was left in place: it was skipped on both loads,
            // so both times music volume is the default.
            EXPECT_EQ(back, s);
        }
    }
}

TEST(SettingsTest, AnUnwritableDirectoryFailsTheSaveWithAWarningOnly) {
    TempDir dir;
    // Under a regular file no directory can be made, not even by root.
    TempDir::Write(dir.File("plain"), "x");
    // In the first path a directory would have to be made below a regular file; in the second the
    // parent is that file itself.
    for (const std::string& path : {dir.File("plain") + "/vornix/vornix.cfg", dir.File("plain") + "/vornix.cfg"}) {
        SCOPED_TRACE(path);
        std::string warning;
        EXPECT_FALSE(Settings_Save(path, Changed(), &warning));
        EXPECT_FALSE(warning.empty());
        PSettings s;
        EXPECT_TRUE(Settings_Load(path, s, &warning)) << "reading there is just no file";
        EXPECT_EQ(s, PSettings());
    }
    // The failed saves must not have replaced the file that stood in the way.
    EXPECT_EQ(TempDir::Read(dir.File("plain")), "x");
}

TEST(SettingsTest, PathFollowsXdgConfigHomeThenHome) {
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied before the loop changes the variables, since setenv and unsetenv may
    // invalidate the pointers. The pointers then only tell whether each was set.
    const std::string keepConfig = oldConfig ? oldConfig : "", keepHome = oldHome ? oldHome : "";
    struct Case {
        // An empty or relative value counts the same as unset and falls back to .config under the
        // home directory. With no home either, the path is empty.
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
        // Each round sets or removes both variables, so nothing carries over from the case before.
        if (c.config) setenv("XDG_CONFIG_HOME", c.config, 1); else unsetenv("XDG_CONFIG_HOME");
        if (c.home) setenv("HOME", c.home, 1); else unsetenv("HOME");
        EXPECT_EQ(Settings_Path(), c.path) << (c.config ? c.config : "(unset)");
    }
    // A variable that was unset is removed again rather than left as an empty string.
    if (oldConfig) setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
    if (oldHome) setenv("HOME", keepHome.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
