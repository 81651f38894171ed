#pragma once
// The keys the game tracks: the one table the key indices (input/Keys.cpp),
// the key names in text (driver/KeyNames.cpp), the SDL key map
// (sdl/SdlInput.cpp) and the web key map (web/WebInput.cpp) are made from.
// Rows are in key-index order (KEY_NAME in input/Keys.h); columns:
//   NAME  the key index without KEY_, and the key's name in text
//   SC    the PC set-1 scan code the keyboard snapshot carries it at
//         (extended keys 0x80 | code; platform/InputDevice.h)
//   SDL   the SDL scancode it comes from, without SDL_SCANCODE_
//   DOM   the browser's name of the key (KeyboardEvent.code)
// Expand it with a macro of (NAME, SC, SDL, DOM).
#include <cstdint>
#include <cstring>

#include "platform/InputDevice.h"

// clang-format off
#define VX_KEY_TABLE(VX_ROW) \
    VX_ROW(0, SC_0, 0, Digit0) \
    VX_ROW(1, SC_1, 1, Digit1) \
    VX_ROW(2, SC_2, 2, Digit2) \
    VX_ROW(3, SC_3, 3, Digit3) \
    VX_ROW(4, SC_4, 4, Digit4) \
    VX_ROW(5, SC_5, 5, Digit5) \
    VX_ROW(6, SC_6, 6, Digit6) \
    VX_ROW(7, SC_7, 7, Digit7) \
    VX_ROW(8, SC_8, 8, Digit8) \
    VX_ROW(9, SC_9, 9, Digit9) \
    VX_ROW(A, SC_A, A, KeyA) \
    VX_ROW(B, SC_B, B, KeyB) \
    VX_ROW(C, SC_C, C, KeyC) \
    VX_ROW(D, SC_D, D, KeyD) \
    VX_ROW(E, SC_E, E, KeyE) \
    VX_ROW(F, SC_F, F, KeyF) \
    VX_ROW(G, SC_G, G, KeyG) \
    VX_ROW(H, SC_H, H, KeyH) \
    VX_ROW(I, SC_I, I, KeyI) \
    VX_ROW(J, SC_J, J, KeyJ) \
    VX_ROW(K, SC_K, K, KeyK) \
    VX_ROW(L, SC_L, L, KeyL) \
    VX_ROW(M, SC_M, M, KeyM) \
    VX_ROW(N, SC_N, N, KeyN) \
    VX_ROW(O, SC_O, O, KeyO) \
    VX_ROW(P, SC_P, P, KeyP) \
    VX_ROW(Q, SC_Q, Q, KeyQ) \
    VX_ROW(R, SC_R, R, KeyR) \
    VX_ROW(S, SC_S, S, KeyS) \
    VX_ROW(T, SC_T, T, KeyT) \
    VX_ROW(U, SC_U, U, KeyU) \
    VX_ROW(V, SC_V, V, KeyV) \
    VX_ROW(W, SC_W, W, KeyW) \
    VX_ROW(X, SC_X, X, KeyX) \
    VX_ROW(Y, SC_Y, Y, KeyY) \
    VX_ROW(Z, SC_Z, Z, KeyZ) \
    VX_ROW(SPACE, SC_SPACE, SPACE, Space) \
    VX_ROW(ESCAPE, SC_ESCAPE, ESCAPE, Escape) \
    VX_ROW(MINUS, SC_MINUS, MINUS, Minus) \
    VX_ROW(EQUALS, SC_EQUALS, EQUALS, Equal) \
    VX_ROW(BACK, SC_BACK, BACKSPACE, Backspace) \
    VX_ROW(TAB, SC_TAB, TAB, Tab) \
    VX_ROW(LBRACKET, SC_LBRACKET, LEFTBRACKET, BracketLeft) \
    VX_ROW(RBRACKET, SC_RBRACKET, RIGHTBRACKET, BracketRight) \
    VX_ROW(RETURN, SC_RETURN, RETURN, Enter) \
    VX_ROW(LCONTROL, SC_LCONTROL, LCTRL, ControlLeft) \
    VX_ROW(SEMICOLON, SC_SEMICOLON, SEMICOLON, Semicolon) \
    VX_ROW(APOSTROPHE, SC_APOSTROPHE, APOSTROPHE, Quote) \
    VX_ROW(GRAVE, SC_GRAVE, GRAVE, Backquote) \
    VX_ROW(LSHIFT, SC_LSHIFT, LSHIFT, ShiftLeft) \
    VX_ROW(BACKSLASH, SC_BACKSLASH, BACKSLASH, Backslash) \
    VX_ROW(COMMA, SC_COMMA, COMMA, Comma) \
    VX_ROW(PERIOD, SC_PERIOD, PERIOD, Period) \
    VX_ROW(SLASH, SC_SLASH, SLASH, Slash) \
    VX_ROW(RSHIFT, SC_RSHIFT, RSHIFT, ShiftRight) \
    VX_ROW(MULTIPLY, SC_MULTIPLY, KP_MULTIPLY, NumpadMultiply) \
    VX_ROW(LMENU, SC_LMENU, LALT, AltLeft) \
    VX_ROW(CAPITAL, SC_CAPITAL, CAPSLOCK, CapsLock) \
    VX_ROW(F1, SC_F1, F1, F1) \
    VX_ROW(F2, SC_F2, F2, F2) \
    VX_ROW(F3, SC_F3, F3, F3) \
    VX_ROW(F4, SC_F4, F4, F4) \
    VX_ROW(F5, SC_F5, F5, F5) \
    VX_ROW(F6, SC_F6, F6, F6) \
    VX_ROW(F7, SC_F7, F7, F7) \
    VX_ROW(F8, SC_F8, F8, F8) \
    VX_ROW(F9, SC_F9, F9, F9) \
    VX_ROW(F10, SC_F10, F10, F10) \
    VX_ROW(NUMLOCK, SC_NUMLOCK, NUMLOCKCLEAR, NumLock) \
    VX_ROW(NUMPAD7, SC_NUMPAD7, KP_7, Numpad7) \
    VX_ROW(NUMPAD8, SC_NUMPAD8, KP_8, Numpad8) \
    VX_ROW(NUMPAD9, SC_NUMPAD9, KP_9, Numpad9) \
    VX_ROW(SUBTRACT, SC_SUBTRACT, KP_MINUS, NumpadSubtract) \
    VX_ROW(NUMPAD4, SC_NUMPAD4, KP_4, Numpad4) \
    VX_ROW(NUMPAD5, SC_NUMPAD5, KP_5, Numpad5) \
    VX_ROW(NUMPAD6, SC_NUMPAD6, KP_6, Numpad6) \
    VX_ROW(ADD, SC_ADD, KP_PLUS, NumpadAdd) \
    VX_ROW(NUMPAD1, SC_NUMPAD1, KP_1, Numpad1) \
    VX_ROW(NUMPAD2, SC_NUMPAD2, KP_2, Numpad2) \
    VX_ROW(NUMPAD3, SC_NUMPAD3, KP_3, Numpad3) \
    VX_ROW(NUMPAD0, SC_NUMPAD0, KP_0, Numpad0) \
    VX_ROW(DECIMAL, SC_DECIMAL, KP_PERIOD, NumpadDecimal) \
    VX_ROW(F11, SC_F11, F11, F11) \
    VX_ROW(F12, SC_F12, F12, F12) \
    VX_ROW(NUMPADENTER, SC_NUMPADENTER, KP_ENTER, NumpadEnter) \
    VX_ROW(RCONTROL, SC_RCONTROL, RCTRL, ControlRight) \
    VX_ROW(DIVIDE, SC_DIVIDE, KP_DIVIDE, NumpadDivide) \
    VX_ROW(SYSRQ, SC_SYSRQ, PRINTSCREEN, PrintScreen) \
    VX_ROW(RMENU, SC_RMENU, RALT, AltRight) \
    VX_ROW(PAUSE, SC_PAUSE, PAUSE, Pause) \
    VX_ROW(HOME, SC_HOME, HOME, Home) \
    VX_ROW(UP, SC_UP, UP, ArrowUp) \
    VX_ROW(PRIOR, SC_PRIOR, PAGEUP, PageUp) \
    VX_ROW(LEFT, SC_LEFT, LEFT, ArrowLeft) \
    VX_ROW(RIGHT, SC_RIGHT, RIGHT, ArrowRight) \
    VX_ROW(END, SC_END, END, End) \
    VX_ROW(DOWN, SC_DOWN, DOWN, ArrowDown) \
    VX_ROW(NEXT, SC_NEXT, PAGEDOWN, PageDown) \
    VX_ROW(INSERT, SC_INSERT, INSERT, Insert) \
    VX_ROW(DELETE, SC_DELETE, DELETE, Delete) \
    VX_ROW(LWIN, SC_LWIN, LGUI, MetaLeft) \
    VX_ROW(RWIN, SC_RWIN, RGUI, MetaRight) \
    VX_ROW(APPS, SC_APPS, APPLICATION, ContextMenu) \
    VX_ROW(POWER, SC_POWER, POWER, Power) \
    VX_ROW(SLEEP, SC_SLEEP, SLEEP, Sleep)
// clang-format on

constexpr int KEY_TABLE_SIZE = 0
#define VX_KEY_COUNT_ROW(NAME, SC, SDL, DOM) +1
    VX_KEY_TABLE(VX_KEY_COUNT_ROW);
#undef VX_KEY_COUNT_ROW

// The table's text columns by scan code, for the lists that look keys up by
// a word: the key names in text (NAME) and the browser's names (DOM).
struct KeyTableText {
    const char* name;
    const char* domCode;
    uint8_t scanCode;
};

inline constexpr KeyTableText kKeyTableText[] = {
#define VX_KEY_TEXT_ROW(NAME, SC, SDL, DOM) {#NAME, #DOM, SC},
    VX_KEY_TABLE(VX_KEY_TEXT_ROW)
#undef VX_KEY_TEXT_ROW
};

// The scan code of the row whose column (KeyTableText::name or ::domCode)
// is `text`, or -1.
inline int KeyTable_Find(const char* KeyTableText::*column, const char* text) {
    if (!text) return -1;
    for (const KeyTableText& k : kKeyTableText)
        if (std::strcmp(k.*column, text) == 0) return k.scanCode;
    return -1;
}
