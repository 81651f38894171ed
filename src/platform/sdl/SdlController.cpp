// Game controllers on SDL2, seen by the game as keys of the keyboard
// snapshot through the player's button table (platform/Bindings.h): by
// default the d-pad and the left stick are the arrow keys, A and Start are
// Return, B is Escape, Y is Y and X is N (so the pause dialog can be answered
// both ways), Back opens the options (F1). Controllers are opened when SDL reports them, also while the
// game runs.
#include <cstdlib>

#include "platform/Bindings.h"
#include "platform/InputDevice.h"
#include "platform/sdl/SdlBackend.h"

namespace {
constexpr int kMaxControllers = 8;
SDL_GameController* g_controllers[kMaxControllers] = {};

// The stick steers along its stronger axis once that is out of the dead
// zone: a maze takes one direction at a time, and a stick is rarely held
// exactly straight.
uint32_t StickBits(SDL_GameController* c) {
    const int x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    const int y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    const int ax = std::abs(x), ay = std::abs(y);
    if (ax <= SDL_STICK_DEAD_ZONE && ay <= SDL_STICK_DEAD_ZONE) return 0;
    if (ax >= ay) return x < 0 ? PAD_STICK_LEFT : PAD_STICK_RIGHT;
    return y < 0 ? PAD_STICK_UP : PAD_STICK_DOWN;  // SDL's y grows downwards
}

// SDL's buttons in the order of PadButton.
constexpr SDL_GameControllerButton kButtons[PAD_BUTTONS] = {
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};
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
    uint32_t held = 0;
    for (SDL_GameController* c : g_controllers) {
        if (!c) continue;
        for (int b = 0; b < PAD_BUTTONS; ++b)
            if (SDL_GameControllerGetButton(c, kButtons[b])) held |= 1u << b;
        held |= StickBits(c);
    }
    if (held) Bind_PadKeys(Bind_Get(), held, state);
}
