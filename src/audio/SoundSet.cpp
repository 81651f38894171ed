/*
 * Turns a sound index into a file and a wave, and passes the playing calls on to that wave. Load
 * has to find an open device first: until it does, the enabled flag is 0 and those calls return at
 * once.
 */
#include "audio/SoundSet.h"

#include "audio/SoundSystem.h"

namespace {

// The position is the SND_ index: SND_GHOST_DIE + 3 is 8, the last of the four ghost_die entries.
const char* const kFiles[SND_COUNT] = {
    "data\\materialize.wav", "data\\materialize.wav",   "data\\materialize.wav",
    "data\\materialize.wav", "data\\super_warning.wav", "data\\ghost_die.wav",
    "data\\ghost_die.wav",   "data\\ghost_die.wav",     "data\\ghost_die.wav",
    "data\\player_die.wav",  "data\\reg_pill.wav",      "data\\super_pill.wav",
    "data\\winlevel.wav",    "data\\1up.wav",           "data\\bonus_start.wav",
    "data\\bonus_end.wav",   "data\\bonus_eat.wav",     "data\\music1.wav",
    "data\\music2.wav",
};

bool InRange(int index) { return index >= 0 && index < SND_COUNT; }

}  // namespace

CSoundSet::CSoundSet() : m_pSoundSystem(nullptr), m_bEnabled(0) {}

CSoundSet::~CSoundSet() { Release(); }

const char* CSoundSet::FileName(int index) { return InRange(index) ? kFiles[index] : nullptr; }

bool CSoundSet::IsLooping(int index) { return index == SND_MUSIC1 || index == SND_MUSIC2; }

void CSoundSet::Load(CSoundSystem* system) {
    // Checked before any wave is touched, because CWaveSound::Load ends the game when there is no
    // device.
    if (!system || !system->GetDirectSound()) {
        m_bEnabled = 0;
        return;
    }
    m_pSoundSystem = system;
    m_bEnabled = 1;
    for (int i = 0; i < SND_COUNT; ++i) m_waves[i].Load(system, kFiles[i], IsLooping(i) ? 1 : 0);
}

void CSoundSet::Play(int index) {
    if (m_bEnabled && InRange(index)) m_waves[index].Play();
}

void CSoundSet::Stop(int index) {
    if (m_bEnabled && InRange(index)) m_waves[index].Stop();
}

void CSoundSet::Pause(int index, int pause) {
    if (m_bEnabled && InRange(index)) m_waves[index].Pause(pause);
}

void CSoundSet::PauseAll(int pause) {
    if (!m_bEnabled) return;
    for (int i = 0; i < SND_COUNT; ++i) m_waves[i].Pause(pause);
}

// The enabled flag stays as it was; released waves hold no buffer, so later playing calls still do
// nothing.
void CSoundSet::Release() {
    for (int i = 0; i < SND_COUNT; ++i) m_waves[i].Release();
    m_pSoundSystem = nullptr;
}

const CWaveSound* CSoundSet::GetWave(int index) const {
    return InRange(index) ? &m_waves[index] : nullptr;
}
