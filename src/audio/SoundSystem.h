#pragma once
// The sound device. A machine without one runs the game silent: Init then
// leaves the device null and the sound set stays disabled.
#include "platform/Audio.h"

class CSoundSystem {
public:
    CSoundSystem();
    virtual ~CSoundSystem();
    CSoundSystem(const CSoundSystem&) = delete;
    CSoundSystem& operator=(const CSoundSystem&) = delete;

    // Opens the device on the main window and sets the 22050 Hz, 16-bit,
    // mono output format. Fatal only when called twice.
    void Init();
    // Null when there is no device.
    PSoundDevice* GetDirectSound() const { return m_pDS; }
    // Closes the device and every buffer still made from it; repeatable.
    void Release();

private:
    PSoundDevice* m_pDS;
    PAudioFormat m_wfxPrimary;  // the format asked of the device
};
