#pragma once
// The game's nineteen sounds, played by index. Effects that the four ghosts
// may sound at once are four copies of one file. Without a sound device the
// set stays disabled and every call does nothing.
#include <cstdint>

#include "audio/WaveSound.h"

constexpr int SND_MATERIALIZE = 0;  // + ghost number 0..3
constexpr int SND_SUPER_WARNING = 4;
constexpr int SND_GHOST_DIE = 5;  // + ghost number 0..3
constexpr int SND_PLAYER_DIE = 9;
constexpr int SND_REG_PILL = 10;
constexpr int SND_SUPER_PILL = 11;
constexpr int SND_WIN_LEVEL = 12;
constexpr int SND_1UP = 13;
constexpr int SND_BONUS_START = 14;
constexpr int SND_BONUS_END = 15;
constexpr int SND_BONUS_EAT = 16;
constexpr int SND_MUSIC1 = 17;
constexpr int SND_MUSIC2 = 18;
constexpr int SND_COUNT = 19;

class CSoundSystem;

class CSoundSet {
public:
    CSoundSet();
    virtual ~CSoundSet();
    CSoundSet(const CSoundSet&) = delete;
    CSoundSet& operator=(const CSoundSet&) = delete;

    // Loads every sound, or disables the set when the system has no device.
    void Load(CSoundSystem* system);
    // Index 0..SND_COUNT-1; other indices are ignored.
    void Play(int index);
    void Stop(int index);
    void Pause(int index, int pause);
    void PauseAll(int pause);
    void Release();

    bool IsEnabled() const { return m_bEnabled != 0; }
    // Null for an index outside the set.
    const CWaveSound* GetWave(int index) const;

    // File and loop flag of each index, in load order.
    static const char* FileName(int index);
    static bool IsLooping(int index);

private:
    CSoundSystem* m_pSoundSystem;
    CWaveSound m_waves[SND_COUNT];
    int32_t m_bEnabled;
};
