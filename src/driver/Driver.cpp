// The headless driver's run: command line, script replay, trace, shots,
// audio file and watchdog, on the headless machine's hooks.
#include "driver/Driver.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "driver/Script.h"
#include "driver/ScriptReplay.h"
#include "driver/TraceFile.h"
#include "driver/Wav.h"
#include "platform/File.h"
#include "platform/Audio.h"
#include "platform/Platform.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"
#include "platform/Video.h"
#include "platform/headless/Headless.h"

namespace {
// Carries one headless run from its command line to its exit status. Driver_Start reads the
// options, loads the script and settings, opens the outputs and only then installs the hooks. From
// there the machine calls OnPassOpen and OnPassEnd, which feed events to the replay and write the
// trace line and the shots. FinishFiles closes the outputs, reached either from Driver_Finish or
// from the exit hook. The hooks are plain functions, so they share their state through the one
// g_run, which Reset rebuilds between runs.
constexpr const char* kUsage =
    "usage: vornix-headless [--script FILE] [--trace FILE] [--shots DIR] [--passes N] [--audio FILE]\n"
    "                       [--settings FILE]\n"
    "Runs the game without a window on a virtual clock, on the data beside the program,\n"
    "the installed data, or else the data/ of the current directory (a build tree).\n"
    "  --script FILE  input events, one per line (# starts a comment):\n"
    "                   PASS down KEY | PASS up KEY      (KEY: RETURN, LEFT, LMENU, TAB, A, 0, ...)\n"
    "                   PASS move DX DY                  (relative mouse motion)\n"
    "                   PASS press BUTTON | PASS release BUTTON  (0 left, 1 right)\n"
    "                   PASS shot NAME                   (after that pass, write NAME.png)\n"
    "                   PASS close                       (the window is closed)\n"
    "                   PASS focus out | PASS focus in   (the window loses or regains the focus)\n"
    "                 a recorded game starts with its header, at pass 0:\n"
    "                   0 version V                      (the game's version; another is refused)\n"
    "                   0 seed N                         (the random seed, 0 to 4294967295)\n"
    "                   0 hiscore ROW SCORE \"NAME\"       (the high-score table, rows 1 to 5, all five or\n"
    "                                                    none: the run plays against it, and the table\n"
    "                                                    in data/ is left alone)\n"
    "                   0 keys ACTION KEY KEY            (the player's keys of an action: left, up, down,\n"
    "                                                    right, pause, start, back; NONE for no key)\n"
    "  --trace FILE   write one JSON line of game state after every pass\n"
    "  --shots DIR    directory for the shots (without it, shot lines write nothing)\n"
    "  --passes N     end after pass N (default: after the pass of the last event)\n"
    "  --audio FILE   write the mixed sound as a 22050 Hz 16-bit mono WAV file\n"
    "  --settings FILE  start with the volumes and keys of a settings file, and keep there what\n"
    "                 the options screen (F1) changes (without it the run uses the defaults)\n";


// Filled by position, so the order must be that of ReplayMachine's fields; PageDriver.cpp lists
// the web machine's functions in the same order. The replay reaches the devices through this
// record, which lets one CScriptReplay serve both machines.
constexpr ReplayMachine kHeadless = {Headless_SetKey, Headless_MoveMouse, Headless_SetButton, Headless_RequestClose,
                                     Headless_SetFocus, Sys_QuitRequested};

// It has to outlive Driver_Start, because the hooks work on it until Driver_Finish.
struct Run {
    DriverProbe probe = nullptr;
    std::vector<ScriptEvent> script;
    ScriptHeader header;
    CScriptReplay replay;
    CTraceFile trace;
    std::string shotsDir;
    std::string audioPath;
    // Set by the first FinishFiles, so that the exit hook and Driver_Finish cannot write the
    // outputs twice.
    bool finished = false;
    // Turns a game status of 0 into DRIVER_EXIT_OUTPUT at the end. A failed shot does not set it.
    bool outputFailed = false;
    bool scoresApart = false;  // the script's table, in a scratch copy
    std::string settingsPath;  // --settings: the options screen's file
    PSettings settings;
};
Run g_run;

// Each sound event goes to the trace as it is reported; without an open trace it is dropped.
void OnSoundEvent(int index, SoundEvent event) {
    if (g_run.trace.IsOpen()) g_run.trace.AddSound(index, event);
}

// The options screen changed something: into the --settings file.
void SaveSettings() {
    // These values are laid over the settings loaded at the start, so anything else in PSettings
    // is saved as it was loaded.
    const PPrefs& p = Prefs_Get();
    g_run.settings.musicVolume = p.musicVolume;
    g_run.settings.soundVolume = p.soundVolume;
    g_run.settings.fullscreen = p.fullscreen;
    g_run.settings.windowScale = p.windowScale;
    g_run.settings.bindings = Bind_Get();
    std::string warning;
    if (!Settings_Save(g_run.settingsPath, g_run.settings, &warning))
        std::fprintf(stderr, "vornix-headless: settings not saved: %s\n", warning.c_str());
}

// The flag makes a second call do nothing, which matters because FinishFiles and the Reset after
// it both come here.
void DropScores() {
    if (g_run.scoresApart) File_DropScoresApart();
    g_run.scoresApart = false;
}

// DropScores comes first because it reads a flag that rebuilding g_run clears.
void Reset() {
    DropScores();
    Prefs_SetHooks(PrefsHooks());
    g_run.trace.Close();
    // Destroyed and built again in the same storage, which puts the fields back to their default
    // values. No pointer into the old members may be kept across this.
    g_run.~Run();
    new (&g_run) Run();
}

// Prints the message and the usage text, then returns the status that Driver_Start passes on.
// Reset undoes a half-made start: a trace already opened is closed and a scratch score table is
// dropped. The format may hold at most one %s, for arg.
int UsageError(const char* format, const char* arg) {
    std::fputs("vornix-headless: ", stderr);
    std::fprintf(stderr, format, arg ? arg : "");
    std::fputs("\n", stderr);
    std::fputs(kUsage, stderr);
    Reset();
    return DRIVER_EXIT_USAGE;
}

// An output file failed during the run: said once per file, and the run
// ends the orderly way (the high scores are still saved) with its own status.
void OutputFailed(const char* what, const std::string& path, int error) {
    // An error of 0 means the failed call left no reason behind; EIO then gives a general
    // input/output error instead of a text that speaks of success.
    std::fprintf(stderr, "vornix-headless: cannot write the %s %s: %s\n", what, path.c_str(),
                 std::strerror(error ? error : EIO));
    g_run.outputFailed = true;
    Headless_RequestClose();
}

// fwrite may only have filled the buffer, so a full disk can first show at fclose; both results
// count. The file is closed even after a short write.
bool WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    return wrote && closed;
}

// The game is asked for its state only when a trace is open, so a run without --trace skips that
// work.
void WriteTrace(int32_t pass) {
    if (!g_run.trace.IsOpen()) return;
    PassProbe probe;
    if (g_run.probe) g_run.probe(probe);
    if (!g_run.trace.WriteLine(pass, probe)) OutputFailed("trace", g_run.trace.Path(), errno);
}

// The name comes from a shot line, where the parser lets through only plain file names, so the
// path stays inside the shots directory. An empty png is reported like a failed write; either way
// the run goes on and its status does not change.
void WriteShot(const char* name, const std::vector<uint8_t>& png, void*) {
    char path[4096];
    std::snprintf(path, sizeof path, "%s/%s.png", g_run.shotsDir.c_str(), name);
    if (png.empty() || !WriteFile(path, png)) std::fprintf(stderr, "vornix-headless: cannot write the shot %s\n", path);
}

void OnPassOpen(int32_t pass, void*) { g_run.replay.OpenPass(pass); }

// EndPass comes last because it may report that the game ignored the quit request, which ends the
// process. The pass has its trace line and shots by then.
void OnPassEnd(int32_t pass, void*) {
    WriteTrace(pass);
    // Shots go only where --shots said, never into the current directory.
    if (!g_run.shotsDir.empty())
        g_run.replay.TakeShots(Headless_GetPresentedPixels(), Headless_GetPalette(), WriteShot, nullptr);
    if (!g_run.replay.EndPass(pass)) {
        std::fprintf(stderr, "vornix-headless: the game did not end after the quit request\n");
        // Sys_Exit reaches FinishFiles through the exit hook, so the trace and the sound up to
        // this pass are still finished.
        Sys_Exit(DRIVER_EXIT_WATCHDOG);
    }
}

// Closes the trace and writes the audio file, once; false when either failed.
void FinishFiles() {
    if (g_run.finished) return;
    g_run.finished = true;
    // Both hooks come out before the files are closed, so no later sound or pass is sent to a
    // finished trace.
    Snd_SetEventHook(nullptr);
    Headless_SetPassHooks(HeadlessPassHooks());
    if (g_run.trace.IsOpen() && !g_run.trace.Close()) OutputFailed("trace", g_run.trace.Path(), errno);
    if (!g_run.audioPath.empty()) {
        size_t count = 0;
        const int16_t* samples = Headless_GetCapturedSamples(&count);
        // Cleared so that a failure without a system error is reported as EIO, not with a code
        // left over from an earlier call.
        errno = 0;
        if (!Wav_WriteFile(g_run.audioPath.c_str(), samples, count)) OutputFailed("audio file", g_run.audioPath, errno);
    }
    DropScores();
}
}  // namespace

// Works from the command line through the input files to the outputs, and hands the run to the
// hooks last. Every failure leaves through UsageError, so a refused start leaves nothing set up in
// g_run.
int Driver_Start(int argc, char** argv, DriverProbe probe, bool scoresApart) {
    Reset();
    const char* scriptPath = nullptr;
    const char* tracePath = nullptr;
    const char* shotsDir = nullptr;
    const char* audioPath = nullptr;
    const char* settingsPath = nullptr;
    int32_t passes = 0;
    for (int i = 1; i < argc; ++i) {
        const char* opt = argv[i];
        if (std::strcmp(opt, "--help") == 0 || std::strcmp(opt, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Options that take a text share the code below through a pointer to their variable;
        // --passes leaves it null and goes on to the number. A variable still null means not given
        // yet, which is how a repeated option is caught.
        const char** target = nullptr;
        if (std::strcmp(opt, "--script") == 0) target = &scriptPath;
        else if (std::strcmp(opt, "--trace") == 0) target = &tracePath;
        else if (std::strcmp(opt, "--shots") == 0) target = &shotsDir;
        else if (std::strcmp(opt, "--audio") == 0) target = &audioPath;
        else if (std::strcmp(opt, "--settings") == 0) target = &settingsPath;
        else if (std::strcmp(opt, "--passes") != 0) return UsageError("unknown option '%s'", opt);
        // An empty value is refused as well, so an empty string in g_run can stand for an option
        // that was not given.
        if (i + 1 >= argc || argv[i + 1][0] == '\0') return UsageError("%s needs a value", opt);
        const char* value = argv[++i];
        if (target) {
            if (*target) return UsageError("%s given twice", opt);
            *target = value;
            continue;
        }
        // 0 stands for not given, which works because the smallest number accepted below is 1.
        if (passes) return UsageError("%s given twice", opt);
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(value, &end, 10);
        // strtol alone would take leading blanks and a sign, so the first character must be a
        // digit. *end catches trailing text and errno a number too big for a long. So 12 is taken,
        // while +12, 12x and 0 are refused.
        if (value[0] < '0' || value[0] > '9' || *end || errno || n < 1 || n > SCRIPT_MAX_PASS)
            return UsageError("--passes needs a whole number from 1 up, not '%s'", value);
        passes = static_cast<int32_t>(n);
    }

    if (scriptPath) {
        std::vector<char> text;
        std::string why;
        if (!Script_ReadFile(scriptPath, &text, &why)) {
            const std::string message = std::string(scriptPath) + " (" + why + ")";
            return UsageError("cannot read the script %s", message.c_str());
        }
        char error[256];
        if (!Script_Parse(text.data(), text.size(), &g_run.script, error, sizeof error, &g_run.header)) {
            std::string message = std::string(scriptPath) + ": " + error;
            return UsageError("%s", message.c_str());
        }
    }
    if (settingsPath) {
        std::string warning;
        if (!Settings_Load(settingsPath, g_run.settings, &warning)) return UsageError("%s", warning.c_str());
        g_run.settingsPath = settingsPath;
    }
    if (shotsDir && !File_MakeDirectory(shotsDir)) return UsageError("cannot use %s as the shots directory", shotsDir);
    if (tracePath && !g_run.trace.Open(tracePath)) return UsageError("cannot write the trace %s", tracePath);
    if (audioPath) {
        // Found out now rather than after a long run: an empty WAV file
        // stands there until the run ends.
        if (!Wav_WriteFile(audioPath, nullptr, 0)) return UsageError("cannot write the audio file %s", audioPath);
        g_run.audioPath = audioPath;
    }
    g_run.shotsDir = shotsDir ? shotsDir : "";
    if (!shotsDir) {
        for (const ScriptEvent& e : g_run.script) {
            if (e.op != SCRIPT_SHOT) continue;
            std::fprintf(stderr, "vornix-headless: the script's shot lines write nothing without --shots\n");
            break;
        }
    }
    // A recording's table, not the one in data/: the replay then takes the
    // recorded course, and its name entry never reaches this machine's table.
    if (g_run.header.hasTable) {
        const std::string table = Script_TableFile(g_run.header);
        if (!File_KeepScoresApart(&table))
            return UsageError("cannot make a scratch copy of the script's high-score table (%s)",
                              std::strerror(errno));
        g_run.scoresApart = true;
    } else if (scoresApart) {
        // Reached only when the script brings no table: if both are asked for, the recording's
        // table is the one used.
        if (!File_KeepScoresApart())
            return UsageError("cannot make a scratch copy of the high-score table (%s)", std::strerror(errno));
        g_run.scoresApart = true;
    }

    int32_t lastEventPass = 1;
    // Script_Parse sorts by pass, so the last element has the highest one. An empty script leaves
    // 1, and the run then ends after one pass unless --passes says more.
    if (!g_run.script.empty()) lastEventPass = g_run.script.back().pass;
    // --passes wins in both directions: with the last event at pass 40, --passes 100 runs on to
    // 100, and --passes 20 leaves the later events unused.
    g_run.replay.Start(g_run.script, passes ? passes : lastEventPass, kHeadless);
    if (passes && lastEventPass > passes)
        std::fprintf(stderr, "vornix-headless: the script's events after pass %d are not used\n",
                     static_cast<int>(passes));

    if (g_run.header.hasSeed) Headless_SetRandomSeed(g_run.header.seed);
    // The keys: a --settings file's, or the defaults; a recording's own
    // keys lines take the place of either.
    Bind_Set(g_run.settingsPath.empty() || g_run.header.hasKeys ? g_run.header.keys : g_run.settings.bindings);
    // Without --settings no save hook is set, so changes made on the options screen last only for
    // the run.
    if (!g_run.settingsPath.empty()) {
        PPrefs prefs;
        prefs.musicVolume = g_run.settings.musicVolume;
        prefs.soundVolume = g_run.settings.soundVolume;
        prefs.fullscreen = g_run.settings.fullscreen;
        prefs.windowScale = g_run.settings.windowScale;
        Prefs_Init(prefs);
        Snd_SetVolumes(prefs.musicVolume, prefs.soundVolume);
        PrefsHooks hooks;
        hooks.save = SaveSettings;
        Prefs_SetHooks(hooks);
    } else {
        Prefs_Init(PPrefs());
        Snd_SetVolumes(100, 100);
    }
    // The machine's hooks go in only here, past the last check that can fail, because Reset does
    // not take them out; FinishFiles and Driver_Finish do.
    g_run.probe = probe;
    Headless_SetAudioCapture(!g_run.audioPath.empty());
    Snd_SetEventHook(OnSoundEvent);
    HeadlessPassHooks hooks;
    hooks.open = OnPassOpen;
    hooks.end = OnPassEnd;
    Headless_SetPassHooks(hooks);
    // A fatal error or the watchdog ends the process through Sys_Exit.
    Headless_SetExitHook(FinishFiles);
    return -1;
}

// The exit hook comes out first, so an exit during the clean-up cannot enter FinishFiles through
// it. The failure flag is read before Reset clears it. The game's own non-zero status wins over an
// output failure: 1 stays 1, while 0 becomes 4.
int Driver_Finish(int status) {
    Headless_SetExitHook(nullptr);
    FinishFiles();
    const bool failed = g_run.outputFailed;
    Reset();
    if (failed && status == 0) return DRIVER_EXIT_OUTPUT;
    return status;
}
