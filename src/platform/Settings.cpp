// The settings file: reading and writing its "key = value" lines, and its
// load and its atomic rewrite over the system's calls (SettingsSystem.h).
#include "platform/Settings.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/SettingsSystem.h"

namespace {

// A settings file is a few lines; anything bigger is not one.
constexpr size_t kMaxFileBytes = 4096;

// The carriage return is among the trimmed characters, so lines ending in CR LF parse as well.
std::string Trim(const std::string& s) {
    const char* ws = " \t\r";
    const size_t first = s.find_first_not_of(ws);
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

// A whole decimal number in [lo, hi], nothing else.
bool ReadInt(const std::string& text, int lo, int hi, int& out) {
    // Nine digits reach 999999999 at most, which fits an int, so the sum below cannot overflow. On
    // failure `out` keeps its value.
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

// One key of the file: its name, how its value is read into the settings
// (false: not a value of this key) and how it is written. A new setting is
// one more row of Keys().
struct SettingKey {
    std::string name;
    std::function<bool(const std::string& value, PSettings& s)> read;
    std::function<std::string(const PSettings& s)> write;
};

const std::vector<SettingKey>& Keys() {
    static const std::vector<SettingKey> keys = [] {
        auto number = [](const char* name, int PSettings::*field, int lo, int hi) {
            return SettingKey{name, [=](const std::string& v, PSettings& s) { return ReadInt(v, lo, hi, s.*field); },
                              [=](const PSettings& s) { return std::to_string(s.*field); }};
        };
        std::vector<SettingKey> k;
        k.push_back(number("music_volume", &PSettings::musicVolume, 0, 100));
        k.push_back(number("sound_volume", &PSettings::soundVolume, 0, 100));
        k.push_back({"fullscreen",
                     [](const std::string& v, PSettings& s) {
                         int flag = 0;
                         if (!ReadInt(v, 0, 1, flag)) return false;
                         s.fullscreen = flag != 0;
                         return true;
                     },
                     [](const PSettings& s) { return std::string(s.fullscreen ? "1" : "0"); }});
        k.push_back(number("window_scale", &PSettings::windowScale, 0, SETTINGS_MAX_SCALE));
        for (int a = 0; a < BIND_ACTIONS; ++a) {
            const std::string action = Bind_ActionName(a);
            k.push_back({"keys_" + action,
                         [action](const std::string& v, PSettings& s) {
                             return ReadBinding("keys_" + action, v, s.bindings);
                         },
                         [a](const PSettings& s) { return Bind_KeysText(s.bindings, a); }});
            k.push_back({"pad_" + action,
                         [action](const std::string& v, PSettings& s) {
                             return ReadBinding("pad_" + action, v, s.bindings);
                         },
                         [a](const PSettings& s) { return std::string(Bind_PadName(s.bindings.pad[a])); }});
        }
        return k;
    }();
    return keys;
}

// A line of the file, split: a key = value line has its key; comments,
// blank lines and lines that are not key = value have none.
struct Line {
    std::string text;  // as in the file, without its line end
    std::string key;
    std::string value;
    bool setting = false;
};

std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        Line line;
        line.text = text.substr(start, end - start);
        start = end + 1;
        const std::string trimmed = Trim(line.text);
        const size_t eq = trimmed.find('=');
        if (!trimmed.empty() && trimmed[0] != '#' && eq != std::string::npos) {
            line.key = Trim(trimmed.substr(0, eq));
            line.value = Trim(trimmed.substr(eq + 1));
            line.setting = !line.key.empty();
        }
        lines.push_back(line);
    }
    return lines;
}

const SettingKey* FindKey(const std::string& name) {
    for (const SettingKey& k : Keys())
        if (k.name == name) return &k;
    return nullptr;
}

// The settings the lines give over `base`, and the first line none of them
// could take (0 when every line was fine).
PSettings Read(const std::vector<Line>& lines, const PSettings& base, int* badLine, std::string* badText) {
    PSettings s = base;
    *badLine = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const std::string trimmed = Trim(line.text);
        bool ok = trimmed.empty() || trimmed[0] == '#';
        if (line.setting) {
            const SettingKey* key = FindKey(line.key);
            PSettings tried = s;
            ok = !key || key->read(line.value, tried);  // unknown keys are kept, unread
            if (ok) s = tried;
        }
        if (!ok && !*badLine) {
            *badLine = static_cast<int>(i) + 1;
            *badText = trimmed;
        }
    }
    return s;
}

}  // namespace

bool Settings_Parse(const std::string& text, PSettings& out, std::string* why) {
    int bad = 0;
    std::string badText;
    PSettings s = Read(SplitLines(text), out, &bad, &badText);
    bool ok = bad == 0;
    if (!ok && why) *why = "line " + std::to_string(bad) + " is not a setting: " + badText + " (that line is not used)";
    if (!Bind_IsValid(s.bindings)) {
        // Keys are checked as a whole: a clash costs the keys, not the rest.
        s.bindings = out.bindings;
        if (!Bind_IsValid(s.bindings)) s.bindings = Bind_Defaults();
        if (ok && why) *why = "the keys give one key or button to two actions, or an action none (the keys are not used)";
        ok = false;
    }
    const bool started = out.started;
    out = s;
    out.started = started;
    return ok;
}

std::string Settings_Format(const PSettings& s) {
    std::string text = "# Vornix settings, rewritten by the game when they change.\n";
    for (const SettingKey& k : Keys()) text += k.name + " = " + k.write(s) + "\n";
    return text;
}

std::string Settings_Update(const std::string& text, const PSettings& settings) {
    if (text.empty()) return Settings_Format(settings);
    std::vector<Line> lines = SplitLines(text);
    // What the file gives now, key by key: only where the settings differ
    // from that is a line changed (the last of its key), or one added.
    int bad = 0;
    std::string badText;
    const PSettings given = Read(lines, PSettings(), &bad, &badText);
    std::vector<std::string> added;
    for (const SettingKey& k : Keys()) {
        const std::string want = k.write(settings);
        if (k.write(given) == want) continue;
        Line* last = nullptr;
        for (Line& line : lines)
            if (line.setting && line.key == k.name) last = &line;
        if (last)
            last->text = k.name + " = " + want;
        else
            added.push_back(k.name + " = " + want);
    }
    std::string out;
    for (const Line& line : lines) out += line.text + "\n";
    for (const std::string& line : added) out += line + "\n";
    return out;
}

namespace {
// The end of a load of a file that is there: its text, or why it could not
// be read (empty when it was).
bool LoadText(const std::string& path, const std::string& text, std::string why, PSettings& out,
              std::string* warning) {
    if (why.empty() && text.find('\0') != std::string::npos) why = "not a text file";
    // The file was there: the player has started the game before.
    out.started = true;
    if (!why.empty()) {
        if (warning) *warning = path + " is damaged (" + why + "); using the defaults";
        return false;
    }
    // A line that cannot be used costs that line only.
    if (Settings_Parse(text, out, &why)) return true;
    if (warning) *warning = path + ": " + why;
    return false;
}
}  // namespace

bool Settings_Load(const std::string& path, PSettings& out, std::string* warning) {
    out = PSettings();
    if (path.empty()) return true;
    std::string text, why;
    switch (SettingsSys_Read(path, kMaxFileBytes, &text, &why)) {
        case SETTINGS_NO_FILE:
            return true;
        case SETTINGS_NOT_OPENED:
            if (warning) *warning = "cannot read " + path + ": " + why;
            return false;
        case SETTINGS_OPENED:
            break;
    }
    return LoadText(path, text, why, out, warning);
}

namespace {
// The text of the settings file now, when it is one that can be read (a
// link is read through); empty otherwise.
std::string CurrentText(const std::string& path) {
    std::string text, why;
    if (SettingsSys_Read(path, kMaxFileBytes, &text, &why) != SETTINGS_OPENED || !why.empty()) return "";
    if (text.find('\0') != std::string::npos) return "";
    return text;
}
}  // namespace

bool Settings_Save(const std::string& path, const PSettings& settings, std::string* warning) {
    if (path.empty()) {
        if (warning) *warning = SettingsSys_NoPath();
        return false;
    }
    std::string why;
    if (!SettingsSys_MakeParents(path, &why)) {
        if (warning) *warning = "cannot make the directory for " + path + ": " + why;
        return false;
    }
    const std::string target = SettingsSys_WriteTarget(path);
    const std::string text = Settings_Update(CurrentText(target), settings);
    // The table's safe replace: a random name made exclusively beside the
    // target, never through a link, flushed, renamed over it; a target that
    // is not a regular file, or is read-only, is refused and stays.
    if (File_ReplaceNative(target, text.data(), text.size(), &why)) return true;
    if (warning) *warning = "cannot write " + target + ": " + why;
    return false;
}
