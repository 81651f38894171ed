#pragma once
// One WAV file loaded whole into one sound buffer: play from the start
// (once or looping), stop, and pause/resume from where it stopped.
#include <cstdint>

#include "platform/Audio.h"

class CSoundSystem;

// The format record at the start of a "fmt " chunk (little-endian on disk,
// decoded field by field). cbSize is 0 for a 16-byte chunk.
struct WAVEFORMATEX {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};

class CWaveSound {
public:
    CWaveSound();
    virtual ~CWaveSound();
    CWaveSound(const CWaveSound&) = delete;
    CWaveSound& operator=(const CWaveSound&) = delete;

    // Loads a PCM WAV file (RIFF WAVE, "fmt " first, then "data" somewhere).
    // Ends the game on a missing or unusable file.
    void Load(CSoundSystem* system, const char* fileName, int loop);
    // Restarts from the beginning.
    void Play();
    // Stops; the position stays.
    void Stop();
    // pause != 0: remember whether it plays, and stop. pause == 0: play on
    // from the stopped position if it was playing when paused.
    void Pause(int pause);
    // Gives the buffer back; repeatable.
    void Release();

    PSoundBuffer* GetBuffer() const { return m_pBuffer; }
    const WAVEFORMATEX& GetFormat() const { return m_wfx; }

private:
    CSoundSystem* m_pSoundSystem;
    PSoundBuffer* m_pBuffer;
    WAVEFORMATEX m_wfx;
    int32_t m_bLoop;
    int32_t m_bWasPlaying;
};
