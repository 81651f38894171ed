#pragma once
// The player's choices the game's options screen changes while it runs:
// volumes, full screen or window and the window's scale (the key table is
// Bindings.h). The program's entry fills them from its settings file and
// hooks in what applies the window mode and what saves them; without hooks
// (the headless driver) they live in memory only.
struct PPrefs {
    int musicVolume = 100;  // 0..100 %
    int soundVolume = 100;  // 0..100 %
    bool fullscreen = true;
    int windowScale = 0;  // window size in multiples of 640 x 480; 0: the largest that fits
    // A player who never started the game before: the title tells where
    // the options are, for a few seconds.
    bool firstStart = false;
};
constexpr int PREFS_MAX_SCALE = 16;

struct PrefsHooks {
    // Switches the window (the desktop); null where there is none.
    void (*applyWindow)(bool fullscreen, int windowScale) = nullptr;
    // Keeps the choices and the key table (the settings file).
    void (*save)() = nullptr;
};
void Prefs_SetHooks(const PrefsHooks& hooks);

const PPrefs& Prefs_Get();
// Takes the choices without applying or saving them (the entry, at start).
void Prefs_Init(const PPrefs& prefs);
// Each applies the change (the mixer's gains, the window) and saves.
void Prefs_SetVolumes(int musicPercent, int soundPercent);
void Prefs_SetWindow(bool fullscreen, int windowScale);
// The first-start hint was shown: saved so it is never shown again.
void Prefs_MarkStarted();
// The key table changed (Bind_Set was called): saved.
void Prefs_SaveBindings();
// The window mode changed outside the options (F11): taken, not applied.
void Prefs_NoteWindow(bool fullscreen);
