// Game controllers through SDL's virtual joystick on the dummy video driver:
// what each button and the left stick put into the keyboard snapshot, and a
// controller plugged in (and out) while the game runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Bindings.h"
#include "platform/InputDevice.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlBackend.h"

namespace {
using Keys = std::vector<int>;

class ControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(Sys_Startup());
    }
    static void TearDownTestSuite() { Sys_Shutdown(); }

    void TearDown() override {
        for (int index : attached_) SDL_JoystickDetachVirtual(index);
        while (Sys_PeekAndDispatch()) {
        }
        Sdl_CloseControllers();
    }

    // Plugs in a virtual controller and lets the game's event pump see it.
    SDL_Joystick* Plug() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        attached_.push_back(index);
        while (Sys_PeekAndDispatch()) {
        }
        SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
        EXPECT_NE(j, nullptr);
        return j;
    }

    // The keys the controllers hold, as the keyboard read would add them.
    static std::vector<int> Held() {
        SDL_PumpEvents();
        uint8_t state[256] = {};
        Sdl_ReadControllers(state);
        std::vector<int> down;
        for (int i = 0; i < 256; ++i)
            if (state[i] & 0x80) down.push_back(i);
        return down;
    }

    std::vector<int> attached_;
};

TEST_F(ControllerTest, EachMappedButtonHoldsItsKey) {
    SDL_Joystick* j = Plug();
    ASSERT_NE(j, nullptr);
    struct Case {
        SDL_GameControllerButton button;
        Keys keys;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {SC_UP}},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {SC_DOWN}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {SC_LEFT}},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {SC_RIGHT}},
        {SDL_CONTROLLER_BUTTON_A, {SC_RETURN}},         {SDL_CONTROLLER_BUTTON_START, {SC_RETURN}},
        {SDL_CONTROLLER_BUTTON_B, {SC_ESCAPE}},         {SDL_CONTROLLER_BUTTON_Y, {SC_Y}},
        {SDL_CONTROLLER_BUTTON_X, {SC_N}},              {SDL_CONTROLLER_BUTTON_BACK, {SC_F1}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {}},
    };
    EXPECT_EQ(Held(), Keys{}) << "nothing held";
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualButton(j, c.button, SDL_PRESSED);
        EXPECT_EQ(Held(), c.keys) << SDL_GameControllerGetStringForButton(c.button);
        SDL_JoystickSetVirtualButton(j, c.button, SDL_RELEASED);
        EXPECT_EQ(Held(), Keys{}) << SDL_GameControllerGetStringForButton(c.button) << " released";
    }
    // Two at once: both keys.
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    EXPECT_EQ(Held(), (Keys{SC_RETURN, SC_LEFT}));
}

TEST_F(ControllerTest, AReboundButtonHoldsItsActionsKeyAndTheOldOneNothing) {
    SDL_Joystick* j = Plug();
    ASSERT_NE(j, nullptr);
    // Left on A (A was Start's: Start takes the d-pad's left), and Left's
    // key is Q: the button holds the key the player pressed for the action.
    PBindings b = Bind_Defaults();
    ASSERT_TRUE(Bind_AssignPad(b, BIND_LEFT, PAD_A));
    ASSERT_TRUE(Bind_AssignKey(b, BIND_LEFT, 0, SC_Q));
    Bind_Set(b);
    struct Case {
        SDL_GameControllerButton button;
        Keys keys;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, {SC_Q}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {SC_RETURN}},
        {SDL_CONTROLLER_BUTTON_START, {SC_RETURN}},
    };
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualButton(j, c.button, SDL_PRESSED);
        EXPECT_EQ(Held(), c.keys) << SDL_GameControllerGetStringForButton(c.button);
        SDL_JoystickSetVirtualButton(j, c.button, SDL_RELEASED);
    }
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    EXPECT_EQ(Held(), Keys{SC_Q}) << "the stick steers with Left's key";
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, 0);
    Bind_Set(Bind_Defaults());
}

TEST_F(ControllerTest, LeftStickSteersAlongItsStrongerAxisOutsideTheDeadZone) {
    SDL_Joystick* j = Plug();
    ASSERT_NE(j, nullptr);
    struct Case {
        int x, y;
        Keys keys;
    };
    const int dz = SDL_STICK_DEAD_ZONE;
    const Case cases[] = {
        {0, 0, {}},
        {-dz, 0, {}},            // on the edge of the dead zone: still centred
        {dz, dz, {}},
        {-dz - 1, 0, {SC_LEFT}},
        {dz + 1, 0, {SC_RIGHT}},
        {0, -dz - 1, {SC_UP}},   // up is negative
        {0, 32767, {SC_DOWN}},
        {-32768, 0, {SC_LEFT}},
        {20000, -15000, {SC_RIGHT}},
        {-15000, 20000, {SC_DOWN}},
        {5000, -dz - 1, {SC_UP}},
    };
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(c.x));
        SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(c.y));
        EXPECT_EQ(Held(), c.keys) << "stick at " << c.x << "," << c.y;
    }
    // The right stick steers nothing.
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, 0);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    EXPECT_EQ(Held(), Keys{});
}

TEST_F(ControllerTest, AControllerPluggedInLaterWorksAtOnceAndGoesWhenUnplugged) {
    SDL_Joystick* first = Plug();
    ASSERT_NE(first, nullptr);
    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
    EXPECT_EQ(Held(), Keys{SC_ESCAPE});

    SDL_Joystick* second = Plug();
    ASSERT_NE(second, nullptr);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_PRESSED);
    EXPECT_EQ(Held(), (Keys{SC_ESCAPE, SC_DOWN})) << "both controllers count";

    ASSERT_EQ(SDL_JoystickDetachVirtual(attached_[0]), 0);
    attached_.erase(attached_.begin());
    while (Sys_PeekAndDispatch()) {
    }
    EXPECT_EQ(Held(), Keys{SC_DOWN}) << "the unplugged controller holds nothing";

    // Unplugging gives the controller's place back: a player who plugs
    // controllers in and out all evening still has one that works.
    for (int i = 0; i < 12; ++i) {
        ASSERT_NE(Plug(), nullptr);
        ASSERT_EQ(SDL_JoystickDetachVirtual(attached_.back()), 0);
        attached_.pop_back();
        while (Sys_PeekAndDispatch()) {
        }
    }
    SDL_Joystick* last = Plug();
    ASSERT_NE(last, nullptr);
    SDL_JoystickSetVirtualButton(last, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    EXPECT_EQ(Held(), (Keys{SC_RETURN, SC_DOWN}));
}
}  // namespace
