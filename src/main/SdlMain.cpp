// The desktop game's entry, on the SDL2 backend.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/GameApp.h"
#include "platform/Audio.h"
#include "platform/Platform.h"
#include "platform/Settings.h"
#include "platform/WindowMode.h"

namespace {

std::string g_settingsPath;
PSettings g_settings;

void Warn(const std::string& text) { std::fprintf(stderr, "Vornix: %s\n", text.c_str()); }

// Saved whenever they change; a file that cannot be written costs a warning,
// never the game.
void SaveSettings() {
    std::string warning;
    if (!Settings_Save(g_settingsPath, g_settings, &warning)) Warn("settings not saved: " + warning);
}

void OnModeSwitch(bool fullscreen) {
    if (g_settings.fullscreen == fullscreen) return;
    g_settings.fullscreen = fullscreen;
    SaveSettings();
}

// A volume option's value: a whole number 0..100.
bool ReadVolume(const char* text, int& out) {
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
        if (!ReadVolume(value, music ? s.musicVolume : s.soundVolume)) {
            std::fprintf(stderr, "vornix: %s needs a volume from 0 to 100\n", music ? "--music-volume" : "--sound-volume");
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    g_settingsPath = Settings_Path();
    std::string warning;
    if (!Settings_Load(g_settingsPath, g_settings, &warning)) Warn(warning);
    const PSettings loaded = g_settings;
    if (!ReadOptions(argc, argv, g_settings)) return 2;
    if (g_settings != loaded) SaveSettings();
    Snd_SetVolumes(g_settings.musicVolume, g_settings.soundVolume);
    Sys_SetWindowMode(g_settings.fullscreen, g_settings.windowScale);
    Sys_SetWindowModeHook(OnModeSwitch);

    if (!Sys_Startup()) return 1;
    theApp.InitInstance();
    const int code = theApp.Run();
    Sys_Shutdown();
    return code;
}
