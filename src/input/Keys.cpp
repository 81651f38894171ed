// The key table: key index -> PC set-1 scan code (extended keys 0x80 | code).
#include "input/Keys.h"

#include <cstdint>

#include "platform/InputDevice.h"

namespace {
// From index 37 on the keys follow scan-code order; 40 is an empty slot and
// Scroll Lock is not tracked.
constexpr uint8_t kScanCodes[KEY_COUNT] = {
    SC_0, SC_1, SC_2, SC_3, SC_4, SC_5, SC_6, SC_7, SC_8, SC_9,
    SC_A, SC_B, SC_C, SC_D, SC_E, SC_F, SC_G, SC_H, SC_I, SC_J, SC_K, SC_L, SC_M,
    SC_N, SC_O, SC_P, SC_Q, SC_R, SC_S, SC_T, SC_U, SC_V, SC_W, SC_X, SC_Y, SC_Z,
    SC_SPACE,
    SC_ESCAPE, SC_MINUS, SC_EQUALS,
    0,
    SC_BACK, SC_TAB, SC_LBRACKET, SC_RBRACKET, SC_RETURN, SC_LCONTROL,
    SC_SEMICOLON, SC_APOSTROPHE, SC_GRAVE, SC_LSHIFT, SC_BACKSLASH,
    SC_COMMA, SC_PERIOD, SC_SLASH, SC_RSHIFT, SC_MULTIPLY, SC_LMENU, SC_CAPITAL,
    SC_F1, SC_F2, SC_F3, SC_F4, SC_F5, SC_F6, SC_F7, SC_F8, SC_F9, SC_F10,
    SC_NUMLOCK,
    SC_NUMPAD7, SC_NUMPAD8, SC_NUMPAD9,
    SC_SUBTRACT,
    SC_NUMPAD4, SC_NUMPAD5, SC_NUMPAD6,
    SC_ADD,
    SC_NUMPAD1, SC_NUMPAD2, SC_NUMPAD3, SC_NUMPAD0,
    SC_DECIMAL,
    SC_F11, SC_F12,
    SC_NUMPADENTER, SC_RCONTROL, SC_DIVIDE, SC_SYSRQ, SC_RMENU, SC_PAUSE,
    SC_HOME, SC_UP, SC_PRIOR, SC_LEFT, SC_RIGHT, SC_END, SC_DOWN, SC_NEXT, SC_INSERT, SC_DELETE,
    SC_LWIN, SC_RWIN, SC_APPS, SC_POWER, SC_SLEEP,
};
static_assert(sizeof kScanCodes == KEY_COUNT, "one scan code per key index");
}  // namespace

int KeyScanCode(int key) {
    if (key < 0 || key >= KEY_COUNT) return 0;
    return kScanCodes[key];
}
