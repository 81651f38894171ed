// The desktop game's --record, --trace and --play-demo (Recording.h).
#include "main/Recording.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "driver/KeyNames.h"
#include "driver/Script.h"
#include "driver/ScriptReplay.h"
#include "driver/TraceFile.h"
#include "game/GameProbe.h"
#include "gfx/DatFile.h"
#include "platform/Audio.h"
#include "platform/File.h"
#include "platform/NativeFile.h"
#include "platform/Platform.h"
#include "platform/Replay.h"

namespace {
// At least once a second the recording reaches the disk, so a game that
// dies keeps what it played up to then.
constexpr uint32_t kFlushMs = 500;

// A null file means the output was not asked for or was given up after an error. The writers test
// it first, so after one failure the rest of the run goes on without that output and without more
// messages.
struct Output {
    FILE* file = nullptr;
    std::string path;
    const char* what = "";
};

struct Run {
    Output record;
    CTraceFile trace;
    // Once set it stays set; Recording_Finish turns it into the exit status.
    bool failed = false;
    // Recording: what the last pass read, to write changes only.
    uint8_t keys[256] = {};
    uint8_t buttons[4] = {};
    bool headerWritten = false;  // the seed and the table, at the first pass
    bool closeWritten = false;
    bool unfocused = false;  // as the recording last said
    int32_t lastLinePass = 0;  // pass of the last event line written
    int32_t lastPass = 0;
    uint64_t lastFlush = 0;
    bool wroteSinceFlush = false;
    // Demo.
    CScriptReplay replay;
    bool replaying = false;
};
Run g_run;
bool (*g_report)(const char*, bool) = nullptr;

// Why the run cannot start.
void Refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Refuse(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (!g_report || !g_report(text, true)) std::fputs(text, stderr);
}

// The steady clock does not jump when the system time is changed. Only differences between two
// results mean anything.
uint64_t NowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Needs an open file. The message is built before fclose, which may change errno, and an errno of
// 0 is shown as EIO because a short write need not set one. Clearing the pointer is what silences
// later writes.
void Fail(Output& out) {
    std::fprintf(stderr, "vornix: cannot write the %s %s: %s\n", out.what, out.path.c_str(),
                 std::strerror(errno ? errno : EIO));
    std::fclose(out.file);
    out.file = nullptr;
    g_run.failed = true;
}

void Write(Output& out, const char* text, size_t size) {
    if (!out.file) return;
    // Cleared so that Fail cannot report an error left over from an earlier call.
    errno = 0;
    if (std::fwrite(text, 1, size, out.file) != size) Fail(out);
}

// The attribute lets the compiler check the arguments against the format, which is the second
// parameter, with the values starting at the third.
void RecordLine(int32_t pass, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Puts the pass number in front and a newline behind: pass 12 with "move %d %d", 3 and -4 becomes
// "12 move 3 -4". The newline replaces the terminating null, since Write goes by length.
void RecordLine(int32_t pass, const char* format, ...) {
    if (!g_run.record.file) return;
    char text[128];
    int n = std::snprintf(text, sizeof text, "%d ", static_cast<int>(pass));
    va_list args;
    va_start(args, format);
    n += std::vsnprintf(text + n, sizeof text - static_cast<size_t>(n), format, args);
    va_end(args);
    text[n++] = '\n';
    Write(g_run.record, text, static_cast<size_t>(n));
    if (pass > 0) g_run.lastLinePass = pass;
    g_run.wroteSinceFlush = true;
}

// Text that fwrite only buffered may fail here for the first time, so this is checked like a
// write.
void Flush(Output& out) {
    errno = 0;
    if (out.file && std::fflush(out.file) != 0) Fail(out);
}

// What pass `pass` read, as the script lines that make the headless
// machine read the same.
void RecordPass(int32_t pass) {
    const SysPassInput& in = Sys_GetPassInput();
    // The focus pauses a game, so the replay must lose it in the same pass.
    if (in.unfocused != g_run.unfocused) {
        g_run.unfocused = in.unfocused;
        RecordLine(pass, in.unfocused ? "focus out" : "focus in");
    }
    // Only changes are written: a key held from pass 10 to pass 14 and up in pass 15 gives one
    // "down" at 10 and one "up" at 15.
    for (int sc = 0; sc < 256; ++sc) {
        const bool down = (in.keys[sc] & 0x80) != 0;
        if (down == ((g_run.keys[sc] & 0x80) != 0)) continue;
        // Remembered even when the scan code has no name; such a key is left out of the recording
        // and is not looked up again until it changes.
        g_run.keys[sc] = in.keys[sc] & 0x80;
        if (const char* name = KeyName_FromScanCode(sc)) RecordLine(pass, "%s %s", down ? "down" : "up", name);
    }
    if (in.dx || in.dy) {
        // Larger jumps than a script holds do not happen: the pointer is
        // clamped to the screen long before.
        auto clamp = [](int32_t v) { return v > SCRIPT_MAX_MOVE ? SCRIPT_MAX_MOVE : (v < -SCRIPT_MAX_MOVE ? -SCRIPT_MAX_MOVE : v); };
        RecordLine(pass, "move %d %d", static_cast<int>(clamp(in.dx)), static_cast<int>(clamp(in.dy)));
    }
    for (int b = 0; b < 4; ++b) {
        const bool down = (in.buttons[b] & 0x80) != 0;
        if (down == ((g_run.buttons[b] & 0x80) != 0)) continue;
        g_run.buttons[b] = in.buttons[b] & 0x80;
        RecordLine(pass, "%s %d", down ? "press" : "release", b);
    }
    // The flag keeps the request to a single line, however many passes still run after it.
    if (Sys_QuitRequested() && !g_run.closeWritten) {
        g_run.closeWritten = true;
        RecordLine(pass, "close");
    }
}

// Makes the replay run at least to `pass`: an event that changes nothing.
void MarkReached(int32_t pass) {
    // If the last event was written at pass 300 and the game got to 420, this adds "420 move 0 0";
    // with a line already at 420 it adds nothing.
    if (pass > g_run.lastLinePass) RecordLine(pass, "move 0 0");
}

void TraceSound(int index, SoundEvent event) { g_run.trace.AddSound(index, event); }

// The caller passes errno on as it was right after the failing call. Serves both a failed line and
// a failed close.
void TraceFailed(int error) {
    std::fprintf(stderr, "vornix: cannot write the trace %s: %s\n", g_run.trace.Path().c_str(),
                 std::strerror(error ? error : EIO));
    g_run.failed = true;
}

// Runs at the end of a pass, so the probe holds the state that pass left behind.
void TracePass(int32_t pass) {
    if (!g_run.trace.IsOpen()) return;
    PassProbe probe;
    theApp.GetGame().FillProbe(probe);
    errno = 0;
    if (!g_run.trace.WriteLine(pass, probe)) TraceFailed(errno);
}

// A demo drives the desktop machine's replayed input.
constexpr ReplayMachine kReplayMachine = {Sys_ReplayKey,   Sys_ReplayMove,  Sys_ReplayButton,
                                          Sys_ReplayClose, Sys_ReplayFocus, Sys_QuitRequested};

// RecordHeader writes every row of the game's table as script lines; if the two sets of limits
// drift apart, the build stops here instead of producing recordings whose table does not fit a
// script.
static_assert(SCRIPT_TABLE_ROWS == HISCORE_COUNT && SCRIPT_TABLE_MAX_SCORE == SCORE_MAX &&
                  SCRIPT_TABLE_LINE_MAX == DAT_LINE_SIZE - 1,
              "a recording's table holds what the game's table file does");

// The seed and the high-score table the game started with: both were taken
// while the game loaded, before its first pass.
void RecordHeader() {
    uint32_t seed = 0;
    if (Sys_GetTakenSeed(&seed)) RecordLine(0, "seed %u", static_cast<unsigned>(seed));
    const CScoreBoard& scores = theApp.GetGame().GetScoreBoard();
    for (int row = 0; row < HISCORE_COUNT; ++row) {
        const HISCORE& entry = scores.GetEntry(row);
        const std::string line = Script_TableLine(row + 1, entry.strName, entry.nScore);
        Write(g_run.record, line.data(), line.size());
    }
    // The keys as the player set them: the recording holds what the
    // keyboard read, which the key table turned into the game's keys.
    const std::string keys = Script_KeysLines(Bind_Get());
    Write(g_run.record, keys.data(), keys.size());
    g_run.wroteSinceFlush = true;
}

void WriteHead() {
    const char* head =
        "# A game of Vornix, recorded as it was played. Replay it with\n"
        "#   vornix-headless --script FILE --trace TRACE   or   vornix --play-demo FILE\n"
        "# (on the same data; the high-score table below is used in place of\n"
        "# the player's, which stays as it is). 'P move 0 0' lines only say\n"
        "# that the game ran to pass P.\n";
    Write(g_run.record, head, std::strlen(head));
    RecordLine(0, "version %s", SCRIPT_GAME_VERSION);
}

void OnPassOpen(int32_t pass) {
    if (g_run.record.file && !g_run.headerWritten) {
        // Only now, with the game loaded and running, is an old file at the
        // path replaced.
        errno = 0;
        if (!Native_Truncate(g_run.record.file)) Fail(g_run.record);
        WriteHead();
        RecordHeader();
        Flush(g_run.record);
        g_run.lastFlush = NowMs();
        g_run.headerWritten = true;
    }
    if (g_run.replaying) g_run.replay.OpenPass(pass);
}

void OnPassEnd(int32_t pass) {
    // Recording_Finish needs it to mark how far the game got.
    g_run.lastPass = pass;
    if (g_run.record.file) {
        RecordPass(pass);
        const uint64_t now = NowMs();
        if (now - g_run.lastFlush >= kFlushMs) {
            // A quiet stretch still leaves a line, so a recording cut short shows how long the
            // game ran, not just when the last key changed.
            if (!g_run.wroteSinceFlush) MarkReached(pass);
            Flush(g_run.record);
            g_run.lastFlush = now;
            // Must come after MarkReached, whose RecordLine sets the flag again.
            g_run.wroteSinceFlush = false;
        }
    }
    TracePass(pass);
    // A demo ends after the pass of its last event, as its headless replay does.
    if (g_run.replaying && !g_run.replay.EndPass(pass)) {
        std::fprintf(stderr, "vornix: the game did not end after the quit request\n");
        Sys_Exit(RECORDING_EXIT_WATCHDOG);
    }
}

// The files a recording or a trace must never be written over: the
// high-score table (where it is read and where it is saved, and everything
// beside it), the settings file and the data.
std::vector<std::string> GameFiles(const RecordingOptions& options) {
    std::vector<std::string> own;
    for (bool forWriting : {false, true}) {
        const std::string table = File_NativePath("data\\hiscores.dat", forWriting);
        own.push_back(table);
        own.push_back(table.substr(0, table.rfind('/') + 1));
    }
    const std::string data = File_NativePath("data\\palette.pal");
    own.push_back(data.substr(0, data.rfind('/') + 1));
    own.push_back(options.settingsPath);
    return own;
}

// Opened without truncating: an old file at the path stays as it was until
// the game's first pass writes the recording (OnPassOpen).
bool Open(Output& out, const char* path, const char* what, const std::vector<std::string>& own) {
    out.what = what;
    if (!path) return true;
    out.path = path;
    std::string why;
    out.file = Native_OpenOutput(path, own, &why);
    if (!out.file) {
        Refuse("vornix: cannot write the %s %s: %s\n", what, path, why.c_str());
        return false;
    }
    return true;
}

void CloseAll() {
    Output& out = g_run.record;
    if (out.file) {
        errno = 0;
        // Closing writes out what is still buffered, so a full disk may show only now. The stream
        // is gone even when fclose fails, hence the pointer is cleared either way.
        if (std::fclose(out.file) != 0) {
            std::fprintf(stderr, "vornix: cannot write the %s %s: %s\n", out.what, out.path.c_str(),
                         std::strerror(errno ? errno : EIO));
            g_run.failed = true;
        }
        out.file = nullptr;
    }
    if (g_run.trace.IsOpen()) {
        errno = 0;
        if (!g_run.trace.Close()) TraceFailed(errno);
    }
}
}  // namespace

int Recording_Start(const RecordingOptions& options) {
    if (!options.recordPath && !options.tracePath && !options.demoPath) return -1;
    g_report = options.report;
    // Taken before a demo's scratch table stands in for the player's.
    const std::vector<std::string> own = GameFiles(options);
    if (options.demoPath) {
        std::vector<char> text;
        std::string why;
        if (!Script_ReadFile(options.demoPath, &text, &why)) {
            Refuse("vornix: cannot read the demo %s (%s)\n", options.demoPath, why.c_str());
            return RECORDING_EXIT_USAGE;
        }
        char error[256];
        ScriptHeader header;
        std::vector<ScriptEvent> demo;
        if (!Script_Parse(text.data(), text.size(), &demo, error, sizeof error, &header)) {
            Refuse("vornix: %s: %s\n", options.demoPath, error);
            return RECORDING_EXIT_USAGE;
        }
        if (header.hasSeed) Sys_SetRandomSeed(header.seed);
        Sys_ShowDemoMark();
        // The keys the demo was played with, not the player's.
        Bind_Set(header.keys);
        // A demo's name entry is not the player's: it plays against a scratch
        // table, the recorded one when the demo has it.
        if (header.hasTable) {
            const std::string table = Script_TableFile(header);
            if (!File_KeepScoresApart(&table)) {
                Refuse("vornix: %s: cannot make a scratch copy of its high-score table: %s\n",
                             options.demoPath, std::strerror(errno));
                return RECORDING_EXIT_USAGE;
            }
        } else if (!File_KeepScoresApart()) {
            // Never the player's own table: without a copy the demo is not shown.
            Refuse("vornix: %s: cannot make a scratch copy of the high-score table (%s); the demo "
                                 "is not shown, so that it cannot change yours\n",
                         options.demoPath, std::strerror(errno));
            return RECORDING_EXIT_USAGE;
        }
        g_run.replay.Start(demo, demo.empty() ? 1 : demo.back().pass, kReplayMachine);
        g_run.replaying = true;
        Sys_SetReplayInput(true);
    }
    if (!Open(g_run.record, options.recordPath, "recording", own)) {
        File_DropScoresApart();
        return RECORDING_EXIT_USAGE;
    }
    std::string traceWhy;
    if (options.tracePath && !Native_CheckOutput(options.tracePath, own, &traceWhy)) {
        Refuse("vornix: cannot write the trace %s: %s\n", options.tracePath, traceWhy.c_str());
        CloseAll();
        File_DropScoresApart();
        return RECORDING_EXIT_USAGE;
    }
    if (options.tracePath && !g_run.trace.Open(options.tracePath)) {
        Refuse("vornix: cannot write the trace %s: %s\n", options.tracePath, std::strerror(errno));
        CloseAll();
        File_DropScoresApart();
        return RECORDING_EXIT_USAGE;
    }
    Sys_UseSteadyClock();
    if (g_run.trace.IsOpen()) Snd_SetEventHook(TraceSound);
    SysPassHooks hooks;
    hooks.open = OnPassOpen;
    hooks.end = OnPassEnd;
    Sys_SetPassHooks(hooks);
    return -1;
}

// The hooks go first, so nothing adds to the files while they are being closed. Also runs when
// startup failed or no recording was asked for; with no pass played, lastPass is 0 and MarkReached
// writes nothing.
int Recording_Finish(int status) {
    Sys_SetPassHooks(SysPassHooks());
    Snd_SetEventHook(nullptr);
    if (g_run.record.file) {
        MarkReached(g_run.lastPass);
        Flush(g_run.record);
    }
    CloseAll();
    File_DropScoresApart();
    // Read after CloseAll, since closing can still fail. A failed output turns status 0 into 4,
    // but a status of 1 stays 1 so the game's own error is not hidden.
    const bool failed = g_run.failed;
    g_run.replaying = false;
    return failed && status == 0 ? RECORDING_EXIT_OUTPUT : status;
}
