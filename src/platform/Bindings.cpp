/*
 * Turns what the keyboard and controller hold into the key codes the game knows, through a table
 * of keys and buttons for each action. Snapshots are 256 bytes indexed by scan code, with 0x80 for
 * a held key. Bind_PadKeys marks the player's bound keys, not the game's own, so its marks have to
 * be in the snapshot before Bind_Translate turns bound keys into the game's. The assigning,
 * parsing and checking functions work on the caller's PBindings; Bind_Set puts a table in force.
 */
#include "platform/Bindings.h"

#include <cstring>

#include "platform/InputDevice.h"
#include "platform/KeyTable.h"

namespace {
// One row an action, in BindAction order because the enum is the index. keys[0] must not be 0:
// SlotKey falls back on it for a slot without a default.
struct ActionInfo {
    const char* name;
    const char* label;
    uint8_t keys[BIND_SLOTS];
    int8_t pad;
};
// The game's own keys: its first key of each action, and nothing else in
// the slots, so W A S D and I J K L keep steering as the other layouts.
constexpr ActionInfo kActions[BIND_ACTIONS] = {
    {"left", "LEFT", {SC_LEFT, 0}, PAD_DPAD_LEFT},
    {"up", "UP", {SC_UP, 0}, PAD_DPAD_UP},
    {"down", "DOWN", {SC_DOWN, 0}, PAD_DPAD_DOWN},
    {"right", "RIGHT", {SC_RIGHT, 0}, PAD_DPAD_RIGHT},
    {"pause", "PAUSE", {SC_P, 0}, PAD_NONE},
    {"start", "START", {SC_RETURN, 0}, PAD_A},
    {"back", "BACK", {SC_ESCAPE, 0}, PAD_B},
};

constexpr const char* kPadNames[PAD_BUTTONS] = {
    "A", "B", "X", "Y", "BACK", "GUIDE", "START", "LEFTSTICK", "RIGHTSTICK",
    "LEFTSHOULDER", "RIGHTSHOULDER", "DPAD_UP", "DPAD_DOWN", "DPAD_LEFT", "DPAD_RIGHT",
};

PBindings g_bindings = Bind_Defaults();
bool g_padCapture = false;

// Indexed by PadButton. No key appears twice, which lets Bind_PadFromCaptureKey find the button
// again.
constexpr uint8_t kCaptureKeys[PAD_BUTTONS] = {
    SC_F2, SC_F3, SC_F4, SC_F5, SC_F6, SC_F7, SC_F8, SC_F9, SC_F10,
    SC_NUMPAD1, SC_NUMPAD2, SC_NUMPAD3, SC_NUMPAD4, SC_NUMPAD5, SC_NUMPAD6,
};

bool IsReserved(int sc) { return sc == SC_F1 || sc == SC_F11 || sc == SC_F12 || sc == SC_LMENU || sc == SC_TAB; }

bool InTable(int sc) {
    for (const KeyTableText& k : kKeyTableText)
        if (k.scanCode == sc) return true;
    return false;
}

// The key a slot reads as.
uint8_t SlotKey(int action, int slot) {
    // The second slots have no default, so a W bound to LEFT's second slot reads as SC_LEFT, just
    // as the first slot does.
    const uint8_t own = kActions[action].keys[slot];
    return own ? own : kActions[action].keys[0];
}

bool HasKey(const PBindings& b, int action) {
    for (int s = 0; s < BIND_SLOTS; ++s)
        if (b.keys[action][s]) return true;
    return false;
}

uint8_t FirstKey(const PBindings& b, int action) {
    for (int s = 0; s < BIND_SLOTS; ++s)
        if (b.keys[action][s]) return b.keys[action][s];
    return 0;
}
}  // namespace

// Comparing bytes is exact because both arrays hold one-byte elements. Slot order counts: the same
// two keys the other way round are unequal.
bool PBindings::operator==(const PBindings& o) const {
    return std::memcmp(keys, o.keys, sizeof keys) == 0 && std::memcmp(pad, o.pad, sizeof pad) == 0;
}

PBindings Bind_Defaults() {
    PBindings b{};
    for (int a = 0; a < BIND_ACTIONS; ++a) {
        for (int s = 0; s < BIND_SLOTS; ++s) b.keys[a][s] = kActions[a].keys[s];
        b.pad[a] = kActions[a].pad;
    }
    return b;
}

const PBindings& Bind_Get() { return g_bindings; }

void Bind_Set(const PBindings& bindings) { g_bindings = bindings; }

bool Bind_AssignKey(PBindings& b, int action, int slot, int scanCode) {
    if (action < 0 || action >= BIND_ACTIONS || slot < 0 || slot >= BIND_SLOTS) return false;
    if (scanCode <= 0 || scanCode > 255 || IsReserved(scanCode) || !InTable(scanCode)) return false;
    // The swap is tried on a copy so that a refusal leaves b as it was.
    PBindings next = b;
    const uint8_t old = next.keys[action][slot];
    for (int a = 0; a < BIND_ACTIONS; ++a)
        for (int s = 0; s < BIND_SLOTS; ++s)
            if (next.keys[a][s] == scanCode) next.keys[a][s] = old;
    next.keys[action][slot] = static_cast<uint8_t>(scanCode);
    // With the defaults, SC_UP into LEFT's first slot gives UP the left arrow. Into LEFT's empty
    // second slot it gives UP a 0, UP has no key left, and the call is refused.
    for (int a = 0; a < BIND_ACTIONS; ++a)
        if (!HasKey(next, a)) return false;
    b = next;
    return true;
}

bool Bind_AssignPad(PBindings& b, int action, int button) {
    if (action < 0 || action >= BIND_ACTIONS || button < PAD_NONE || button >= PAD_BUTTONS) return false;
    const int8_t old = b.pad[action];
    // PAD_NONE is no button to swap: without this test, clearing START's PAD_A would hand it to
    // PAUSE, which has none by default.
    if (button != PAD_NONE)
        for (int a = 0; a < BIND_ACTIONS; ++a)
            if (b.pad[a] == button) b.pad[a] = old;
    b.pad[action] = static_cast<int8_t>(button);
    return true;
}

void Bind_Translate(const PBindings& b, const uint8_t in[256], uint8_t out[256]) {
    std::memcpy(out, in, 256);
    // Every key the table speaks of reads only through its slots.
    for (int a = 0; a < BIND_ACTIONS; ++a)
        for (int s = 0; s < BIND_SLOTS; ++s) {
            // All clearing is done before any key is set: in a single pass with LEFT and RIGHT
            // exchanged, clearing for RIGHT would wipe what LEFT had set. in and out must be
            // separate arrays, since in is read again afterwards.
            out[kActions[a].keys[s]] = 0;
            out[b.keys[a][s]] = 0;
        }
    // Empty slots hold 0, so the loop above also cleared entry 0.
    out[0] = in[0];
    for (int a = 0; a < BIND_ACTIONS; ++a)
        for (int s = 0; s < BIND_SLOTS; ++s)
            if (b.keys[a][s] && (in[b.keys[a][s]] & 0x80)) out[SlotKey(a, s)] = 0x80;
}

void Bind_SetPadCapture(bool on) { g_padCapture = on; }

int Bind_PadCaptureKey(int button) { return button >= 0 && button < PAD_BUTTONS ? kCaptureKeys[button] : 0; }

int Bind_PadFromCaptureKey(int scanCode) {
    for (int i = 0; i < PAD_BUTTONS; ++i)
        if (scanCode != 0 && kCaptureKeys[i] == scanCode) return i;
    return PAD_NONE;
}

void Bind_PadKeys(const PBindings& b, uint32_t held, uint8_t state[256]) {
    // Capture returns before the actions and the stick, so the button being chosen does not also
    // act as its present binding.
    if (g_padCapture) {
        for (int i = 0; i < PAD_BUTTONS; ++i)
            if (held & (1u << i)) state[kCaptureKeys[i]] = 0x80;
        return;
    }
    // Marks the bound key: with LEFT moved to W, a mark on SC_LEFT would be cleared by
    // Bind_Translate.
    auto press = [&](int action) {
        if (const uint8_t key = FirstKey(b, action)) state[key] = 0x80;
    };
    auto bound = [&](int button) {
        for (int a = 0; a < BIND_ACTIONS; ++a)
            if (b.pad[a] == button) return true;
        return false;
    };
    // PAD_NONE is -1, and a shift by a negative count is undefined, hence the test before it.
    for (int a = 0; a < BIND_ACTIONS; ++a)
        if (b.pad[a] >= 0 && (held & (1u << b.pad[a]))) press(a);
    // These fixed meanings hold only while no action uses the button: Start bound to PAUSE pauses
    // and no longer confirms.
    if ((held & (1u << PAD_START)) && !bound(PAD_START)) press(BIND_START);
    if ((held & (1u << PAD_Y)) && !bound(PAD_Y)) state[SC_Y] = 0x80;
    if ((held & (1u << PAD_X)) && !bound(PAD_X)) state[SC_N] = 0x80;
    if ((held & (1u << PAD_BACK)) && !bound(PAD_BACK)) state[SC_F1] = 0x80;
    if (held & PAD_STICK_LEFT) press(BIND_LEFT);
    if (held & PAD_STICK_UP) press(BIND_UP);
    if (held & PAD_STICK_DOWN) press(BIND_DOWN);
    if (held & PAD_STICK_RIGHT) press(BIND_RIGHT);
}

const char* Bind_ActionName(int action) {
    return action >= 0 && action < BIND_ACTIONS ? kActions[action].name : "";
}

const char* Bind_ActionLabel(int action) {
    return action >= 0 && action < BIND_ACTIONS ? kActions[action].label : "";
}

const char* Bind_KeyName(int scanCode) {
    if (scanCode == 0) return "NONE";
    for (const KeyTableText& k : kKeyTableText)
        if (k.scanCode == scanCode) return k.name;
    return "NONE";
}

int Bind_FindKey(const char* name) {
    if (name && std::strcmp(name, "NONE") == 0) return 0;
    return KeyTable_Find(&KeyTableText::name, name);
}

const char* Bind_PadName(int button) { return button >= 0 && button < PAD_BUTTONS ? kPadNames[button] : "NONE"; }

int Bind_FindPad(const char* name) {
    if (!name) return -2;
    if (std::strcmp(name, "NONE") == 0) return PAD_NONE;
    for (int i = 0; i < PAD_BUTTONS; ++i)
        if (std::strcmp(kPadNames[i], name) == 0) return i;
    return -2;
}

std::string Bind_KeysText(const PBindings& b, int action) {
    if (action < 0 || action >= BIND_ACTIONS) return "";
    return std::string(Bind_KeyName(b.keys[action][0])) + " " + Bind_KeyName(b.keys[action][1]);
}

bool Bind_ParseKeys(const std::string& text, PBindings& b, int action) {
    if (action < 0 || action >= BIND_ACTIONS) return false;
    const size_t space = text.find(' ');
    if (space == std::string::npos || text.find(' ', space + 1) != std::string::npos) return false;
    const int k0 = Bind_FindKey(text.substr(0, space).c_str());
    const int k1 = Bind_FindKey(text.substr(space + 1).c_str());
    // Both names are checked before either slot is written. NONE NONE passes here; Bind_IsValid
    // refuses it, as it does a key shared between slots.
    if (k0 < 0 || k1 < 0 || IsReserved(k0) || IsReserved(k1)) return false;
    b.keys[action][0] = static_cast<uint8_t>(k0);
    b.keys[action][1] = static_cast<uint8_t>(k1);
    return true;
}

bool Bind_IsValid(const PBindings& b) {
    bool seen[256] = {};
    for (int a = 0; a < BIND_ACTIONS; ++a) {
        if (!HasKey(b, a)) return false;
        for (int s = 0; s < BIND_SLOTS; ++s) {
            const uint8_t k = b.keys[a][s];
            if (!k) continue;
            if (seen[k]) return false;
            seen[k] = true;
        }
        if (b.pad[a] < PAD_NONE || b.pad[a] >= PAD_BUTTONS) return false;
    }
    // Several actions may have no button, so only real buttons are compared.
    for (int a = 0; a < BIND_ACTIONS; ++a)
        for (int c = a + 1; c < BIND_ACTIONS; ++c)
            if (b.pad[a] >= 0 && b.pad[a] == b.pad[c]) return false;
    return true;
}
