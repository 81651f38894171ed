/*
 * Keeps one shared copy of the choices: a change is stored first, then passed to the mixer or
 * window where needed, and saved last, so the save hook can already read it through Prefs_Get.
 */
#include "platform/Prefs.h"

#include "platform/Audio.h"

namespace {
PPrefs g_prefs;
PrefsHooks g_hooks;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void Save() {
    if (g_hooks.save) g_hooks.save();
}
}  // namespace

void Prefs_SetHooks(const PrefsHooks& hooks) { g_hooks = hooks; }

const PPrefs& Prefs_Get() { return g_prefs; }

void Prefs_Init(const PPrefs& prefs) { g_prefs = prefs; }

void Prefs_SetVolumes(int musicPercent, int soundPercent) {
    g_prefs.musicVolume = Clamp(musicPercent, 0, 100);
    g_prefs.soundVolume = Clamp(soundPercent, 0, 100);
    Snd_SetVolumes(g_prefs.musicVolume, g_prefs.soundVolume);
    Save();
}

void Prefs_SetWindow(bool fullscreen, int windowScale) {
    g_prefs.fullscreen = fullscreen;
    // A scale of 20 is kept as 16, and -1 becomes 0, the largest that fits.
    g_prefs.windowScale = Clamp(windowScale, 0, PREFS_MAX_SCALE);
    if (g_hooks.applyWindow) g_hooks.applyWindow(g_prefs.fullscreen, g_prefs.windowScale);
    Save();
}

void Prefs_MarkStarted() {
    // Once the flag is cleared, further calls save nothing.
    if (!g_prefs.firstStart) return;
    g_prefs.firstStart = false;
    Save();
}

void Prefs_SaveBindings() { Save(); }

void Prefs_NoteWindow(bool fullscreen) {
    if (g_prefs.fullscreen == fullscreen) return;
    g_prefs.fullscreen = fullscreen;
    Save();
}
