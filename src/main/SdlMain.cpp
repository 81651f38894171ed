// The desktop game's entry, on the SDL2 backend.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/GameApp.h"
#include "main/Recording.h"
#include "platform/Audio.h"
#include "platform/Platform.h"
#include "platform/Settings.h"
#include "platform/WindowMode.h"

namespace {

// Runs one desktop game from command line to exit status. main goes through the arguments twice:
// ReadRecordingOptions first, which also refuses unknown options, then ReadOptions once the saved
// settings are loaded, so that a volume given there replaces the saved one. OnModeSwitch saves
// through g_settings and g_settingsPath during play, so both are filled before the hook is set.
// Once Recording_Start lets the game go on, each way out passes through Recording_Finish.
std::string g_settingsPath;
PSettings g_settings;

void Warn(const std::string& text) { std::fprintf(stderr, "Vornix: %s\n", text.c_str()); }

// Saved whenever they change; a file that cannot be written costs a warning,
// never the game.
void SaveSettings() {
    std::string warning;
    if (!Settings_Save(g_settingsPath, g_settings, &warning)) Warn("settings not saved: " + warning);
}

// A mode equal to the stored one returns before SaveSettings, so the file is written only on a
// real change.
void OnModeSwitch(bool fullscreen) {
    if (g_settings.fullscreen == fullscreen) return;
    g_settings.fullscreen = fullscreen;
    SaveSettings();
}

// A volume option's value: a whole number 0..100.
bool ReadVolume(const char* text, int& out) {
    // Three characters at most keep value at 999 or less, so the sum below cannot overflow; 007
    // reads as 7, while -5 and an empty text are refused. A null text means the option came last
    // on the line.
    if (!text || !*text || std::strlen(text) > 3) return false;
    int value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
    }
    if (value > 100) return false;
    out = value;
    return true;
}

// --music-volume N and --sound-volume N; false (with a message) on a bad value.
bool ReadOptions(int argc, char** argv, PSettings& s) {
    for (int i = 1; i < argc; ++i) {
        const bool music = std::strcmp(argv[i], "--music-volume") == 0;
        const bool sound = std::strcmp(argv[i], "--sound-volume") == 0;
        if (!music && !sound) continue;
        const char* value = i + 1 < argc ? argv[++i] : nullptr;
        // A repeated option overwrites the earlier one. On a bad value an earlier good one is
        // already in s, but main leaves before it saves anything.
        if (!ReadVolume(value, music ? s.musicVolume : s.soundVolume)) {
            std::fprintf(stderr, "vornix: %s needs a volume from 0 to 100\n", music ? "--music-volume" : "--sound-volume");
            return false;
        }
    }
    return true;
}

constexpr const char* kUsage =
    "usage: vornix [--record FILE] [--trace FILE] [--play-demo FILE]\n"
    "              [--music-volume N] [--sound-volume N]\n"
    "Plays Vornix, from a directory holding data/.\n"
    "  --record FILE     write the game as it is played, as a script that\n"
    "                    vornix-headless --script FILE (or --play-demo) replays\n"
    "  --trace FILE      write one JSON line of game state after every pass, as\n"
    "                    vornix-headless --trace does\n"
    "  --play-demo FILE  show a recorded game (also --replay); the keyboard is\n"
    "                    ignored except Escape (stop) and F11 (full screen)\n"
    "  --music-volume N, --sound-volume N   0 to 100, kept for the next games\n"
    "Game controllers steer with the d-pad or the left stick; A or Start is Return,\n"
    "B is Escape, Y and X answer the pause dialog. A name for the high-score table\n"
    "is typed on the keyboard.\n";

// message is a printf format that takes exactly one string, arg; a finished text is passed as arg
// with a plain %s.
int Usage(const char* message, const char* arg) {
    std::fprintf(stderr, "vornix: ");
    std::fprintf(stderr, message, arg);
    std::fprintf(stderr, "\n%s", kUsage);
    return RECORDING_EXIT_USAGE;
}

// --help, --record, --trace, --play-demo; the volumes are ReadOptions'.
// Returns -1 to go on, or the exit status.
int ReadRecordingOptions(int argc, char** argv, RecordingOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const char* opt = argv[i];
        if (std::strcmp(opt, "--help") == 0 || std::strcmp(opt, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // The value is stepped over so that the 50 of --music-volume 50 is not taken for an
        // unknown option; ReadOptions judges it later.
        if (std::strcmp(opt, "--music-volume") == 0 || std::strcmp(opt, "--sound-volume") == 0) {
            ++i;
            continue;
        }
        // target is the field to fill, and a field no longer null shows a repeat. --play-demo and
        // --replay share one, so giving both counts as twice.
        const char** target = nullptr;
        if (std::strcmp(opt, "--record") == 0) target = &options.recordPath;
        else if (std::strcmp(opt, "--trace") == 0) target = &options.tracePath;
        else if (std::strcmp(opt, "--play-demo") == 0 || std::strcmp(opt, "--replay") == 0) target = &options.demoPath;
        else return Usage("unknown option '%s'", opt);
        if (i + 1 >= argc || argv[i + 1][0] == '\0') return Usage("%s needs a file", opt);
        if (*target) return Usage("%s given twice", opt);
        *target = argv[++i];
    }
    if (options.recordPath && options.demoPath) return Usage("%s", "--record and --play-demo do not go together");
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    RecordingOptions recording;
    const int usage = ReadRecordingOptions(argc, argv, recording);
    // --help gives 0, so it also ends here, before the settings file is touched.
    if (usage >= 0) return usage;
    g_settingsPath = Settings_Path();
    std::string warning;
    if (!Settings_Load(g_settingsPath, g_settings, &warning)) Warn(warning);
    // Kept to compare with: --music-volume 70 over a saved 70 leaves the file unwritten.
    const PSettings loaded = g_settings;
    if (!ReadOptions(argc, argv, g_settings)) return 2;
    if (g_settings != loaded) SaveSettings();
    Snd_SetVolumes(g_settings.musicVolume, g_settings.soundVolume);
    Sys_SetWindowMode(g_settings.fullscreen, g_settings.windowScale);
    Sys_SetWindowModeHook(OnModeSwitch);

    const int early = Recording_Start(recording);
    if (early >= 0) return early;
    if (!Sys_Startup()) return Recording_Finish(1);
    theApp.InitInstance();
    const int code = theApp.Run();
    Sys_Shutdown();
    return Recording_Finish(code);
}
