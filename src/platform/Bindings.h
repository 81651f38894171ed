#pragma once
// The player's keys and controller buttons for the game's actions, and the
// translation of what the devices read into the keys the game asks for.
//
// Each action has two key slots and one controller button. A slot's key
// stands for the key the game knows the action by (the slot's default, or
// the action's first default where the slot has none), so with the default
// table every key reads as itself. A key bound to a slot no longer reads as
// itself; a default key whose slot holds another key reads as nothing. Keys
// outside the table (W A S D, I J K L, Space, Y, N...) read as themselves.
#include <cstdint>
#include <string>

enum BindAction { BIND_LEFT, BIND_UP, BIND_DOWN, BIND_RIGHT, BIND_PAUSE, BIND_START, BIND_BACK, BIND_ACTIONS };
constexpr int BIND_SLOTS = 2;

// Controller buttons, in the usual controller layout's order.
enum PadButton {
    PAD_NONE = -1,
    PAD_A, PAD_B, PAD_X, PAD_Y, PAD_BACK, PAD_GUIDE, PAD_START, PAD_LEFTSTICK, PAD_RIGHTSTICK,
    PAD_LEFTSHOULDER, PAD_RIGHTSHOULDER, PAD_DPAD_UP, PAD_DPAD_DOWN, PAD_DPAD_LEFT, PAD_DPAD_RIGHT,
    PAD_BUTTONS
};
// The left stick pushed past its dead zone, as bits above the buttons' in a
// held mask (one direction at a time).
constexpr uint32_t PAD_STICK_LEFT = 1u << 16, PAD_STICK_UP = 1u << 17, PAD_STICK_DOWN = 1u << 18,
                   PAD_STICK_RIGHT = 1u << 19;

struct PBindings {
    uint8_t keys[BIND_ACTIONS][BIND_SLOTS];  // scan codes; 0 = none
    int8_t pad[BIND_ACTIONS];                // PadButton
    bool operator==(const PBindings& o) const;
    bool operator!=(const PBindings& o) const { return !(*this == o); }
};

PBindings Bind_Defaults();
// The running program's table (the defaults until set).
const PBindings& Bind_Get();
void Bind_Set(const PBindings& bindings);

// Puts the key into a slot. A key held by another slot moves into that slot
// the key this one held (a swap). Refused (false, nothing changed) for the
// keys the game keeps for itself (F1, F11, F12, left Alt, Tab), for keys
// outside the key table, and where the swap would leave an action no key.
bool Bind_AssignKey(PBindings& b, int action, int slot, int scanCode);
// The same for a controller button; another action's use of it is swapped.
bool Bind_AssignPad(PBindings& b, int action, int button);

// The keys the game reads, from the keys the keyboard read.
void Bind_Translate(const PBindings& b, const uint8_t in[256], uint8_t out[256]);
// Marks in a keyboard snapshot the keys the held controller buttons (a mask
// of 1 << PadButton and the PAD_STICK_ bits) stand for: a bound button its
// action's first key; unbound, Start is Start/confirm, Y is Y, X is N,
// Back opens the options (F1), and the stick steers.
void Bind_PadKeys(const PBindings& b, uint32_t held, uint8_t state[256]);

// While the options screen waits for a new controller button, each held
// button reads as a key of its own instead (F2 ... F10, then keypad 1 ... 6),
// so a recording holds it as it holds any key and its replay takes the same
// button; the stick reads as nothing.
void Bind_SetPadCapture(bool on);
int Bind_PadCaptureKey(int button);          // the scan code; 0 for none
int Bind_PadFromCaptureKey(int scanCode);    // the button, or PAD_NONE

// Names: "left" ... "back"; "LEFT" ... "BACK" on screen; the key table's
// names of keys ("NONE" for 0); controller buttons ("DPAD_LEFT", "NONE").
const char* Bind_ActionName(int action);
const char* Bind_ActionLabel(int action);
const char* Bind_KeyName(int scanCode);
int Bind_FindKey(const char* name);  // -1 when unknown, 0 for NONE
const char* Bind_PadName(int button);
int Bind_FindPad(const char* name);  // PAD_NONE for NONE, -2 when unknown

// One action's keys as text ("LEFT NONE"), and back; false when the text is
// not two key names or names a key that cannot be bound.
std::string Bind_KeysText(const PBindings& b, int action);
bool Bind_ParseKeys(const std::string& text, PBindings& b, int action);
// True when no two slots share a key and every action has a key.
bool Bind_IsValid(const PBindings& b);
