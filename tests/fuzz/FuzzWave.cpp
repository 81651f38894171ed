// WAV files through the RIFF reader into a sound buffer, then played, paused,
// resumed and mixed, so whatever format the header claims is converted and
// mixed too.
#include <cstring>

#include "FuzzCommon.h"
#include "audio/SoundSystem.h"
#include "audio/WaveSound.h"
#include "platform/Audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::GetScene();
    static CSoundSystem* system = [] {
        static CSoundSystem s;
        s.Init();
        return &s;
    }();
    if (!system->GetDirectSound()) __builtin_trap();  // the headless device is always there

    File_SetMemoryFile("data\\fuzz.wav", data, size);
    const int loop = size ? data[size - 1] & 1 : 0;
    fuzz::RunGuarded([&] {
        CWaveSound wave;
        wave.Load(system, "data\\fuzz.wav", loop);
        static int16_t out[2048];
        wave.Play();
        Snd_Mix(system->GetDirectSound(), out, 700);
        wave.Pause(1);
        Snd_Mix(system->GetDirectSound(), out, 10);
        wave.Pause(0);
        Snd_Mix(system->GetDirectSound(), out, 2048);
        wave.Stop();
        wave.Play();
        Snd_Mix(system->GetDirectSound(), out, 100);
        wave.Release();
        wave.Release();
    });
    File_ClearMemoryFiles();
    return 0;
}
