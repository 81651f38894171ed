// Window, process and clock of the headless backend, and the driver of
// vornix-headless: its command line, the script, the trace, shots and the
// end of the run.
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Platform.h"
#include "platform/Video.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessRig.h"

namespace {
constexpr const char* kUsage =
    "usage: vornix-headless [--script FILE] [--trace FILE] [--shots DIR] [--passes N] [--audio FILE]\n"
    "Runs the game without a window on a virtual clock, from a directory holding data/.\n"
    "  --script FILE  input events, one per line (# starts a comment):\n"
    "                   PASS down KEY | PASS up KEY      (KEY: RETURN, LEFT, LMENU, TAB, A, 0, ...)\n"
    "                   PASS move DX DY                  (relative mouse motion)\n"
    "                   PASS press BUTTON | PASS release BUTTON  (0 left, 1 right)\n"
    "                   PASS shot NAME                   (after that pass, write NAME.png)\n"
    "                   PASS close                       (the window is closed)\n"
    "  --trace FILE   write one JSON line of game state after every pass\n"
    "  --shots DIR    directory for the shots (default: the current directory)\n"
    "  --passes N     end after pass N (default: after the pass of the last event)\n"
    "  --audio FILE   write the mixed sound as a 22050 Hz 16-bit mono WAV file\n";

constexpr size_t kMaxScriptBytes = 64u << 20;
// After the quit request the game ends within a pass or two; a game that
// keeps running would hang a scripted run for ever.
constexpr int32_t kPassesAfterQuit = 10000;

// The platform side, also used without the driver (unit tests).
struct System {
    uint32_t ticks = 0;
    bool windowCreated = false;
    char caption[256] = {};
    bool quit = false;
    bool closePending = false;
    char lastMessage[1024] = {};
    int messageCount = 0;
    FatalHook fatalHook = nullptr;
};
System g_sys;
// The window handle only has to be unique and non-null.
char g_windowObject;

// The driver: what Sys_Startup set up from the command line.
struct Driver {
    bool started = false;
    std::vector<ScriptEvent> script;
    size_t nextEvent = 0;
    size_t passFirstEvent = 0;  // script events of the open pass: [passFirstEvent, nextEvent)
    int32_t pass = 0;
    bool passOpen = false;
    int32_t endPass = 0;
    int32_t passesAfterQuit = 0;
    FILE* trace = nullptr;
    std::vector<char> traceLine;
    std::string shotsDir;
    std::string audioPath;
    bool audioWritten = false;
    uint32_t captureTicks = 0;
    std::vector<SoundRecord> sounds;
    bool hookInstalled = false;
};
Driver g_drv;

// The in-process tests' hook; survives the driver's resets until removed.
struct PassHook {
    HeadlessPassHook hook = nullptr;
    void* context = nullptr;
};
PassHook g_passHook;
constexpr int kHookSounds = 64;

void OnSoundEvent(int index, SoundEvent event) { g_drv.sounds.push_back(SoundRecord{index, event}); }

void CopyText(char* dst, size_t cap, const char* src) {
    std::snprintf(dst, cap, "%s", src ? src : "");
}

void FinishFiles() {
    if (g_drv.trace) {
        std::fclose(g_drv.trace);
        g_drv.trace = nullptr;
    }
    if (!g_drv.audioPath.empty() && !g_drv.audioWritten) {
        g_drv.audioWritten = true;
        if (!Headless_WriteWav(g_drv.audioPath.c_str()))
            std::fprintf(stderr, "vornix-headless: cannot write the audio file %s\n", g_drv.audioPath.c_str());
    }
}

void ResetDriver() {
    if (g_drv.trace) std::fclose(g_drv.trace);
    if (g_drv.hookInstalled) Snd_SetEventHook(nullptr);
    g_drv = Driver();
}

int UsageError(const char* format, const char* arg) {
    std::fputs("vornix-headless: ", stderr);
    std::fprintf(stderr, format, arg ? arg : "");
    std::fputs("\n", stderr);
    std::fputs(kUsage, stderr);
    ResetDriver();
    return 2;
}

bool ReadWholeFile(const char* path, std::vector<char>* out) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char block[65536];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(block, 1, sizeof block, f);
        if (out->size() + n > kMaxScriptBytes) {
            ok = false;
            break;
        }
        out->insert(out->end(), block, block + n);
        if (n < sizeof block) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    return ok;
}

bool EnsureDirectory(const char* path) {
    struct stat st;
    if (stat(path, &st) == 0) return S_ISDIR(st.st_mode);
    return mkdir(path, 0777) == 0 || (errno == EEXIST && stat(path, &st) == 0 && S_ISDIR(st.st_mode));
}

void ApplyEvent(const ScriptEvent& ev) {
    switch (ev.op) {
        case SCRIPT_DOWN: Headless_SetKey(ev.a, true); break;
        case SCRIPT_UP: Headless_SetKey(ev.a, false); break;
        case SCRIPT_MOVE: Headless_MoveMouse(ev.a, ev.b); break;
        case SCRIPT_PRESS: Headless_SetButton(ev.a, true); break;
        case SCRIPT_RELEASE: Headless_SetButton(ev.a, false); break;
        case SCRIPT_CLOSE: Headless_RequestClose(); break;
        case SCRIPT_SHOT: break;  // taken after the pass
    }
}

void WriteTrace(const PassProbe& probe) {
    if (!g_drv.trace) return;
    std::vector<char>& buf = g_drv.traceLine;
    const SoundRecord* sounds = g_drv.sounds.empty() ? nullptr : g_drv.sounds.data();
    size_t need = Headless_FormatTraceLine(buf.data(), buf.size(), g_drv.pass, probe, sounds, g_drv.sounds.size());
    if (need + 1 > buf.size()) {
        buf.resize(need + 1);
        need = Headless_FormatTraceLine(buf.data(), buf.size(), g_drv.pass, probe, sounds, g_drv.sounds.size());
    }
    // Flushed every pass so a run that dies still leaves its trace behind.
    if (std::fwrite(buf.data(), 1, need, g_drv.trace) != need || std::fflush(g_drv.trace) != 0) {
        std::fprintf(stderr, "vornix-headless: cannot write the trace; it stops here\n");
        std::fclose(g_drv.trace);
        g_drv.trace = nullptr;
    }
}

void WriteShots() {
    static const uint8_t kBlack[VIDEO_WIDTH * VIDEO_HEIGHT] = {};
    static const uint8_t kBlackPalette[256 * 3] = {};
    for (size_t i = g_drv.passFirstEvent; i < g_drv.nextEvent; ++i) {
        const ScriptEvent& ev = g_drv.script[i];
        if (ev.op != SCRIPT_SHOT) continue;
        // Before the first present the screen is black.
        const uint8_t* pixels = Headless_GetPresentedPixels();
        const uint8_t* palette = Headless_GetPalette();
        if (!pixels || !palette) {
            pixels = kBlack;
            palette = kBlackPalette;
        }
        char path[4096];
        std::snprintf(path, sizeof path, "%s/%s.png", g_drv.shotsDir.c_str(), ev.name);
        if (!Headless_WritePng(path, pixels, VIDEO_WIDTH, VIDEO_HEIGHT, VIDEO_WIDTH, palette))
            std::fprintf(stderr, "vornix-headless: cannot write the shot %s\n", path);
    }
}
}  // namespace

// Process ------------------------------------------------------------------

int Sys_Startup(int argc, char** argv) {
    ResetDriver();
    const char* scriptPath = nullptr;
    const char* tracePath = nullptr;
    const char* shotsDir = nullptr;
    const char* audioPath = nullptr;
    int32_t passes = 0;
    for (int i = 1; i < argc; ++i) {
        const char* opt = argv[i];
        if (std::strcmp(opt, "--help") == 0 || std::strcmp(opt, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        const char** target = nullptr;
        if (std::strcmp(opt, "--script") == 0) target = &scriptPath;
        else if (std::strcmp(opt, "--trace") == 0) target = &tracePath;
        else if (std::strcmp(opt, "--shots") == 0) target = &shotsDir;
        else if (std::strcmp(opt, "--audio") == 0) target = &audioPath;
        else if (std::strcmp(opt, "--passes") != 0) return UsageError("unknown option '%s'", opt);
        if (i + 1 >= argc || argv[i + 1][0] == '\0') return UsageError("%s needs a value", opt);
        const char* value = argv[++i];
        if (target) {
            if (*target) return UsageError("%s given twice", opt);
            *target = value;
            continue;
        }
        if (passes) return UsageError("%s given twice", opt);
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(value, &end, 10);
        if (value[0] < '0' || value[0] > '9' || *end || errno || n < 1 || n > SCRIPT_MAX_PASS)
            return UsageError("--passes needs a whole number from 1 up, not '%s'", value);
        passes = static_cast<int32_t>(n);
    }

    if (scriptPath) {
        std::vector<char> text;
        if (!ReadWholeFile(scriptPath, &text)) return UsageError("cannot read the script %s", scriptPath);
        char error[256];
        if (!Headless_ParseScript(text.data(), text.size(), &g_drv.script, error, sizeof error)) {
            std::string message = std::string(scriptPath) + ": " + error;
            return UsageError("%s", message.c_str());
        }
    }
    if (shotsDir && !EnsureDirectory(shotsDir)) return UsageError("cannot use %s as the shots directory", shotsDir);
    if (tracePath) {
        g_drv.trace = std::fopen(tracePath, "wb");
        if (!g_drv.trace) return UsageError("cannot write the trace %s", tracePath);
    }
    if (audioPath) {
        // Found out now rather than after a long run.
        FILE* f = std::fopen(audioPath, "wb");
        if (!f) return UsageError("cannot write the audio file %s", audioPath);
        std::fclose(f);
        g_drv.audioPath = audioPath;
    }
    g_drv.shotsDir = shotsDir ? shotsDir : ".";

    int32_t lastEventPass = 1;
    if (!g_drv.script.empty()) lastEventPass = g_drv.script.back().pass;
    g_drv.endPass = passes ? passes : lastEventPass;
    if (passes && lastEventPass > passes)
        std::fprintf(stderr, "vornix-headless: the script's events after pass %d are not used\n",
                     static_cast<int>(passes));

    g_drv.traceLine.resize(4096);
    g_drv.sounds.reserve(256);
    g_drv.captureTicks = g_sys.ticks;
    Headless_ResetCapture();
    Snd_SetEventHook(OnSoundEvent);
    g_drv.hookInstalled = true;
    g_drv.started = true;
    return -1;
}

void Sys_Shutdown() {
    FinishFiles();
    if (g_drv.hookInstalled) {
        Snd_SetEventHook(nullptr);
        g_drv.hookInstalled = false;
    }
}

void Sys_Exit(int code) {
    FinishFiles();
    std::fflush(nullptr);
    std::_Exit(code);
}

// Window ---------------------------------------------------------------------

bool Sys_CreateMainWindow(const char* caption) {
    if (g_sys.windowCreated) return true;
    g_sys.windowCreated = true;
    CopyText(g_sys.caption, sizeof g_sys.caption, caption);
    return true;
}

void Sys_SetWindowCaption(const char* caption) { CopyText(g_sys.caption, sizeof g_sys.caption, caption); }
void Sys_ShowMainWindow() {}
WindowHandle Sys_GetMainWindow() { return g_sys.windowCreated ? &g_windowObject : nullptr; }

bool Sys_PeekAndDispatch() {
    if (!g_sys.closePending) return false;
    g_sys.closePending = false;
    g_sys.quit = true;
    return true;
}

bool Sys_QuitRequested() { return g_sys.quit; }

void Sys_MessageBox(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    CopyText(g_sys.lastMessage, sizeof g_sys.lastMessage, text);
    ++g_sys.messageCount;
}

// Clock ----------------------------------------------------------------------

uint32_t Sys_GetTickCount() { return ++g_sys.ticks; }
void Sys_Sleep(uint32_t ms) { g_sys.ticks += ms; }

void Sys_SetFatalHook(FatalHook hook) { g_sys.fatalHook = hook; }
FatalHook Sys_GetFatalHook() { return g_sys.fatalHook; }

// Passes ---------------------------------------------------------------------

void Headless_OpenPass() {
    if (g_drv.passOpen) return;
    g_drv.passOpen = true;
    ++g_drv.pass;
    g_drv.passFirstEvent = g_drv.nextEvent;
    while (g_drv.nextEvent < g_drv.script.size() && g_drv.script[g_drv.nextEvent].pass <= g_drv.pass)
        ApplyEvent(g_drv.script[g_drv.nextEvent++]);
}

void Sys_PassEnd(const PassProbe& probe) {
    Headless_OpenPass();  // a pass that read no device still counts
    // Sounds run on the virtual clock whether or not they are recorded, so
    // --audio never changes what the trace shows.
    Headless_AdvanceAudio(static_cast<uint32_t>(g_sys.ticks - g_drv.captureTicks), !g_drv.audioPath.empty());
    g_drv.captureTicks = g_sys.ticks;
    WriteTrace(probe);
    if (g_passHook.hook) {
        HeadlessSound sounds[kHookSounds];
        int n = 0;
        for (const SoundRecord& r : g_drv.sounds)
            if (n < kHookSounds) sounds[n++] = HeadlessSound{r.index, static_cast<int32_t>(r.event)};
        g_passHook.hook(probe, sounds, n, g_passHook.context);
    }
    g_drv.sounds.clear();
    WriteShots();
    g_drv.passOpen = false;
    if (!g_drv.started) return;
    if (g_drv.pass >= g_drv.endPass) g_sys.quit = true;
    if (g_sys.quit && ++g_drv.passesAfterQuit > kPassesAfterQuit) {
        std::fprintf(stderr, "vornix-headless: the game did not end after the quit request\n");
        Sys_Exit(3);
    }
}

// Controls -------------------------------------------------------------------

void Headless_SetPassHook(HeadlessPassHook hook, void* context) {
    g_passHook.hook = hook;
    g_passHook.context = context;
    if (hook && !g_drv.hookInstalled) {
        Snd_SetEventHook(OnSoundEvent);
        g_drv.hookInstalled = true;
    }
}

void Headless_RequestClose() {
    g_sys.quit = true;
    g_sys.closePending = true;
}

void Headless_ClearQuit() {
    g_sys.quit = false;
    g_sys.closePending = false;
}

uint32_t Headless_PeekTicks() { return g_sys.ticks; }
// A jump of the clock, not time passing: no sound is mixed for it.
void Headless_SetTicks(uint32_t ticks) {
    g_sys.ticks = ticks;
    g_drv.captureTicks = ticks;
}

const char* Headless_GetLastMessage() { return g_sys.lastMessage; }
int Headless_GetMessageCount() { return g_sys.messageCount; }

void Headless_Reset() {
    ResetDriver();
    g_passHook = PassHook();
    const FatalHook hook = g_sys.fatalHook;
    g_sys = System();
    g_sys.fatalHook = hook;
    Headless_ResetInput();
    Headless_ResetVideo();
    Headless_ResetAudio();
}
