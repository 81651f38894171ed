// The scripted run of the web page, on the web machine's pass hooks: the
// script's events at the open of their pass; after each pass its trace line,
// its shots and, past the script's end, the close of the window.
#include "driver/PageDriver.h"

#include <cstdio>
#include <string>
#include <vector>

#include "driver/Png.h"
#include "driver/Script.h"
#include "driver/Trace.h"
#include "platform/Audio.h"
#include "platform/Platform.h"
#include "platform/Video.h"
#include "platform/web/Web.h"

namespace {
// As in vornix-headless: a game that keeps running after the quit request
// would hang the page's run for ever.
constexpr int32_t kPassesAfterQuit = 10000;

struct Run {
    bool active = false;
    DriverProbe probe = nullptr;
    std::vector<ScriptEvent> script;
    size_t nextEvent = 0;
    size_t passFirstEvent = 0;
    int32_t endPass = 0;
    int32_t passesAfterQuit = 0;
    std::vector<char> traceLine;
    std::vector<SoundRecord> sounds;
    std::vector<uint8_t> png;
    double passStart = 0;  // page time when the open pass began
};
Run g_run;

void OnSoundEvent(int index, SoundEvent event) { g_run.sounds.push_back(SoundRecord{index, event}); }

void ApplyEvent(const ScriptEvent& ev) {
    switch (ev.op) {
        case SCRIPT_DOWN: Web_SetKey(ev.a, true); break;
        case SCRIPT_UP: Web_SetKey(ev.a, false); break;
        case SCRIPT_MOVE: Web_MoveMouse(ev.a, ev.b); break;
        case SCRIPT_PRESS: Web_SetButton(ev.a, true); break;
        case SCRIPT_RELEASE: Web_SetButton(ev.a, false); break;
        case SCRIPT_CLOSE: Web_RequestClose(); break;
        case SCRIPT_SHOT: break;  // taken after the pass
    }
}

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

void PublishShots() {
    static const uint8_t kBlack[VIDEO_WIDTH * VIDEO_HEIGHT] = {};
    static const uint8_t kBlackPalette[256 * 3] = {};
    for (size_t i = g_run.passFirstEvent; i < g_run.nextEvent; ++i) {
        const ScriptEvent& ev = g_run.script[i];
        if (ev.op != SCRIPT_SHOT) continue;
        // Before the first present the screen is black.
        const uint8_t* pixels = Web_GetPresentedPixels();
        const uint8_t* palette = Web_GetPalette();
        if (!pixels || !palette) {
            pixels = kBlack;
            palette = kBlackPalette;
        }
        if (Png_Encode(&g_run.png, pixels, VIDEO_WIDTH, VIDEO_HEIGHT, VIDEO_WIDTH, palette))
            Web_PublishShot(ev.name, g_run.png.data(), g_run.png.size());
    }
}

void OnPassOpen(int32_t pass, void*) {
    g_run.passStart = Web_Now();
    g_run.passFirstEvent = g_run.nextEvent;
    while (g_run.nextEvent < g_run.script.size() && g_run.script[g_run.nextEvent].pass <= pass)
        ApplyEvent(g_run.script[g_run.nextEvent++]);
}

void OnPassEnd(int32_t pass, void*) {
    // The pass itself, from its first device read to its mixed sound: what a
    // frame costs the page (the trace and the shots come after).
    const double passMs = Web_Now() - g_run.passStart;
    PublishTrace(pass, passMs);
    g_run.sounds.clear();
    PublishShots();
    if (pass >= g_run.endPass) Web_RequestClose();
    if (Sys_QuitRequested() && ++g_run.passesAfterQuit > kPassesAfterQuit) {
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
    char error[256];
    if (!Script_Parse(text, size, &g_run.script, error, sizeof error)) {
        const std::string message = std::string("the script: ") + error;
        std::fprintf(stderr, "vornix page: %s\n", message.c_str());
        Web_ScriptError(message.c_str());
        Web_RunDone(DRIVER_EXIT_USAGE);
        return DRIVER_EXIT_USAGE;
    }
    g_run.endPass = g_run.script.empty() ? 1 : g_run.script.back().pass;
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
    g_run.active = false;
    Web_RunDone(status);
    return status;
}
