// The settings text: reading and writing the "key = value" lines.
#include "platform/Settings.h"

#include <string>

namespace {

std::string Trim(const std::string& s) {
    const char* ws = " \t\r";
    const size_t first = s.find_first_not_of(ws);
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

// A whole decimal number in [lo, hi], nothing else.
bool ReadInt(const std::string& text, int lo, int hi, int& out) {
    if (text.empty() || text.size() > 9) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < lo || value > hi) return false;
    out = value;
    return true;
}

// "keys_ACTION = KEY KEY" or "pad_ACTION = BUTTON"; true for other keys
// (ignored), false for a bad value.
bool ReadBinding(const std::string& key, const std::string& value, PBindings& b) {
    for (int a = 0; a < BIND_ACTIONS; ++a) {
        const std::string name = Bind_ActionName(a);
        if (key == "keys_" + name) {
            std::string words = value;
            const size_t first = words.find_first_of(" \t");
            if (first != std::string::npos) {
                const size_t second = words.find_first_not_of(" \t", first);
                words = words.substr(0, first) + " " + (second == std::string::npos ? "" : words.substr(second));
            }
            return Bind_ParseKeys(words, b, a);
        }
        if (key == "pad_" + name) {
            const int button = Bind_FindPad(value.c_str());
            if (button < PAD_NONE) return false;
            b.pad[a] = static_cast<int8_t>(button);
            return true;
        }
    }
    return true;
}

std::string BindingLines(const PBindings& b) {
    std::string text;
    for (int a = 0; a < BIND_ACTIONS; ++a) {
        text += std::string("keys_") + Bind_ActionName(a) + " = " + Bind_KeysText(b, a) + "\n";
        text += std::string("pad_") + Bind_ActionName(a) + " = " + Bind_PadName(b.pad[a]) + "\n";
    }
    return text;
}

}  // namespace

bool Settings_Parse(const std::string& text, PSettings& out, std::string* why) {
    PSettings s = out;
    size_t start = 0;
    int lineNo = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        bool ok = eq != std::string::npos;
        if (ok) {
            const std::string key = Trim(line.substr(0, eq));
            const std::string value = Trim(line.substr(eq + 1));
            int flag = 0;
            ok = !key.empty();
            if (key == "music_volume")
                ok = ReadInt(value, 0, 100, s.musicVolume);
            else if (key == "sound_volume")
                ok = ReadInt(value, 0, 100, s.soundVolume);
            else if (key == "window_scale")
                ok = ReadInt(value, 0, SETTINGS_MAX_SCALE, s.windowScale);
            else if (key == "fullscreen") {
                if ((ok = ReadInt(value, 0, 1, flag))) s.fullscreen = flag != 0;
            } else if (ok)
                ok = ReadBinding(key, value, s.bindings);
        }
        if (!ok) {
            if (why) *why = "line " + std::to_string(lineNo) + " is not a setting: " + line;
            return false;
        }
    }
    if (!Bind_IsValid(s.bindings)) {
        if (why) *why = "the keys give one key or button to two actions, or an action none";
        return false;
    }
    out = s;
    return true;
}

std::string Settings_Format(const PSettings& s) {
    return "# Vornix settings, rewritten by the game when they change.\n"
           "music_volume = " + std::to_string(s.musicVolume) + "\n" +
           "sound_volume = " + std::to_string(s.soundVolume) + "\n" +
           "fullscreen = " + (s.fullscreen ? "1" : "0") + "\n" +
           "window_scale = " + std::to_string(s.windowScale) + "\n" + BindingLines(s.bindings);
}
