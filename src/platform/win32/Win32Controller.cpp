// Game controllers through XInput, seen by the game as keys of the keyboard
// snapshot through the player's button table (platform/Bindings.h), as on
// the desktop: by default the d-pad and the left stick are the arrow keys,
// A and Start are Return, B is Escape, Y is Y, X is N and Back opens the
// options (F1). XInput is loaded when first asked for (the newest the
// system has), and the four slots are polled, so a controller plugged in at
// any time works; an empty slot is asked again only every second (asking
// costs time).
#include <cstdlib>
#include <initializer_list>

#include "platform/Bindings.h"
#include "platform/InputDevice.h"
#include "platform/win32/Win32Backend.h"

namespace {
using GetStateFn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
GetStateFn g_getState = nullptr;
bool g_loaded = false;
uint64_t g_nextLook[XUSER_MAX_COUNT] = {};
bool g_connected[XUSER_MAX_COUNT] = {};

// XInput's buttons as the desktop's. XInputGetState has no Guide button.
struct ButtonBit {
    WORD bit;
    PadButton button;
};
constexpr ButtonBit kButtons[] = {
    {XINPUT_GAMEPAD_A, PAD_A},
    {XINPUT_GAMEPAD_B, PAD_B},
    {XINPUT_GAMEPAD_X, PAD_X},
    {XINPUT_GAMEPAD_Y, PAD_Y},
    {XINPUT_GAMEPAD_BACK, PAD_BACK},
    {XINPUT_GAMEPAD_START, PAD_START},
    {XINPUT_GAMEPAD_LEFT_THUMB, PAD_LEFTSTICK},
    {XINPUT_GAMEPAD_RIGHT_THUMB, PAD_RIGHTSTICK},
    {XINPUT_GAMEPAD_LEFT_SHOULDER, PAD_LEFTSHOULDER},
    {XINPUT_GAMEPAD_RIGHT_SHOULDER, PAD_RIGHTSHOULDER},
    {XINPUT_GAMEPAD_DPAD_UP, PAD_DPAD_UP},
    {XINPUT_GAMEPAD_DPAD_DOWN, PAD_DPAD_DOWN},
    {XINPUT_GAMEPAD_DPAD_LEFT, PAD_DPAD_LEFT},
    {XINPUT_GAMEPAD_DPAD_RIGHT, PAD_DPAD_RIGHT},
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
uint32_t StickBits(const XINPUT_GAMEPAD& pad) {
    const int x = pad.sThumbLX, y = pad.sThumbLY;
    const int ax = std::abs(x), ay = std::abs(y);
    if (ax <= WIN32_STICK_DEAD_ZONE && ay <= WIN32_STICK_DEAD_ZONE) return 0;
    if (ax >= ay) return x < 0 ? PAD_STICK_LEFT : PAD_STICK_RIGHT;
    return y > 0 ? PAD_STICK_UP : PAD_STICK_DOWN;  // XInput's y grows upwards
}
}  // namespace

void Win32_ReadControllers(uint8_t state[256]) {
    if (!g_loaded) Load();
    if (!g_getState) return;
    const uint64_t now = GetTickCount64();
    uint32_t held = 0;
    for (DWORD slot = 0; slot < XUSER_MAX_COUNT; ++slot) {
        if (!g_connected[slot] && now < g_nextLook[slot]) continue;
        XINPUT_STATE pad = {};
        g_connected[slot] = g_getState(slot, &pad) == ERROR_SUCCESS;
        if (!g_connected[slot]) {
            g_nextLook[slot] = now + 1000;
            continue;
        }
        for (const ButtonBit& b : kButtons)
            if (pad.Gamepad.wButtons & b.bit) held |= 1u << b.button;
        held |= StickBits(pad.Gamepad);
    }
    if (held) Bind_PadKeys(Bind_Get(), held, state);
}
