// The key table: key indices and the PC set-1 scan codes they read.
#include <gtest/gtest.h>

#include "input/Keys.h"
#include "platform/InputDevice.h"

namespace {

// The codes are written as numbers instead of SC_ names, so a wrong constant shows up as well.
// Extended keys have 0x80 added to their set-1 code: the up arrow is 0x48 + 0x80 = 0xC8.
TEST(KeyTable, AnchorsAreThePcScanCodes) {
    struct Case {
        int key;
        int scanCode;
    } cases[] = {
        {KEY_0, 0x0B},      {KEY_1, 0x02},       {KEY_A, 0x1E},        {KEY_Z, 0x2C},
        {KEY_SPACE, 0x39},  {KEY_ESCAPE, 0x01},  {KEY_BACK, 0x0E},     {KEY_TAB, 0x0F},
        {KEY_RETURN, 0x1C}, {KEY_LCONTROL, 0x1D}, {KEY_LMENU, 0x38},   {KEY_F10, 0x44},
        {KEY_NUMPAD7, 0x47}, {KEY_NUMPAD0, 0x52}, {KEY_F12, 0x58},     {KEY_NUMPADENTER, 0x9C},
        {KEY_UP, 0xC8},     {KEY_LEFT, 0xCB},    {KEY_RIGHT, 0xCD},    {KEY_DOWN, 0xD0},
        {KEY_SLEEP, 0xDF},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyScanCode(c.key), c.scanCode) << "key " << c.key;
    // A result of 0 means no key: the gap at 40 and the indices just outside both ends of the
    // table.
    EXPECT_EQ(KeyScanCode(40), 0);
    EXPECT_EQ(KeyScanCode(-1), 0);
    EXPECT_EQ(KeyScanCode(KEY_COUNT), 0);
}

TEST(KeyTable, FromEscapeOnTheKeysFollowScanCodeOrderWithoutScrollLock) {
    int previous = 0;
    for (int k = KEY_ESCAPE; k < KEY_COUNT; ++k) {
        if (k == 40) continue;
        const int code = KeyScanCode(k);
        // Strictly rising codes also rule out duplicates in this range. The 0 of index 40 would
        // fail here, hence the skip.
        EXPECT_GT(code, previous) << "key " << k;
        EXPECT_NE(code, SC_SCROLL);
        previous = code;
    }
}

}  // namespace
