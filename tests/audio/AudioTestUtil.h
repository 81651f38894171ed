#pragma once
// Fixtures for the audio tests: RIFF/WAVE bytes built in memory, a fatal
// hook that throws, and a recorder of buffer events.
#include "support/FatalTrap.h"
#include <cstdint>
#include <cstring>
#include <list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Audio.h"
#include "platform/File.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "support/MemoryFiles.h"
#include "support/PcmFormat.h"

namespace audiotest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// One chunk with its header and pad byte; `size` overrides the stored size.
inline Bytes Chunk(const char* id, const Bytes& payload, int64_t size = -1) {
    Bytes b(id, id + 4);
    Put32(b, size < 0 ? uint32_t(payload.size()) : uint32_t(size));
    b.insert(b.end(), payload.begin(), payload.end());
    if (payload.size() & 1) b.push_back(0);
    return b;
}

inline Bytes Riff(const char* form, const std::vector<Bytes>& chunks, int64_t size = -1) {
    Bytes body(form, form + 4);
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b = {'R', 'I', 'F', 'F'};
    Put32(b, size < 0 ? uint32_t(body.size()) : uint32_t(size));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// The payload of a PCM "fmt " chunk (16 bytes, or 18 with cbSize).
inline Bytes Fmt(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t tag = 1,
                 bool withCbSize = false) {
    Bytes b;
    const uint16_t align = uint16_t(channels * bits / 8);
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * align);
    Put16(b, align);
    Put16(b, bits);
    if (withCbSize) Put16(b, 0);
    return b;
}

inline Bytes Pcm16(const std::vector<int16_t>& samples) {
    Bytes b;
    for (int16_t s : samples) Put16(b, uint16_t(s));
    return b;
}

inline Bytes MonoWav(const std::vector<int16_t>& samples) {
    return Riff("WAVE", {Chunk("fmt ", Fmt(1, 22050, 16)), Chunk("data", Pcm16(samples))});
}


// Every buffer event since the last Clear, as (index, event).
struct EventLog {
    static std::vector<std::pair<int, SoundEvent>>& Events() {
        static std::vector<std::pair<int, SoundEvent>> events;
        return events;
    }
    static void Hook(int index, SoundEvent event) { Events().emplace_back(index, event); }
    static void Clear() { Events().clear(); }
};

using Ev = std::vector<std::pair<int, SoundEvent>>;

// Resets the headless platform, throws on FatalError, records sound events
// and serves in-memory files; undoes all of it afterwards.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless_Reset();
        Sys_SetFatalHook(ThrowFatal);
        EventLog::Clear();
        Snd_SetEventHook(EventLog::Hook);
    }
    void TearDown() override {
        Snd_SetEventHook(nullptr);
        Sys_SetFatalHook(nullptr);
        files.Clear();
        Headless_Reset();
    }
    // Files for the whole test.
    MemoryFiles files;
};

}  // namespace audiotest
