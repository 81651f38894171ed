// The tracked keys by name, in key-table order, with their set-1 scan codes.
#include "driver/KeyNames.h"

#include <cstring>

#include "platform/InputDevice.h"

namespace {
struct KeyName {
    const char* name;
    uint8_t scanCode;
};

constexpr KeyName kKeys[] = {
    {"0", SC_0}, {"1", SC_1}, {"2", SC_2}, {"3", SC_3}, {"4", SC_4},
    {"5", SC_5}, {"6", SC_6}, {"7", SC_7}, {"8", SC_8}, {"9", SC_9},
    {"A", SC_A}, {"B", SC_B}, {"C", SC_C}, {"D", SC_D}, {"E", SC_E}, {"F", SC_F}, {"G", SC_G},
    {"H", SC_H}, {"I", SC_I}, {"J", SC_J}, {"K", SC_K}, {"L", SC_L}, {"M", SC_M}, {"N", SC_N},
    {"O", SC_O}, {"P", SC_P}, {"Q", SC_Q}, {"R", SC_R}, {"S", SC_S}, {"T", SC_T}, {"U", SC_U},
    {"V", SC_V}, {"W", SC_W}, {"X", SC_X}, {"Y", SC_Y}, {"Z", SC_Z},
    {"SPACE", SC_SPACE},
    {"ESCAPE", SC_ESCAPE}, {"MINUS", SC_MINUS}, {"EQUALS", SC_EQUALS},
    {"BACK", SC_BACK}, {"TAB", SC_TAB}, {"LBRACKET", SC_LBRACKET}, {"RBRACKET", SC_RBRACKET},
    {"RETURN", SC_RETURN}, {"LCONTROL", SC_LCONTROL},
    {"SEMICOLON", SC_SEMICOLON}, {"APOSTROPHE", SC_APOSTROPHE}, {"GRAVE", SC_GRAVE},
    {"LSHIFT", SC_LSHIFT}, {"BACKSLASH", SC_BACKSLASH},
    {"COMMA", SC_COMMA}, {"PERIOD", SC_PERIOD}, {"SLASH", SC_SLASH}, {"RSHIFT", SC_RSHIFT},
    {"MULTIPLY", SC_MULTIPLY}, {"LMENU", SC_LMENU}, {"CAPITAL", SC_CAPITAL},
    {"F1", SC_F1}, {"F2", SC_F2}, {"F3", SC_F3}, {"F4", SC_F4}, {"F5", SC_F5},
    {"F6", SC_F6}, {"F7", SC_F7}, {"F8", SC_F8}, {"F9", SC_F9}, {"F10", SC_F10},
    {"NUMLOCK", SC_NUMLOCK},
    {"NUMPAD7", SC_NUMPAD7}, {"NUMPAD8", SC_NUMPAD8}, {"NUMPAD9", SC_NUMPAD9},
    {"SUBTRACT", SC_SUBTRACT},
    {"NUMPAD4", SC_NUMPAD4}, {"NUMPAD5", SC_NUMPAD5}, {"NUMPAD6", SC_NUMPAD6},
    {"ADD", SC_ADD},
    {"NUMPAD1", SC_NUMPAD1}, {"NUMPAD2", SC_NUMPAD2}, {"NUMPAD3", SC_NUMPAD3}, {"NUMPAD0", SC_NUMPAD0},
    {"DECIMAL", SC_DECIMAL},
    {"F11", SC_F11}, {"F12", SC_F12},
    {"NUMPADENTER", SC_NUMPADENTER}, {"RCONTROL", SC_RCONTROL}, {"DIVIDE", SC_DIVIDE},
    {"SYSRQ", SC_SYSRQ}, {"RMENU", SC_RMENU}, {"PAUSE", SC_PAUSE},
    {"HOME", SC_HOME}, {"UP", SC_UP}, {"PRIOR", SC_PRIOR}, {"LEFT", SC_LEFT}, {"RIGHT", SC_RIGHT},
    {"END", SC_END}, {"DOWN", SC_DOWN}, {"NEXT", SC_NEXT}, {"INSERT", SC_INSERT}, {"DELETE", SC_DELETE},
    {"LWIN", SC_LWIN}, {"RWIN", SC_RWIN}, {"APPS", SC_APPS}, {"POWER", SC_POWER}, {"SLEEP", SC_SLEEP},
};
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == 105, "the key table tracks 105 keys");
}  // namespace

int KeyName_ToScanCode(const char* name) {
    if (!name) return -1;
    for (const KeyName& k : kKeys)
        if (std::strcmp(k.name, name) == 0) return k.scanCode;
    return -1;
}

const char* KeyName_FromScanCode(int scanCode) {
    for (const KeyName& k : kKeys)
        if (k.scanCode == scanCode) return k.name;
    return nullptr;
}
