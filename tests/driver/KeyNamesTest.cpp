// The script's key names: the 105 tracked keys, each with its own scan code,
// named as the game's key indices.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "driver/KeyNames.h"
#include "input/Keys.h"
#include "platform/InputDevice.h"
#include "platform/KeyTable.h"

TEST(KeyNames, NamesAndScanCodesRoundTrip) {
    int named = 0;
    std::set<std::string> names;
    for (int code = 0; code < 256; ++code) {
        const char* name = KeyName_FromScanCode(code);
        if (!name) continue;
        ++named;
        EXPECT_TRUE(names.insert(name).second) << "duplicate name " << name;
        EXPECT_EQ(KeyName_ToScanCode(name), code) << name;
    }
    EXPECT_EQ(named, 105);
}

TEST(KeyNames, KnownKeysHaveTheirSetOneCodes) {
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"0", 0x0B}, {"1", 0x02}, {"9", 0x0A}, {"A", 0x1E}, {"Z", 0x2C}, {"Q", 0x10}, {"SPACE", 0x39},
        {"ESCAPE", 0x01}, {"BACK", 0x0E}, {"TAB", 0x0F}, {"RETURN", 0x1C}, {"LCONTROL", 0x1D},
        {"LMENU", 0x38}, {"F10", 0x44}, {"F11", 0x57}, {"F12", 0x58}, {"NUMPAD0", 0x52},
        {"NUMPADENTER", 0x9C}, {"RMENU", 0xB8}, {"UP", 0xC8}, {"LEFT", 0xCB}, {"RIGHT", 0xCD},
        {"DOWN", 0xD0}, {"DELETE", 0xD3}, {"SLEEP", 0xDF},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyName_ToScanCode(c.name), c.code) << c.name;
}

TEST(KeyNames, EachNameIsTheKeyIndexOfTheSameName) {
    // "LMENU" in a script is the key the game reads as KEY_LMENU, for every
    // key index; Scroll Lock, which the game does not track, has no name.
    const struct {
        int key;
        const char* name;
    } keys[] = {
#define VX_TEST_KEY(NAME, SC, SDL, DOM) {KEY_##NAME, #NAME},
        VX_KEY_TABLE(VX_TEST_KEY)
#undef VX_TEST_KEY
    };
    std::set<int> indices;
    for (const auto& k : keys) {
        EXPECT_EQ(KeyName_ToScanCode(k.name), KeyScanCode(k.key)) << k.name;
        indices.insert(k.key);
    }
    EXPECT_EQ(indices.size(), static_cast<size_t>(KEY_COUNT - 1)) << "every key index but the empty slot";
    EXPECT_EQ(KeyName_FromScanCode(SC_SCROLL), nullptr);
    EXPECT_EQ(KeyName_ToScanCode("SCROLL"), -1);
}

TEST(KeyNames, UnknownNamesAreRefused) {
    for (const char* name : {"", "KEY_A", "a", "return", "F13", "RETURN ", "LALT"})
        EXPECT_EQ(KeyName_ToScanCode(name), -1) << '"' << name << '"';
    EXPECT_EQ(KeyName_ToScanCode(nullptr), -1);
    EXPECT_EQ(KeyName_FromScanCode(-1), nullptr);
    EXPECT_EQ(KeyName_FromScanCode(0), nullptr);
    EXPECT_EQ(KeyName_FromScanCode(256 + SC_A), nullptr);
}
