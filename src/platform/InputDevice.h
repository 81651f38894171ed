#pragma once
// Keyboard and mouse devices. The keyboard reads as a 256-byte snapshot
// indexed by PC set-1 scan code (extended keys at 0x80 | code), bit 7 set
// while a key is down. The mouse reads as relative motion since the last read
// plus four button bytes (bit 7 set while down). A device whose window is not
// in the foreground is "not read": the read returns false.
#include <cstdint>

#include "platform/Platform.h"

struct PInput;     // the input system
struct PKeyboard;  // the keyboard device
struct PMouse;     // the mouse device

PInput* Input_Create();  // null on failure
void Input_Destroy(PInput* input);

PKeyboard* Kbd_Create(PInput* input, WindowHandle window);  // null on failure
void Kbd_Destroy(PKeyboard* keyboard);
bool Kbd_Read(PKeyboard* keyboard, uint8_t state[256]);

PMouse* Mouse_Create(PInput* input, WindowHandle window);  // null on failure
void Mouse_Destroy(PMouse* mouse);
bool Mouse_Read(PMouse* mouse, int32_t* dx, int32_t* dy, uint8_t buttons[4]);
// Where the game keeps its pointer's top-left corner (both ends included),
// starting at (x, y). A backend that follows a system pointer (a desktop
// window) gives the motion that puts the game's pointer exactly there.
void Mouse_SetArea(PMouse* mouse, int32_t x, int32_t y, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);

// PC set-1 scan codes the game and the platform refer to by name.
enum ScanCode : uint8_t {
    SC_ESCAPE = 0x01, SC_1 = 0x02, SC_2, SC_3, SC_4, SC_5, SC_6, SC_7, SC_8, SC_9, SC_0,
    SC_MINUS = 0x0C, SC_EQUALS, SC_BACK, SC_TAB,
    SC_Q = 0x10, SC_W, SC_E, SC_R, SC_T, SC_Y, SC_U, SC_I, SC_O, SC_P,
    SC_LBRACKET = 0x1A, SC_RBRACKET, SC_RETURN, SC_LCONTROL,
    SC_A = 0x1E, SC_S, SC_D, SC_F, SC_G, SC_H, SC_J, SC_K, SC_L,
    SC_SEMICOLON = 0x27, SC_APOSTROPHE, SC_GRAVE, SC_LSHIFT, SC_BACKSLASH,
    SC_Z = 0x2C, SC_X, SC_C, SC_V, SC_B, SC_N, SC_M,
    SC_COMMA = 0x33, SC_PERIOD, SC_SLASH, SC_RSHIFT, SC_MULTIPLY, SC_LMENU, SC_SPACE, SC_CAPITAL,
    SC_F1 = 0x3B, SC_F2, SC_F3, SC_F4, SC_F5, SC_F6, SC_F7, SC_F8, SC_F9, SC_F10,
    SC_NUMLOCK = 0x45, SC_SCROLL,
    SC_NUMPAD7 = 0x47, SC_NUMPAD8, SC_NUMPAD9, SC_SUBTRACT, SC_NUMPAD4, SC_NUMPAD5, SC_NUMPAD6,
    SC_ADD, SC_NUMPAD1, SC_NUMPAD2, SC_NUMPAD3, SC_NUMPAD0, SC_DECIMAL,
    SC_F11 = 0x57, SC_F12 = 0x58,
    SC_NUMPADENTER = 0x9C, SC_RCONTROL = 0x9D,
    SC_DIVIDE = 0xB5, SC_SYSRQ = 0xB7, SC_RMENU = 0xB8, SC_PAUSE = 0xC5,
    SC_HOME = 0xC7, SC_UP = 0xC8, SC_PRIOR = 0xC9, SC_LEFT = 0xCB, SC_RIGHT = 0xCD,
    SC_END = 0xCF, SC_DOWN = 0xD0, SC_NEXT = 0xD1, SC_INSERT = 0xD2, SC_DELETE = 0xD3,
    SC_LWIN = 0xDB, SC_RWIN = 0xDC, SC_APPS = 0xDD, SC_POWER = 0xDE, SC_SLEEP = 0xDF,
};
