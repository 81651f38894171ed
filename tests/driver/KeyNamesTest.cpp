// The script's key names: the 105 tracked keys, each with its own scan code.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/InputDevice.h"
#include "driver/KeyNames.h"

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

TEST(KeyNames, EveryScanCodeOfTheGameIsNamedAndScrollLockIsNot) {
    const ScanCode tracked[] = {
        SC_ESCAPE, SC_1, SC_2, SC_3, SC_4, SC_5, SC_6, SC_7, SC_8, SC_9, SC_0, SC_MINUS, SC_EQUALS,
        SC_BACK, SC_TAB, SC_Q, SC_W, SC_E, SC_R, SC_T, SC_Y, SC_U, SC_I, SC_O, SC_P, SC_LBRACKET,
        SC_RBRACKET, SC_RETURN, SC_LCONTROL, SC_A, SC_S, SC_D, SC_F, SC_G, SC_H, SC_J, SC_K, SC_L,
        SC_SEMICOLON, SC_APOSTROPHE, SC_GRAVE, SC_LSHIFT, SC_BACKSLASH, SC_Z, SC_X, SC_C, SC_V, SC_B,
        SC_N, SC_M, SC_COMMA, SC_PERIOD, SC_SLASH, SC_RSHIFT, SC_MULTIPLY, SC_LMENU, SC_SPACE,
        SC_CAPITAL, SC_F1, SC_F2, SC_F3, SC_F4, SC_F5, SC_F6, SC_F7, SC_F8, SC_F9, SC_F10, SC_NUMLOCK,
        SC_NUMPAD7, SC_NUMPAD8, SC_NUMPAD9, SC_SUBTRACT, SC_NUMPAD4, SC_NUMPAD5, SC_NUMPAD6, SC_ADD,
        SC_NUMPAD1, SC_NUMPAD2, SC_NUMPAD3, SC_NUMPAD0, SC_DECIMAL, SC_F11, SC_F12, SC_NUMPADENTER,
        SC_RCONTROL, SC_DIVIDE, SC_SYSRQ, SC_RMENU, SC_PAUSE, SC_HOME, SC_UP, SC_PRIOR, SC_LEFT,
        SC_RIGHT, SC_END, SC_DOWN, SC_NEXT, SC_INSERT, SC_DELETE, SC_LWIN, SC_RWIN, SC_APPS, SC_POWER,
        SC_SLEEP,
    };
    std::set<int> seen;
    for (ScanCode sc : tracked) {
        EXPECT_TRUE(seen.insert(sc).second) << "scan code listed twice: " << int(sc);
        EXPECT_NE(KeyName_FromScanCode(sc), nullptr) << int(sc);
    }
    EXPECT_EQ(seen.size(), 105u);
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
