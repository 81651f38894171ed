#include "audio/WaveSound.h"

#include <cstring>
#include <vector>

#include "audio/SoundSystem.h"
#include "core/FatalError.h"
#include "platform/ByteOrder.h"
#include "platform/Riff.h"

namespace {

constexpr const char* kBadWave = "0: Wave file is bad!";

}  // namespace

CWaveSound::CWaveSound()
    : m_pSoundSystem(nullptr), m_pBuffer(nullptr), m_wfx(), m_bLoop(0), m_bWasPlaying(0) {}

CWaveSound::~CWaveSound() { Release(); }

void CWaveSound::Load(CSoundSystem* system, const char* fileName, int loop) {
    m_bLoop = loop;
    if (!system || !system->GetDirectSound()) FatalError("DirectSound has not been initialized!");
    Release();  // a second Load replaces the first buffer
    m_pSoundSystem = system;

    // Only the accepted layout is read: RIFF WAVE, "fmt " first (at least
    // the 16 bytes of a PCM format), then a "data" chunk.
    PRiffReader riff;
    RIFFCHUNK form, chunk;
    {
        PFile probe;  // a sound's "not found" is its bad-file message
        OpenDataFile(probe, fileName, false, -1, kBadWave);
    }
    if (!riff.Open(fileName)) FatalError(kBadWave);
    if (!riff.DescendRiff(form, RiffFourCC("WAVE"))) FatalError(kBadWave);
    if (!riff.Descend(chunk, form) || chunk.ckid != RiffFourCC("fmt ") || chunk.cksize < 16)
        FatalError(kBadWave);

    // The 18-byte record is read only from this chunk: a 16-byte one leaves
    // cbSize 0 instead of taking the next chunk's first bytes.
    uint8_t raw[18] = {};
    const size_t want = chunk.cksize < sizeof raw ? size_t(chunk.cksize) : sizeof raw;
    if (riff.Read(chunk, raw, want) != want) FatalError(kBadWave);
    m_wfx.wFormatTag = ReadLe16(raw);
    m_wfx.nChannels = ReadLe16(raw + 2);
    m_wfx.nSamplesPerSec = ReadLe32(raw + 4);
    m_wfx.nAvgBytesPerSec = ReadLe32(raw + 8);
    m_wfx.nBlockAlign = ReadLe16(raw + 12);
    m_wfx.wBitsPerSample = ReadLe16(raw + 14);
    m_wfx.cbSize = ReadLe16(raw + 16);
    if (m_wfx.wFormatTag != 1) FatalError(kBadWave);
    if (!riff.Ascend(chunk)) FatalError(kBadWave);

    if (!riff.FindChunk(chunk, form, RiffFourCC("data"))) FatalError(kBadWave);
    PAudioFormat format;
    format.formatTag = m_wfx.wFormatTag;
    format.channels = m_wfx.nChannels;
    format.samplesPerSec = m_wfx.nSamplesPerSec;
    format.avgBytesPerSec = m_wfx.nAvgBytesPerSec;
    format.blockAlign = m_wfx.nBlockAlign;
    format.bitsPerSample = m_wfx.wBitsPerSample;
    // A data chunk cut short plays the samples it has. Its size after
    // conversion is known before anything is read: a sound longer than the
    // game can use is refused without allocating it.
    const uint32_t bytes = uint32_t(chunk.dataEnd - chunk.dataOffset);
    if (!Snd_CanCreate(system->GetDirectSound(), format, bytes)) FatalError("Could not create sound buffer!");
    std::vector<uint8_t> data(bytes);
    if (riff.Read(chunk, data.data(), data.size()) != data.size()) FatalError(kBadWave);
    riff.Close();

    m_pBuffer = Snd_CreateBuffer(system->GetDirectSound(), format, data.data(), uint32_t(data.size()));
    if (!m_pBuffer) FatalError("Could not create sound buffer!");
}

void CWaveSound::Play() {
    if (!m_pBuffer) return;
    Snd_Stop(m_pBuffer);
    Snd_SetPosition(m_pBuffer, 0);
    Snd_Play(m_pBuffer, m_bLoop != 0);
}

void CWaveSound::Stop() {
    if (m_pBuffer) Snd_Stop(m_pBuffer);
}

void CWaveSound::Pause(int pause) {
    if (!m_pBuffer) return;
    const uint32_t status = Snd_GetStatus(m_pBuffer);
    if (pause) {
        m_bWasPlaying = (status == SND_STATUS_PLAYING ||
                         status == (SND_STATUS_PLAYING | SND_STATUS_LOOPING))
                            ? 1
                            : 0;
        Snd_Stop(m_pBuffer);
    } else if (m_bWasPlaying) {
        Snd_Play(m_pBuffer, m_bLoop != 0);
    }
}

void CWaveSound::Release() {
    // The buffer goes with its device; once the device is closed it is
    // already gone and is only forgotten here.
    if (m_pBuffer && m_pSoundSystem && m_pSoundSystem->GetDirectSound()) Snd_DestroyBuffer(m_pBuffer);
    m_pBuffer = nullptr;
    m_pSoundSystem = nullptr;
}
