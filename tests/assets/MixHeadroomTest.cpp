// The generated sounds in the loudest overlap the game can produce, mixed by
// the real mixer: no sample may reach full scale (the mixer's clamp is only
// a safety net for foreign data).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "audio/SoundSet.h"
#include "audio/SoundSystem.h"
#include "platform/Audio.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "support/FatalTrap.h"
#include "support/GameRunner.h"

namespace {

// Sounds started in the same pass, so always at the same offset.
using Group = std::vector<int>;
// One way a slot can sound: groups whose offsets to each other are free.
using Alternative = std::vector<Group>;
// Slots are independent of each other; each sounds as its loudest alternative.
struct Slot {
    const char* what;
    std::vector<Alternative> ways;
};

// Which sounds can play at once, from the play flow:
// - the two music layers start together and loop for the whole run;
// - ghost g has its own copies: it is either dying or materialising, never
//   both (an eaten ghost waits 70 frames, 1.05 s, before it may materialise,
//   longer than its 0.4 s death; a materialising one is in its box); four
//   ghosts on one spot are eaten in one pass;
// - the warning is stopped when a super pill is eaten and starts at least
//   150 frames (2.25 s) after one, longer than the 0.5 s super-pill sound;
// - the last pill plays the pill and the level-clear chime in one call, and
//   the ghosts still step in that pass, so the death wail may start with them;
//   otherwise the pill and the death are free of each other;
// - the extra life comes with any score;
// - the bonus item appears, then is eaten or vanishes, once a level; the
//   menu click (the same sound as "bonus eaten") only plays on the title.
const std::vector<Slot>& Slots() {
    static const std::vector<Slot> slots = {
        {"music", {{{SND_MUSIC1, SND_MUSIC2}}}},
        {"ghost 0", {{{SND_GHOST_DIE + 0}}, {{SND_MATERIALIZE + 0}}}},
        {"ghost 1", {{{SND_GHOST_DIE + 1}}, {{SND_MATERIALIZE + 1}}}},
        {"ghost 2", {{{SND_GHOST_DIE + 2}}, {{SND_MATERIALIZE + 2}}}},
        {"ghost 3", {{{SND_GHOST_DIE + 3}}, {{SND_MATERIALIZE + 3}}}},
        {"warning or super pill", {{{SND_SUPER_WARNING}}, {{SND_SUPER_PILL}}}},
        {"pill, level clear, death",
         {{{SND_REG_PILL, SND_WIN_LEVEL, SND_PLAYER_DIE}}, {{SND_REG_PILL}, {SND_PLAYER_DIE}}}},
        {"extra life", {{{SND_1UP}}}},
        {"bonus", {{{SND_BONUS_START}, {SND_BONUS_EAT}}, {{SND_BONUS_END}}}},
    };
    return slots;
}

class MixHeadroom : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GameRunner::HaveData()) GTEST_SKIP() << "generated data/ missing: build the data target first";
        Headless_Reset();
        Sys_SetFatalHook(ThrowFatal);
        m_system.Init();
        ASSERT_NE(m_system.GetDirectSound(), nullptr);
        m_sounds.Load(&m_system);  // the game's own loader, from data/
    }
    void TearDown() override {
        m_sounds.Release();
        m_system.Release();
        Sys_SetFatalHook(nullptr);
        Headless_Reset();
    }
    PSoundBuffer* Buffer(int index) const { return m_sounds.GetWave(index)->GetBuffer(); }
    void StopAll() const {
        for (int i = 0; i < SND_COUNT; ++i) Snd_Stop(Buffer(i));
    }
    // Plays the group's sounds from `at` (those already over are left out)
    // and mixes `frames` samples.
    std::vector<int16_t> MixGroup(const Group& group, uint32_t at, uint32_t frames) const {
        StopAll();
        for (int index : group) {
            if (at >= Snd_GetLength(Buffer(index))) continue;
            Snd_SetPosition(Buffer(index), at);
            Snd_Play(Buffer(index), CSoundSet::IsLooping(index));
        }
        std::vector<int16_t> out(frames);
        Snd_Mix(m_system.GetDirectSound(), out.data(), frames);
        return out;
    }
    // Where the group, mixed alone, comes nearest to full scale on one side.
    struct Peak {
        uint32_t at = 0;
        int value = 0;
    };
    Peak GroupPeak(const Group& group, int sign) const {
        uint32_t length = 0;
        for (int index : group) length = std::max(length, Snd_GetLength(Buffer(index)));
        const std::vector<int16_t> mix = MixGroup(group, 0, length);
        Peak p;
        for (uint32_t i = 0; i < length; ++i)
            if (sign * mix[i] > sign * p.value) p = {i, mix[i]};
        return p;
    }
    CSoundSystem m_system;
    CSoundSet m_sounds;
    std::vector<std::pair<Group, Peak>> m_chosen;  // the groups of the loudest ways
};

TEST_F(MixHeadroom, TheLoudestReachableOverlapStaysBelowFullScale) {
    for (int sign : {1, -1}) {
        SCOPED_TRACE(sign > 0 ? "positive peaks" : "negative peaks");
        // Every slot as its loudest way, every group at its peak, all in one
        // sample: no alignment of these sounds can be louder.
        StopAll();
        int bound = 0;
        for (const Slot& slot : Slots()) {
            int loudest = -1;
            std::vector<std::pair<Group, Peak>> chosen;
            for (const Alternative& way : slot.ways) {
                int sum = 0;
                std::vector<std::pair<Group, Peak>> parts;
                for (const Group& g : way) {
                    parts.emplace_back(g, GroupPeak(g, sign));
                    sum += sign * parts.back().second.value;
                }
                if (sum > loudest) loudest = sum, chosen = parts;
            }
            bound += loudest;
            std::printf("  %-26s %6d\n", slot.what, sign * loudest);
            m_chosen.insert(m_chosen.end(), chosen.begin(), chosen.end());
        }
        StopAll();
        for (const auto& [group, peak] : m_chosen)
            for (int index : group) {
                if (peak.at >= Snd_GetLength(Buffer(index))) continue;
                Snd_SetPosition(Buffer(index), peak.at);
                Snd_Play(Buffer(index), CSoundSet::IsLooping(index));
            }
        m_chosen.clear();
        std::vector<int16_t> out(SND_DEVICE_RATE);  // that instant and the second after it
        Snd_Mix(m_system.GetDirectSound(), out.data(), uint32_t(out.size()));
        std::printf("  worst sample %d of 32767 (%.1f dB below full scale)\n", sign * bound,
                    20.0 * std::log10(32767.0 / bound));
        ASSERT_LT(bound, 32767) << "the loudest overlap reaches full scale";
        // The mixer adds exactly: the aligned instant is the bound itself.
        EXPECT_EQ(out[0], sign * bound);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_TRUE(out[i] < 32767 && out[i] > -32767) << "full scale at sample " << i << ": " << out[i];
    }
}

}  // namespace
