// The software mixer shared by every backend: the device, its buffers (kept
// in the device format, converted once at creation) and Snd_Mix.
//
// Locking: the backend's output may call Snd_Mix at any time from its own
// thread, with the backend lock held. Every change of a buffer's play state
// or of the device's buffer list happens under the same lock; the event
// hook is called after the lock is dropped.
#include <atomic>
#include <cstring>
#include <new>

#include "platform/Audio.h"
#include "platform/AudioBackend.h"
#include "platform/ByteOrder.h"

struct PSoundBuffer {
    PSoundDevice* device = nullptr;
    PSoundBuffer* next = nullptr;  // the device's list, in creation order
    int16_t* samples = nullptr;
    uint32_t length = 0;
    uint32_t position = 0;
    int index = 0;
    bool playing = false;
    bool looping = false;
    // On a device on the game's clock, what the output plays: it follows
    // every play, stop and seek, and runs on by itself in between.
    uint32_t heard = 0;
    bool sounding = false;
};

struct PSoundDevice {
    const SndOutput* output = nullptr;
    PSoundBuffer* first = nullptr;
    int nextIndex = 0;
    bool gameClock = false;
    uint64_t samples = 0;  // held by all its buffers
};

namespace {

SoundEventHook g_hook = nullptr;

// Gains in 1/65536: unity adds the samples as they are.
constexpr int32_t kUnityGain = 1 << 16;
std::atomic<int32_t> g_musicGain{kUnityGain};
std::atomic<int32_t> g_soundGain{kUnityGain};

int32_t GainOf(int percent) {
    const int p = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    return int32_t((int64_t(p) * kUnityGain + 50) / 100);
}

void Notify(const PSoundBuffer* buffer, SoundEvent event) {
    SoundEventHook hook = g_hook;
    if (hook) hook(buffer->index, event);
}

bool IsUsableFormat(const PAudioFormat& f) {
    if (f.formatTag != 1) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.samplesPerSec < 1 || f.samplesPerSec > 192000) return false;
    return f.blockAlign == f.channels * f.bitsPerSample / 8;
}

// One source frame as a 16-bit mono sample: 8-bit PCM is unsigned around
// 128, stereo is the mean of both sides.
int32_t SourceSample(const PAudioFormat& f, const uint8_t* data, uint32_t frame) {
    const uint8_t* p = data + size_t(frame) * f.blockAlign;
    int32_t sum = 0;
    for (uint16_t c = 0; c < f.channels; ++c) {
        if (f.bitsPerSample == 8) {
            sum += (int32_t(p[c]) - 128) * 256;
        } else {
            sum += static_cast<int16_t>(ReadLe16(p + 2 * c));
        }
    }
    return sum / f.channels;
}

bool IsDeviceFormat(const PAudioFormat& f) {
    return f.channels == 1 && f.bitsPerSample == 16 && f.samplesPerSec == SND_DEVICE_RATE;
}

bool HostIsLittleEndian() {
    const uint16_t one = 1;
    uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// Resamples to the device rate by linear interpolation.
void Convert(const PAudioFormat& f, const uint8_t* data, uint32_t inFrames, int16_t* out,
             uint32_t outFrames) {
    const uint64_t rate = f.samplesPerSec;
    for (uint32_t i = 0; i < outFrames; ++i) {
        const uint64_t pos = uint64_t(i) * rate;
        const uint32_t at = uint32_t(pos / SND_DEVICE_RATE);
        const int64_t frac = int64_t(pos % SND_DEVICE_RATE);
        const int32_t a = SourceSample(f, data, at);
        const int32_t b = at + 1 < inFrames ? SourceSample(f, data, at + 1) : a;
        out[i] = int16_t(a + (int64_t(b - a) * frac) / int64_t(SND_DEVICE_RATE));
    }
}

}  // namespace

namespace {
bool g_muted = false;
}

void Snd_SetMuted(bool muted) { g_muted = muted; }

bool Snd_IsMuted() { return g_muted; }

PSoundDevice* Snd_OpenSilent(const SndOutput& output) {
    PSoundDevice* device = new (std::nothrow) PSoundDevice;
    if (!device) return nullptr;
    device->output = &output;
    device->gameClock = true;
    if (!output.open(device)) {
        delete device;
        return nullptr;
    }
    return device;
}

PSoundDevice* Snd_OpenWithOutput(const SndOutput& output) {
    if (g_muted) return nullptr;
    PSoundDevice* device = new (std::nothrow) PSoundDevice;
    if (!device) return nullptr;
    device->output = &output;
    if (!output.open(device)) {
        delete device;
        return nullptr;
    }
    return device;
}

void Snd_Close(PSoundDevice* device) {
    if (!device) return;
    // The output stops first, so nothing mixes the buffers while they go.
    device->output->close(device);
    PSoundBuffer* b = device->first;
    while (b) {
        PSoundBuffer* next = b->next;
        delete[] b->samples;
        delete b;
        b = next;
    }
    delete device;
}

bool Snd_SetPrimaryFormat(PSoundDevice* device, const PAudioFormat& format) {
    // The output always runs at the device format; any other is refused.
    return device && format.formatTag == 1 && format.channels == 1 &&
           format.samplesPerSec == SND_DEVICE_RATE && format.bitsPerSample == 16 &&
           format.blockAlign == 2;
}

namespace {
// The device samples `bytes` of `format` become; 0 when unusable.
uint64_t ConvertedSamples(const PAudioFormat& format, uint32_t bytes) {
    if (bytes == 0 || !IsUsableFormat(format)) return 0;
    const uint32_t inFrames = bytes / format.blockAlign;  // a trailing partial frame is dropped
    if (inFrames == 0) return 0;
    const uint64_t out = uint64_t(inFrames) * SND_DEVICE_RATE / format.samplesPerSec;
    return out == 0 ? 1 : out;
}
}  // namespace

bool Snd_CanCreate(const PSoundDevice* device, const PAudioFormat& format, uint32_t bytes) {
    // A tiny rate would blow a small file up to gigabytes, a huge chunk
    // would be read whole: both are refused before anything is allocated.
    const uint64_t samples = ConvertedSamples(format, bytes);
    return device && samples != 0 && bytes <= SND_MAX_SOURCE_BYTES && samples <= SND_MAX_BUFFER_SAMPLES &&
           device->samples + samples <= SND_MAX_DEVICE_SAMPLES;
}

PSoundBuffer* Snd_CreateBuffer(PSoundDevice* device, const PAudioFormat& format, const void* data,
                               uint32_t bytes) {
    if (!data || !Snd_CanCreate(device, format, bytes)) return nullptr;
    const uint32_t inFrames = bytes / format.blockAlign;
    const uint32_t outFrames = uint32_t(ConvertedSamples(format, bytes));

    PSoundBuffer* buffer = new (std::nothrow) PSoundBuffer;
    if (!buffer) return nullptr;
    buffer->samples = new (std::nothrow) int16_t[outFrames];
    if (!buffer->samples) {
        delete buffer;
        return nullptr;
    }
    // Data already in the device format (as every sound of the game is) is
    // the buffer as it stands: resampling at the same rate would copy each
    // sample through the interpolation unchanged, at many times the cost.
    if (IsDeviceFormat(format) && HostIsLittleEndian())
        std::memcpy(buffer->samples, data, size_t(outFrames) * 2);
    else
        Convert(format, static_cast<const uint8_t*>(data), inFrames, buffer->samples, outFrames);
    buffer->length = outFrames;
    buffer->device = device;

    device->output->lock(device);
    buffer->index = device->nextIndex++;
    device->samples += outFrames;
    PSoundBuffer** link = &device->first;
    while (*link) link = &(*link)->next;
    *link = buffer;
    device->output->unlock(device);
    return buffer;
}

void Snd_DestroyBuffer(PSoundBuffer* buffer) {
    if (!buffer) return;
    PSoundDevice* device = buffer->device;
    device->output->lock(device);
    for (PSoundBuffer** link = &device->first; *link; link = &(*link)->next) {
        if (*link == buffer) {
            *link = buffer->next;
            device->samples -= buffer->length;
            break;
        }
    }
    device->output->unlock(device);
    delete[] buffer->samples;
    delete buffer;
}

bool Snd_Play(PSoundBuffer* buffer, bool loop) {
    if (!buffer) return false;
    bool started = false;
    bool fromStart = false;
    buffer->device->output->lock(buffer->device);
    buffer->looping = loop;
    if (!buffer->playing) {
        // A one-shot that ran to its end has nothing left: it plays again.
        if (buffer->position >= buffer->length) buffer->position = 0;
        fromStart = buffer->position == 0;
        buffer->playing = true;
        buffer->heard = buffer->position;
        buffer->sounding = true;
        started = true;
    }
    buffer->device->output->unlock(buffer->device);
    if (started) Notify(buffer, fromStart ? SND_EVENT_START : SND_EVENT_RESUME);
    return true;
}

bool Snd_Stop(PSoundBuffer* buffer) {
    if (!buffer) return false;
    buffer->device->output->lock(buffer->device);
    const bool wasPlaying = buffer->playing;
    buffer->playing = false;
    buffer->sounding = false;
    buffer->device->output->unlock(buffer->device);
    if (wasPlaying) Notify(buffer, SND_EVENT_STOP);
    return true;
}

bool Snd_SetPosition(PSoundBuffer* buffer, uint32_t sample) {
    if (!buffer) return false;
    bool ok = false;
    buffer->device->output->lock(buffer->device);
    if (sample < buffer->length) {
        buffer->position = sample;
        buffer->heard = sample;
        ok = true;
    }
    buffer->device->output->unlock(buffer->device);
    return ok;
}

uint32_t Snd_GetPosition(const PSoundBuffer* buffer) {
    if (!buffer) return 0;
    buffer->device->output->lock(buffer->device);
    const uint32_t position = buffer->position;
    buffer->device->output->unlock(buffer->device);
    return position;
}

uint32_t Snd_GetLength(const PSoundBuffer* buffer) { return buffer ? buffer->length : 0; }

uint32_t Snd_GetStatus(const PSoundBuffer* buffer) {
    if (!buffer) return 0;
    buffer->device->output->lock(buffer->device);
    uint32_t status = 0;
    if (buffer->playing) status = SND_STATUS_PLAYING | (buffer->looping ? SND_STATUS_LOOPING : 0);
    buffer->device->output->unlock(buffer->device);
    return status;
}

void Snd_Mix(PSoundDevice* device, int16_t* out, uint32_t frames) {
    if (!out) return;
    constexpr uint32_t kChunk = 256;
    int32_t acc[kChunk];
    const int32_t musicGain = g_musicGain.load(std::memory_order_relaxed);
    const int32_t soundGain = g_soundGain.load(std::memory_order_relaxed);
    while (frames > 0) {
        const uint32_t n = frames < kChunk ? frames : kChunk;
        std::memset(acc, 0, sizeof acc);
        for (PSoundBuffer* b = device ? device->first : nullptr; b; b = b->next) {
            uint32_t& position = device->gameClock ? b->heard : b->position;
            bool& playing = device->gameClock ? b->sounding : b->playing;
            uint32_t done = 0;
            while (playing && done < n) {
                const uint32_t left = b->length - position;
                const uint32_t run = left < n - done ? left : n - done;
                const int16_t* src = b->samples + position;
                const int32_t gain = b->looping ? musicGain : soundGain;
                if (gain == kUnityGain) {
                    for (uint32_t i = 0; i < run; ++i) acc[done + i] += src[i];
                } else {
                    // A gain below unity is under 2^16, so |sample x gain| < 2^15 x 2^16:
                    // fits in 32 bits.
                    for (uint32_t i = 0; i < run; ++i) acc[done + i] += (src[i] * gain) >> 16;
                }
                done += run;
                position += run;
                if (position >= b->length) {
                    // A loop goes on at sample 0 in the same output sample
                    // stream, so there is no gap at the seam.
                    if (b->looping)
                        position = 0;
                    else
                        playing = false;
                }
            }
        }
        for (uint32_t i = 0; i < n; ++i) {
            const int32_t s = acc[i];
            out[i] = int16_t(s > INT16_MAX ? INT16_MAX : (s < INT16_MIN ? INT16_MIN : s));
        }
        out += n;
        frames -= n;
    }
}

void Snd_SetVolumes(int musicPercent, int soundPercent) {
    g_musicGain.store(GainOf(musicPercent), std::memory_order_relaxed);
    g_soundGain.store(GainOf(soundPercent), std::memory_order_relaxed);
}

void Snd_SetEventHook(SoundEventHook hook) { g_hook = hook; }

void Snd_UseGameClock(PSoundDevice* device) {
    if (!device) return;
    device->output->lock(device);
    device->gameClock = true;
    for (PSoundBuffer* b = device->first; b; b = b->next) {
        b->heard = b->position;
        b->sounding = b->playing;
    }
    device->output->unlock(device);
}

void Snd_AdvanceClock(PSoundDevice* device, uint64_t frames) {
    if (!device || frames == 0) return;
    device->output->lock(device);
    // Exactly what mixing `frames` samples does to the play state.
    for (PSoundBuffer* b = device->first; b; b = b->next) {
        if (!b->playing) continue;
        const uint64_t end = uint64_t(b->position) + frames;
        if (end < b->length)
            b->position = uint32_t(end);
        else if (b->looping)
            b->position = uint32_t((end - b->length) % b->length);
        else {
            b->position = b->length;
            b->playing = false;
        }
    }
    device->output->unlock(device);
}
