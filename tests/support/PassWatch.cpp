/*
 * Joins two hooks through one global Watch: OnSound collects events while a pass runs, and
 * OnPassEnd hands them on with a fresh probe. Only one game can be watched at a time.
 */
#include "support/PassWatch.h"

#include "game/Game.h"
#include "platform/Audio.h"
#include "platform/headless/Headless.h"

namespace {
constexpr int kMaxSounds = 64;

struct Watch {
    const CGame* game = nullptr;
    PassCallback callback = nullptr;
    void* context = nullptr;
    PassSound sounds[kMaxSounds];
    int soundCount = 0;
};
Watch g_watch;

void OnSound(int index, SoundEvent event) {
    // Events past the 64th in one pass are dropped.
    if (g_watch.soundCount < kMaxSounds)
        g_watch.sounds[g_watch.soundCount++] = PassSound{index, static_cast<int32_t>(event)};
}

void OnPassEnd(int32_t, void*) {
    PassProbe probe;
    if (g_watch.game) g_watch.game->FillProbe(probe);
    const int count = g_watch.soundCount;
    // Only the count is reset, so the callback can still read the events.
    g_watch.soundCount = 0;
    if (g_watch.callback) g_watch.callback(probe, g_watch.sounds, count, g_watch.context);
}
}  // namespace

void PassWatch_Start(const CGame* game, PassCallback callback, void* context) {
    g_watch = Watch();
    g_watch.game = game;
    g_watch.callback = callback;
    g_watch.context = context;
    Snd_SetEventHook(OnSound);
    HeadlessPassHooks hooks;
    hooks.end = OnPassEnd;
    Headless_SetPassHooks(hooks);
}

void PassWatch_Stop() {
    // Both hooks come off before the state they use is cleared.
    Headless_SetPassHooks(HeadlessPassHooks());
    Snd_SetEventHook(nullptr);
    g_watch = Watch();
}
