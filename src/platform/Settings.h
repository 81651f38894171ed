#pragma once
// The desktop program's settings file: plain "key = value" lines, '#'
// comments, unknown keys ignored. A line that cannot be used costs that line
// only (with a warning naming it); a missing file is no news. A rewrite
// changes only the lines whose values changed, and replaces the file (or,
// when it is a link, the file it leads to) in one step, so a crash never
// leaves half a file.
#include <string>

#include "platform/Bindings.h"

struct PSettings {
    int musicVolume = 100;  // 0..100 %
    int soundVolume = 100;  // 0..100 %
    bool fullscreen = true;
    int windowScale = 0;  // window size in multiples of 640 x 480; 0: the largest that fits
    // The player's keys and controller buttons ("keys_left = LEFT NONE",
    // "pad_left = DPAD_LEFT").
    PBindings bindings = Bind_Defaults();
    // Set by Settings_Load when the file was there: the player has started
    // the game before. Not a line of the file.
    bool started = false;

    bool operator==(const PSettings& o) const {
        return musicVolume == o.musicVolume && soundVolume == o.soundVolume && fullscreen == o.fullscreen &&
               windowScale == o.windowScale && bindings == o.bindings;
    }
    bool operator!=(const PSettings& o) const { return !(*this == o); }
};

constexpr int SETTINGS_MAX_SCALE = 16;

// $XDG_CONFIG_HOME/vornix/vornix.cfg, or ~/.config/vornix/vornix.cfg when
// that is unset, empty or not absolute; empty when there is no home either.
std::string Settings_Path();

// Reads text into out, over what out holds. A line that is neither blank,
// a comment nor "key = value", or a known key's value out of its range,
// costs that line only (unknown keys are ignored); keys and buttons that
// clash cost the keys only. False when something was not used; why then
// names the first such line.
bool Settings_Parse(const std::string& text, PSettings& out, std::string* why);
// A whole new file of the settings.
std::string Settings_Format(const PSettings& settings);
// The file's text with the settings put in: only the lines of keys whose
// values differ from what the text gives change (the last line of a key;
// a key the text lacks is added at the end); comments, unknown keys, lines
// that are not used and the order stay. Settings_Format for an empty text.
std::string Settings_Update(const std::string& text, const PSettings& settings);

// Loads the file at path into out (defaults where the file says nothing).
// False when the file exists but cannot be read, or has lines that cannot be
// used: out then holds the defaults and what the usable lines say, and
// warning says why. A missing file is true, with defaults.
bool Settings_Load(const std::string& path, PSettings& out, std::string* warning);
// Writes the settings into the file (Settings_Update of what it holds)
// atomically, making the directories on the way (mode 0700 where there are
// modes); a file that is a symbolic link is replaced at its target, which
// stays where it is. False when it cannot (a target that is not a regular
// file, or is read-only, is refused); warning then says why and the old
// file, if any, stays.
bool Settings_Save(const std::string& path, const PSettings& settings, std::string* warning);
