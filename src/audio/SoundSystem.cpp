#include "audio/SoundSystem.h"

#include "core/FatalError.h"
#include "platform/Platform.h"

CSoundSystem::CSoundSystem() : m_pDS(nullptr), m_wfxPrimary() {}

CSoundSystem::~CSoundSystem() { Release(); }

void CSoundSystem::Init() {
    if (m_pDS) FatalError("DirectSound has already been initialized!");
    // No device is not an error: the game runs silent.
    m_pDS = Snd_Open(Sys_GetMainWindow());
    if (!m_pDS) return;

    m_wfxPrimary.formatTag = 1;
    m_wfxPrimary.channels = 1;
    m_wfxPrimary.samplesPerSec = SND_DEVICE_RATE;
    m_wfxPrimary.bitsPerSample = 16;
    m_wfxPrimary.blockAlign = 16 * 1 / 8;
    m_wfxPrimary.avgBytesPerSec = 2 * SND_DEVICE_RATE;
    // The device mixes in this format anyway; a refusal changes nothing.
    Snd_SetPrimaryFormat(m_pDS, m_wfxPrimary);
}

void CSoundSystem::Release() {
    if (m_pDS) {
        Snd_Close(m_pDS);
        m_pDS = nullptr;
    }
}
