// Game controllers through XInput, seen by the game as keys of the keyboard
// snapshot with the desktop's mapping: the d-pad and the left stick are the
// arrow keys, A and Start are Return, B is Escape, Y is Y and X is N.
// XInput is loaded when first asked for (the newest the system has), and
// the four slots are polled, so a controller plugged in at any time works;
// an empty slot is asked again only every second (asking costs time).
#include <cstdlib>
#include <initializer_list>

#include "platform/InputDevice.h"
#include "platform/win32/Win32Backend.h"

namespace {
using GetStateFn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
GetStateFn g_getState = nullptr;
bool g_loaded = false;
uint64_t g_nextLook[XUSER_MAX_COUNT] = {};
bool g_connected[XUSER_MAX_COUNT] = {};

struct ButtonKey {
    WORD button;
    uint8_t key;
};
constexpr ButtonKey kButtons[] = {
    {XINPUT_GAMEPAD_DPAD_UP, SC_UP},       {XINPUT_GAMEPAD_DPAD_DOWN, SC_DOWN}, {XINPUT_GAMEPAD_DPAD_LEFT, SC_LEFT},
    {XINPUT_GAMEPAD_DPAD_RIGHT, SC_RIGHT}, {XINPUT_GAMEPAD_A, SC_RETURN},       {XINPUT_GAMEPAD_START, SC_RETURN},
    {XINPUT_GAMEPAD_B, SC_ESCAPE},         {XINPUT_GAMEPAD_Y, SC_Y},            {XINPUT_GAMEPAD_X, SC_N},
};

void Load() {
    g_loaded = true;
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"}) {
        if (HMODULE lib = LoadLibraryW(name)) {
            g_getState = reinterpret_cast<GetStateFn>(reinterpret_cast<void*>(GetProcAddress(lib, "XInputGetState")));
            if (g_getState) return;
            FreeLibrary(lib);
        }
    }
}

// The stick steers along its stronger axis once out of the dead zone.
void StickKeys(const XINPUT_GAMEPAD& pad, uint8_t state[256]) {
    const int x = pad.sThumbLX, y = pad.sThumbLY;
    const int ax = std::abs(x), ay = std::abs(y);
    if (ax <= WIN32_STICK_DEAD_ZONE && ay <= WIN32_STICK_DEAD_ZONE) return;
    if (ax >= ay)
        state[x < 0 ? SC_LEFT : SC_RIGHT] = 0x80;
    else
        state[y > 0 ? SC_UP : SC_DOWN] = 0x80;  // XInput's y grows upwards
}
}  // namespace

void Win32_ReadControllers(uint8_t state[256]) {
    if (!g_loaded) Load();
    if (!g_getState) return;
    const uint64_t now = GetTickCount64();
    for (DWORD slot = 0; slot < XUSER_MAX_COUNT; ++slot) {
        if (!g_connected[slot] && now < g_nextLook[slot]) continue;
        XINPUT_STATE pad = {};
        g_connected[slot] = g_getState(slot, &pad) == ERROR_SUCCESS;
        if (!g_connected[slot]) {
            g_nextLook[slot] = now + 1000;
            continue;
        }
        for (const ButtonKey& b : kButtons)
            if (pad.Gamepad.wButtons & b.button) state[b.key] = 0x80;
        StickKeys(pad.Gamepad, state);
    }
}
