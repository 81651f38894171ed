// The scripted run of the web page, on the web machine's pass hooks: the
// script's events at the open of their pass; after each pass its trace line,
// its shots and, past the script's end, the close of the window.
#include "driver/PageDriver.h"

#include <cstdio>
#include <string>
#include <vector>

#include "driver/Script.h"
#include "driver/ScriptReplay.h"
#include "driver/Trace.h"
#include "platform/Audio.h"
#include "platform/File.h"
#include "platform/Platform.h"
#include "platform/web/Web.h"

namespace {
constexpr ReplayMachine kPage = {Web_SetKey, Web_MoveMouse, Web_SetButton, Web_RequestClose, Web_SetFocus,
                                 Sys_QuitRequested};

struct Run {
    bool active = false;
    DriverProbe probe = nullptr;
    CScriptReplay replay;
    std::vector<char> traceLine;
    std::vector<SoundRecord> sounds;
    double passStart = 0;  // page time when the open pass began
};
Run g_run;

void OnSoundEvent(int index, SoundEvent event) { g_run.sounds.push_back(SoundRecord{index, event}); }

void PublishTrace(int32_t pass, double passMs) {
    PassProbe probe;
    if (g_run.probe) g_run.probe(probe);
    std::vector<char>& buf = g_run.traceLine;
    const SoundRecord* sounds = g_run.sounds.empty() ? nullptr : g_run.sounds.data();
    size_t need = Trace_FormatLine(buf.data(), buf.size(), pass, probe, sounds, g_run.sounds.size());
    if (need + 1 > buf.size()) {
        buf.resize(need + 1);
        need = Trace_FormatLine(buf.data(), buf.size(), pass, probe, sounds, g_run.sounds.size());
    }
    Web_PublishTraceLine(buf.data(), need, passMs);
}

void PublishShot(const char* name, const std::vector<uint8_t>& png, void*) {
    if (!png.empty()) Web_PublishShot(name, png.data(), png.size());
}

void OnPassOpen(int32_t pass, void*) {
    g_run.passStart = Web_Now();
    g_run.replay.OpenPass(pass);
}

void OnPassEnd(int32_t pass, void*) {
    // The pass itself, from its first device read to its mixed sound: what a
    // frame costs the page (the trace and the shots come after).
    const double passMs = Web_Now() - g_run.passStart;
    PublishTrace(pass, passMs);
    g_run.sounds.clear();
    g_run.replay.TakeShots(Web_GetPresentedPixels(), Web_GetPalette(), PublishShot, nullptr);
    if (!g_run.replay.EndPass(pass)) {
        std::fprintf(stderr, "vornix page: the game did not end after the quit request\n");
        Web_RunDone(DRIVER_EXIT_WATCHDOG);
        Sys_Exit(DRIVER_EXIT_WATCHDOG);
    }
}
}  // namespace

int PageDriver_Start(DriverProbe probe) {
    size_t size = 0;
    const char* text = Web_ScriptText(&size);
    if (!text) return -1;
    g_run = Run();
    std::vector<ScriptEvent> script;
    ScriptHeader header;
    char error[256];
    if (!Script_Parse(text, size, &script, error, sizeof error, &header)) {
        const std::string message = std::string("the script: ") + error;
        std::fprintf(stderr, "vornix page: %s\n", message.c_str());
        Web_ScriptError(message.c_str());
        Web_RunDone(DRIVER_EXIT_USAGE);
        return DRIVER_EXIT_USAGE;
    }
    // A recording's table, as vornix-headless plays it: in a scratch copy.
    if (header.hasTable) {
        const std::string table = Script_TableFile(header);
        if (!File_KeepScoresApart(&table)) {
            const char* message = "the script: no scratch copy of its high-score table can be made";
            std::fprintf(stderr, "vornix page: %s\n", message);
            Web_ScriptError(message);
            Web_RunDone(DRIVER_EXIT_USAGE);
            return DRIVER_EXIT_USAGE;
        }
    }
    g_run.replay.Start(script, script.empty() ? 1 : script.back().pass, kPage);
    if (header.hasSeed) Web_SetRandomSeed(header.seed);
    g_run.probe = probe;
    g_run.traceLine.resize(4096);
    g_run.sounds.reserve(256);
    g_run.active = true;
    Snd_SetEventHook(OnSoundEvent);
    WebPassHooks hooks;
    hooks.open = OnPassOpen;
    hooks.end = OnPassEnd;
    Web_SetPassHooks(hooks);
    return -1;
}

int PageDriver_Finish(int status) {
    if (!g_run.active) return status;
    Snd_SetEventHook(nullptr);
    Web_SetPassHooks(WebPassHooks());
    File_DropScoresApart();
    g_run.active = false;
    Web_RunDone(status);
    return status;
}
