// Game controllers on SDL2, seen by the game as keys of the keyboard
// snapshot: the d-pad and the left stick are the arrow keys, A and Start are
// Return, B is Escape, Y is Y and X is N (so the pause dialog can be answered
// both ways). Controllers are opened when SDL reports them, also while the
// game runs.
#include <cstdlib>

#include "platform/InputDevice.h"
#include "platform/sdl/SdlBackend.h"

namespace {
constexpr int kMaxControllers = 8;
SDL_GameController* g_controllers[kMaxControllers] = {};

struct ButtonKey {
    SDL_GameControllerButton button;
    uint8_t key;
};

constexpr ButtonKey kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, SC_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SC_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SC_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SC_RIGHT},
    {SDL_CONTROLLER_BUTTON_A, SC_RETURN},
    {SDL_CONTROLLER_BUTTON_START, SC_RETURN},
    {SDL_CONTROLLER_BUTTON_B, SC_ESCAPE},
    {SDL_CONTROLLER_BUTTON_Y, SC_Y},
    {SDL_CONTROLLER_BUTTON_X, SC_N},
};

// The stick steers along its stronger axis once that is out of the dead
// zone: a maze takes one direction at a time, and a stick is rarely held
// exactly straight.
void StickKeys(SDL_GameController* c, uint8_t state[256]) {
    const int x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    const int y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    const int ax = std::abs(x), ay = std::abs(y);
    if (ax <= SDL_STICK_DEAD_ZONE && ay <= SDL_STICK_DEAD_ZONE) return;
    if (ax >= ay)
        state[x < 0 ? SC_LEFT : SC_RIGHT] = 0x80;
    else
        state[y < 0 ? SC_UP : SC_DOWN] = 0x80;  // SDL's y grows downwards
}
}  // namespace

void Sdl_OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_GameController* c : g_controllers)
        if (c && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
    for (SDL_GameController*& slot : g_controllers) {
        if (slot) continue;
        slot = SDL_GameControllerOpen(deviceIndex);
        return;
    }
}

void Sdl_CloseController(int instanceId) {
    for (SDL_GameController*& c : g_controllers) {
        if (!c || SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != instanceId) continue;
        SDL_GameControllerClose(c);
        c = nullptr;
    }
}

void Sdl_CloseControllers() {
    for (SDL_GameController*& c : g_controllers) {
        if (c) SDL_GameControllerClose(c);
        c = nullptr;
    }
}

void Sdl_ReadControllers(uint8_t state[256]) {
    for (SDL_GameController* c : g_controllers) {
        if (!c) continue;
        for (const ButtonKey& b : kButtons)
            if (SDL_GameControllerGetButton(c, b.button)) state[b.key] = 0x80;
        StickKeys(c, state);
    }
}
