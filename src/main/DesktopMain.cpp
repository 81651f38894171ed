// The desktop game's entry, on whichever backend has a real window (SDL2,
// Windows): its command line (one table row per option), its settings file,
// its recording, and the run.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>
#include <cstring>
#include <string>

#include "app/GameApp.h"
#include "main/Desktop.h"
#include "main/Recording.h"
#include "platform/Audio.h"
#include "platform/File.h"
#include "platform/Platform.h"
#include "platform/Prefs.h"
#include "platform/Screenshot.h"
#include "driver/Png.h"
#include "platform/Settings.h"
#include "platform/WindowMode.h"

namespace {

std::string g_settingsPath;
PSettings g_settings;  // as the settings file keeps them

// What the command line chose. The volumes go into the settings file; the
// window mode given here holds for this run only.
struct Options {
    bool fullscreen = true;
    int windowScale = 0;
    bool mute = false;
    const char* dataRoot = nullptr;
    bool help = false;
    bool version = false;
    RecordingOptions recording;
};
Options g_options;

void Warn(const std::string& text) { std::fprintf(stderr, "Vornix: %s\n", text.c_str()); }

// Saved whenever they change; a file that cannot be written costs a warning,
// never the game.
void SaveSettings() {
    std::string warning;
    if (!Settings_Save(g_settingsPath, g_settings, &warning)) Warn("settings not saved: " + warning);
}

void OnModeSwitch(bool fullscreen) { Prefs_NoteWindow(fullscreen); }

// F12: $XDG_PICTURES_DIR/Vornix, else ~/Pictures/Vornix (never beside the
// game), a file named by the local date and time that is never written over.
std::string PicturesDir() {
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    if (pictures && pictures[0] == '/') return std::string(pictures) + "/Vornix";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/Pictures/Vornix";
    // Windows: the profile's Pictures.
    const char* profile = std::getenv("USERPROFILE");
    if (profile && profile[0]) return std::string(profile) + "/Pictures/Vornix";
    return "";
}

ShotResult SaveScreenshot(const uint8_t* pixels, int pitch, const uint8_t rgb[768]) {
    const std::string dir = PicturesDir();
    std::vector<uint8_t> png;
    if (dir.empty()) {
        Warn("screenshot not saved: neither XDG_PICTURES_DIR nor HOME is set");
        return SHOT_FAILED;
    }
    if (!File_MakeDirectory(dir.substr(0, dir.rfind('/')).c_str()) || !File_MakeDirectory(dir.c_str()) ||
        !Png_Encode(&png, pixels, 640, 480, pitch, rgb)) {
        Warn("screenshot not saved: cannot make " + dir);
        return SHOT_FAILED;
    }
    const std::time_t now = std::time(nullptr);
    // The main thread alone asks for the local time.
    const std::tm* local = std::localtime(&now);
    char stamp[32] = "shot";
    if (local) std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", local);
    for (int n = 1; n < 100; ++n) {
        const std::string path =
            dir + "/vornix_" + stamp + (n > 1 ? "_" + std::to_string(n) : std::string()) + ".png";
        FILE* f = std::fopen(path.c_str(), "wbx");  // a name already there is left alone
        if (!f) continue;
        const bool wrote = std::fwrite(png.data(), 1, png.size(), f) == png.size();
        if (std::fclose(f) == 0 && wrote) return SHOT_SAVED;
        std::remove(path.c_str());
        Warn("screenshot not saved: cannot write " + path);
        return SHOT_FAILED;
    }
    Warn("screenshot not saved: no free name in " + dir);
    return SHOT_FAILED;
}

// The options screen changed something: the file takes it at once. A demo
// plays with its recording's keys and never writes the player's file.
void SavePrefs() {
    if (g_options.recording.demoPath) return;
    const PPrefs& p = Prefs_Get();
    PSettings next = g_settings;
    next.musicVolume = p.musicVolume;
    next.soundVolume = p.soundVolume;
    next.fullscreen = p.fullscreen;
    next.windowScale = p.windowScale;
    next.bindings = Bind_Get();
    if (next == g_settings && g_settings.started) return;
    g_settings = next;
    g_settings.started = true;
    SaveSettings();
}

// A whole number from low to high, digits only; false otherwise.
bool ReadNumber(const char* text, int low, int high, int& out) {
    if (!text || !*text || std::strlen(text) > 3) return false;
    int value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
    }
    if (value < low || value > high) return false;
    out = value;
    return true;
}

const char* Number(const char* text, int low, int high, int& out, const char* why) {
    return ReadNumber(text, low, high, out) ? nullptr : why;
}

const char* File(const char* text, const char*& out) {
    if (!*text) return "needs a file";
    if (out) return "given twice";
    out = text;
    return nullptr;
}

const char* Flag(bool& flag, bool value) {
    flag = value;
    return nullptr;
}

// One row per option: its name, the name of its value (null for a flag),
// its help line, and what it does with the value: null when that went
// well, else why not.
struct OPTION {
    const char* name;
    const char* value;
    const char* help;
    const char* (*apply)(const char* value);
};

const OPTION kOptions[] = {
    {"--help", nullptr, "show this help and exit", [](const char*) { return Flag(g_options.help, true); }},
    {"-h", nullptr, "the same", [](const char*) { return Flag(g_options.help, true); }},
    {"--version", nullptr, "show the version and exit", [](const char*) { return Flag(g_options.version, true); }},
    {"--window", nullptr, "start in a window", [](const char*) { return Flag(g_options.fullscreen, false); }},
    {"--fullscreen", nullptr, "start full screen", [](const char*) { return Flag(g_options.fullscreen, true); }},
    {"--scale", "N", "make the window N times 640 x 480 (1 to 16)",
     [](const char* v) { return Number(v, 1, SETTINGS_MAX_SCALE, g_options.windowScale, "needs 1 to 16"); }},
    {"--mute", nullptr, "play without sound", [](const char*) { return Flag(g_options.mute, true); }},
    {"--data", "DIR", "read the game's data from DIR/data/",
     [](const char* v) { return File(v, g_options.dataRoot); }},
    {"--music-volume", "N", "music volume, 0 to 100 (kept for the next games)",
     [](const char* v) { return Number(v, 0, 100, g_settings.musicVolume, "needs a volume from 0 to 100"); }},
    {"--sound-volume", "N", "sound volume, 0 to 100 (kept for the next games)",
     [](const char* v) { return Number(v, 0, 100, g_settings.soundVolume, "needs a volume from 0 to 100"); }},
    {"--record", "FILE", "write the game as a script vornix-headless --script FILE replays",
     [](const char* v) { return File(v, g_options.recording.recordPath); }},
    {"--trace", "FILE", "write one JSON line of game state after every pass",
     [](const char* v) { return File(v, g_options.recording.tracePath); }},
    {"--play-demo", "FILE", "show a recorded game (only Escape and F11 work meanwhile)",
     [](const char* v) { return File(v, g_options.recording.demoPath); }},
    {"--replay", "FILE", "the same", [](const char* v) { return File(v, g_options.recording.demoPath); }},
};

std::string UsageText() {
    std::string text = "usage: vornix [OPTION]...\nPlays Vornix, an arcade maze game.\n\n";
    for (const OPTION& o : kOptions) {
        std::string left = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
        if (left.size() < 18) left.resize(18, ' ');
        text += "  " + left + " " + o.help + "\n";
    }
    return text;
}

std::string HelpText() {
    return UsageText() +
           "\nKeys:\n"
           "  arrow keys, W A S D or I J K L   steer\n"
           "  Return, or Play                  start a game\n"
           "  Space                            next title page\n"
           "  Escape or P                      pause; in the dialog N or Space resumes, Y or Escape ends the game\n"
           "  Escape on the title, or Exit     quit\n"
           "  left Alt + Tab                   quit at once (the scores are kept)\n"
           "  left Ctrl + F                    frame rate on or off\n"
           "  F11                              full screen or window\n"
           "  F1 (on the title or in the pause dialog, or a controller's Back)\n"
           "                                   the options: volumes, full screen, window size and\n"
           "                                   the controls (each action's keys and controller button)\n"
           "  F12                              keep a screenshot in $XDG_PICTURES_DIR/Vornix\n"
           "                                   (~/Pictures/Vornix)\n"
           "The keys of the actions are your own (F1); these are the defaults.\n"
           "Game controllers steer with the d-pad or the left stick; A or Start is Return,\n"
           "B is Escape, Y and X answer the pause dialog, Back opens the options. A name for the high-score table\n"
           "is typed on the keyboard (on a controller Y and X type only the letters Y and N).\n"
           "\nThe high scores are kept in " +
           File_NativePath("data\\hiscores.dat", true) + "\n";
}

HelpShower g_showHelp = nullptr;

int UsageError(const char* option, const char* why) {
    const std::string text = std::string("vornix: ") + option + " " + why + "\n" + UsageText();
    if (!g_showHelp || !g_showHelp(text.c_str(), true)) std::fputs(text.c_str(), stderr);
    return RECORDING_EXIT_USAGE;
}

// -1 to go on, or the exit status.
int ReadCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const OPTION* found = nullptr;
        for (const OPTION& o : kOptions)
            if (std::strcmp(argv[i], o.name) == 0) found = &o;
        if (!found) return UsageError(argv[i], "is not an option");
        const char* value = nullptr;
        if (found->value) {
            if (i + 1 >= argc) return UsageError(argv[i], "needs a value");
            value = argv[++i];
        }
        if (const char* why = found->apply(value)) return UsageError(found->name, why);
    }
    const RecordingOptions& r = g_options.recording;
    if (r.recordPath && r.demoPath) return UsageError("--record", "and --play-demo do not go together");
    return -1;
}

}  // namespace

int Desktop_Main(int argc, char** argv, HelpShower showHelp) {
    g_showHelp = showHelp;
    g_settingsPath = Settings_Path();
    std::string warning;
    const bool settingsRead = Settings_Load(g_settingsPath, g_settings, &warning);
    const PSettings loaded = g_settings;
    g_options.fullscreen = g_settings.fullscreen;
    g_options.windowScale = g_settings.windowScale;
    const int status = ReadCommandLine(argc, argv);
    if (status >= 0) return status;
    if (g_options.version) {
        std::printf("Vornix %s\n", VX_VERSION);
        return 0;
    }
    File_UseDesktopLayout(g_options.dataRoot);
    File_SweepScratch();  // what demos killed earlier left behind
    // The help says where the scores are, which needs the layout.
    if (g_options.help) {
        const std::string help = HelpText();
        if (!showHelp || !showHelp(help.c_str(), false)) std::fputs(help.c_str(), stdout);
        return 0;
    }
    if (!settingsRead) Warn(warning);
    if (g_settings != loaded) SaveSettings();
    Snd_SetVolumes(g_settings.musicVolume, g_settings.soundVolume);
    PPrefs prefs;
    prefs.musicVolume = g_settings.musicVolume;
    prefs.soundVolume = g_settings.soundVolume;
    prefs.fullscreen = g_options.fullscreen;
    prefs.windowScale = g_options.windowScale;
    // A new player (no settings file yet) is told where the options are;
    // a demo shows only its recording.
    prefs.firstStart = !g_settings.started && !g_options.recording.demoPath;
    Prefs_Init(prefs);
    if (!g_options.recording.demoPath) Bind_Set(g_settings.bindings);
    PrefsHooks hooks;
    hooks.applyWindow = Sys_SwitchWindowMode;
    hooks.save = SavePrefs;
    Prefs_SetHooks(hooks);
    Shot_SetHook(SaveScreenshot);
    Snd_SetMuted(g_options.mute);
    Sys_SetWindowMode(g_options.fullscreen, g_options.windowScale);
    Sys_SetWindowModeHook(OnModeSwitch);

    g_options.recording.settingsPath = g_settingsPath;
    g_options.recording.report = g_showHelp;
    const int early = Recording_Start(g_options.recording);
    if (early >= 0) return early;
    if (!Sys_Startup()) return Recording_Finish(1);
    theApp.InitInstance();
    const int code = theApp.Run();
    Sys_Shutdown();
    File_DropScoresApart();
    return Recording_Finish(code);
}
