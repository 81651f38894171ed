#pragma once
// Sound: one output device and any number of sound buffers, mixed in
// software with saturation. The device format is 22050 Hz, 16-bit, mono;
// a buffer created in another PCM format is converted once, at creation.
// Shared by every backend (Mixer.cpp); the backend only moves the mixed
// samples to its output (AudioBackend.h) and defines Snd_Open.
#include <cstdint>

#include "platform/Platform.h"

constexpr uint32_t SND_DEVICE_RATE = 22050;
// What the game can use, so that a file claiming more costs nothing: one
// buffer holds at most three minutes (the longest sound, the music, lasts
// well under one) made from at most 32 MiB of source data, and all buffers
// of a device together at most ten minutes.
constexpr uint64_t SND_MAX_BUFFER_SAMPLES = uint64_t{SND_DEVICE_RATE} * 180;
constexpr uint32_t SND_MAX_SOURCE_BYTES = 32u << 20;
constexpr uint64_t SND_MAX_DEVICE_SAMPLES = uint64_t{SND_DEVICE_RATE} * 600;

struct PAudioFormat {
    uint16_t formatTag = 0;  // 1 = PCM
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// Status bits of a buffer.
constexpr uint32_t SND_STATUS_PLAYING = 1;
constexpr uint32_t SND_STATUS_LOOPING = 4;

struct PSoundDevice;
struct PSoundBuffer;

// Null when no output can be opened (the game then runs silent).
PSoundDevice* Snd_Open(WindowHandle window);
// With muted set, no device opens (the desktop program's --mute): the game
// runs silent, as without a sound card.
void Snd_SetMuted(bool muted);
// Destroys the device and every buffer still made from it.
void Snd_Close(PSoundDevice* device);
bool Snd_SetPrimaryFormat(PSoundDevice* device, const PAudioFormat& format);

// Whether Snd_CreateBuffer would take `bytes` bytes of `format`: a usable
// format, and a size within the limits above. Asked before reading a sound,
// so nothing is allocated for one that would be refused.
bool Snd_CanCreate(const PSoundDevice* device, const PAudioFormat& format, uint32_t bytes);
// Null when the format is not PCM 8/16-bit, 1/2 channels, 1..192000 Hz,
// bytes is 0, or Snd_CanCreate refuses it. `data` holds `bytes` bytes in `format`.
PSoundBuffer* Snd_CreateBuffer(PSoundDevice* device, const PAudioFormat& format,
                               const void* data, uint32_t bytes);
void Snd_DestroyBuffer(PSoundBuffer* buffer);
// Plays from the current position, once or looping.
bool Snd_Play(PSoundBuffer* buffer, bool loop);
// Stops; the position stays where it was.
bool Snd_Stop(PSoundBuffer* buffer);
// Position in device samples from the start.
bool Snd_SetPosition(PSoundBuffer* buffer, uint32_t sample);
uint32_t Snd_GetPosition(const PSoundBuffer* buffer);
uint32_t Snd_GetLength(const PSoundBuffer* buffer);
uint32_t Snd_GetStatus(const PSoundBuffer* buffer);

// Mixes the next `frames` device samples of every playing buffer into out,
// saturating at the 16-bit limits, and advances them. A one-shot buffer that
// reaches its end stops there (its position stays at the end). Called by the
// backend's output with the backend lock held (SDL: inside the callback).
void Snd_Mix(PSoundDevice* device, int16_t* out, uint32_t frames);

// Player volumes, 0..100 % each (clamped), as gains in Snd_Mix: looping
// buffers (the music) take the music volume, one-shot buffers (the effects)
// the sound volume. Both start at 100 %, where the mix is exactly the sum.
// Any thread may call this at any time; the next mixed block uses it.
void Snd_SetVolumes(int musicPercent, int soundPercent);

// An observer of what buffers do (one at a time; null removes it): `index`
// is the buffer's creation order on its device.
enum SoundEvent { SND_EVENT_START, SND_EVENT_RESUME, SND_EVENT_STOP };
using SoundEventHook = void (*)(int index, SoundEvent event);
void Snd_SetEventHook(SoundEventHook hook);
