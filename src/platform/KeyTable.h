#pragma once
// The keys the game tracks: the one table the key indices (input/Keys.cpp),
// the key names in text (driver/KeyNames.cpp) and the SDL key map
// (sdl/SdlInput.cpp) are made from. Rows are in key-index order (KEY_NAME in
// input/Keys.h); columns:
//   NAME  the key index without KEY_, and the key's name in text
//   SC    the PC set-1 scan code the keyboard snapshot carries it at
//         (extended keys 0x80 | code; platform/InputDevice.h)
//   SDL   the SDL scancode it comes from, without SDL_SCANCODE_
// Expand it with a macro of (NAME, SC, SDL).
#include "platform/InputDevice.h"

// clang-format off
#define VX_KEY_TABLE(VX_ROW) \
    VX_ROW(0, SC_0, 0) \
    VX_ROW(1, SC_1, 1) \
    VX_ROW(2, SC_2, 2) \
    VX_ROW(3, SC_3, 3) \
    VX_ROW(4, SC_4, 4) \
    VX_ROW(5, SC_5, 5) \
    VX_ROW(6, SC_6, 6) \
    VX_ROW(7, SC_7, 7) \
    VX_ROW(8, SC_8, 8) \
    VX_ROW(9, SC_9, 9) \
    VX_ROW(A, SC_A, A) \
    VX_ROW(B, SC_B, B) \
    VX_ROW(C, SC_C, C) \
    VX_ROW(D, SC_D, D) \
    VX_ROW(E, SC_E, E) \
    VX_ROW(F, SC_F, F) \
    VX_ROW(G, SC_G, G) \
    VX_ROW(H, SC_H, H) \
    VX_ROW(I, SC_I, I) \
    VX_ROW(J, SC_J, J) \
    VX_ROW(K, SC_K, K) \
    VX_ROW(L, SC_L, L) \
    VX_ROW(M, SC_M, M) \
    VX_ROW(N, SC_N, N) \
    VX_ROW(O, SC_O, O) \
    VX_ROW(P, SC_P, P) \
    VX_ROW(Q, SC_Q, Q) \
    VX_ROW(R, SC_R, R) \
    VX_ROW(S, SC_S, S) \
    VX_ROW(T, SC_T, T) \
    VX_ROW(U, SC_U, U) \
    VX_ROW(V, SC_V, V) \
    VX_ROW(W, SC_W, W) \
    VX_ROW(X, SC_X, X) \
    VX_ROW(Y, SC_Y, Y) \
    VX_ROW(Z, SC_Z, Z) \
    VX_ROW(SPACE, SC_SPACE, SPACE) \
    VX_ROW(ESCAPE, SC_ESCAPE, ESCAPE) \
    VX_ROW(MINUS, SC_MINUS, MINUS) \
    VX_ROW(EQUALS, SC_EQUALS, EQUALS) \
    VX_ROW(BACK, SC_BACK, BACKSPACE) \
    VX_ROW(TAB, SC_TAB, TAB) \
    VX_ROW(LBRACKET, SC_LBRACKET, LEFTBRACKET) \
    VX_ROW(RBRACKET, SC_RBRACKET, RIGHTBRACKET) \
    VX_ROW(RETURN, SC_RETURN, RETURN) \
    VX_ROW(LCONTROL, SC_LCONTROL, LCTRL) \
    VX_ROW(SEMICOLON, SC_SEMICOLON, SEMICOLON) \
    VX_ROW(APOSTROPHE, SC_APOSTROPHE, APOSTROPHE) \
    VX_ROW(GRAVE, SC_GRAVE, GRAVE) \
    VX_ROW(LSHIFT, SC_LSHIFT, LSHIFT) \
    VX_ROW(BACKSLASH, SC_BACKSLASH, BACKSLASH) \
    VX_ROW(COMMA, SC_COMMA, COMMA) \
    VX_ROW(PERIOD, SC_PERIOD, PERIOD) \
    VX_ROW(SLASH, SC_SLASH, SLASH) \
    VX_ROW(RSHIFT, SC_RSHIFT, RSHIFT) \
    VX_ROW(MULTIPLY, SC_MULTIPLY, KP_MULTIPLY) \
    VX_ROW(LMENU, SC_LMENU, LALT) \
    VX_ROW(CAPITAL, SC_CAPITAL, CAPSLOCK) \
    VX_ROW(F1, SC_F1, F1) \
    VX_ROW(F2, SC_F2, F2) \
    VX_ROW(F3, SC_F3, F3) \
    VX_ROW(F4, SC_F4, F4) \
    VX_ROW(F5, SC_F5, F5) \
    VX_ROW(F6, SC_F6, F6) \
    VX_ROW(F7, SC_F7, F7) \
    VX_ROW(F8, SC_F8, F8) \
    VX_ROW(F9, SC_F9, F9) \
    VX_ROW(F10, SC_F10, F10) \
    VX_ROW(NUMLOCK, SC_NUMLOCK, NUMLOCKCLEAR) \
    VX_ROW(NUMPAD7, SC_NUMPAD7, KP_7) \
    VX_ROW(NUMPAD8, SC_NUMPAD8, KP_8) \
    VX_ROW(NUMPAD9, SC_NUMPAD9, KP_9) \
    VX_ROW(SUBTRACT, SC_SUBTRACT, KP_MINUS) \
    VX_ROW(NUMPAD4, SC_NUMPAD4, KP_4) \
    VX_ROW(NUMPAD5, SC_NUMPAD5, KP_5) \
    VX_ROW(NUMPAD6, SC_NUMPAD6, KP_6) \
    VX_ROW(ADD, SC_ADD, KP_PLUS) \
    VX_ROW(NUMPAD1, SC_NUMPAD1, KP_1) \
    VX_ROW(NUMPAD2, SC_NUMPAD2, KP_2) \
    VX_ROW(NUMPAD3, SC_NUMPAD3, KP_3) \
    VX_ROW(NUMPAD0, SC_NUMPAD0, KP_0) \
    VX_ROW(DECIMAL, SC_DECIMAL, KP_PERIOD) \
    VX_ROW(F11, SC_F11, F11) \
    VX_ROW(F12, SC_F12, F12) \
    VX_ROW(NUMPADENTER, SC_NUMPADENTER, KP_ENTER) \
    VX_ROW(RCONTROL, SC_RCONTROL, RCTRL) \
    VX_ROW(DIVIDE, SC_DIVIDE, KP_DIVIDE) \
    VX_ROW(SYSRQ, SC_SYSRQ, PRINTSCREEN) \
    VX_ROW(RMENU, SC_RMENU, RALT) \
    VX_ROW(PAUSE, SC_PAUSE, PAUSE) \
    VX_ROW(HOME, SC_HOME, HOME) \
    VX_ROW(UP, SC_UP, UP) \
    VX_ROW(PRIOR, SC_PRIOR, PAGEUP) \
    VX_ROW(LEFT, SC_LEFT, LEFT) \
    VX_ROW(RIGHT, SC_RIGHT, RIGHT) \
    VX_ROW(END, SC_END, END) \
    VX_ROW(DOWN, SC_DOWN, DOWN) \
    VX_ROW(NEXT, SC_NEXT, PAGEDOWN) \
    VX_ROW(INSERT, SC_INSERT, INSERT) \
    VX_ROW(DELETE, SC_DELETE, DELETE) \
    VX_ROW(LWIN, SC_LWIN, LGUI) \
    VX_ROW(RWIN, SC_RWIN, RGUI) \
    VX_ROW(APPS, SC_APPS, APPLICATION) \
    VX_ROW(POWER, SC_POWER, POWER) \
    VX_ROW(SLEEP, SC_SLEEP, SLEEP)
// clang-format on

constexpr int KEY_TABLE_SIZE = 0
#define VX_KEY_COUNT_ROW(NAME, SC, SDL) +1
    VX_KEY_TABLE(VX_KEY_COUNT_ROW);
#undef VX_KEY_COUNT_ROW
