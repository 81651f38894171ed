#pragma once
// The desktop program's settings file: plain "key = value" lines, '#'
// comments, unknown keys ignored. A damaged file is ignored as a whole (the
// defaults are used, with a warning); a missing one is no news. Writes go to
// a temporary file beside it that is then renamed over it, so a crash never
// leaves half a file. The headless driver never uses this.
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

// Reads text into out. False when a line is neither blank, a comment nor
// "key = value", or a known key has a value outside its range; out is then
// left as it was and why says which line.
bool Settings_Parse(const std::string& text, PSettings& out, std::string* why);
std::string Settings_Format(const PSettings& settings);

// Loads the file at path into out (defaults where the file says nothing).
// False when the file exists but is damaged or unreadable: out then holds
// the defaults and warning says why. A missing file is true, with defaults.
bool Settings_Load(const std::string& path, PSettings& out, std::string* warning);
// Writes atomically, making the directories on the way (mode 0700). False
// when it cannot; warning then says why and the old file, if any, stays.
bool Settings_Save(const std::string& path, const PSettings& settings, std::string* warning);
