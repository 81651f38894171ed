// The player's key table: what the game reads from what the keyboard read,
// and the rules of putting a key into a slot.
#include "platform/Bindings.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/InputDevice.h"

namespace {
std::vector<int> Read(const PBindings& b, std::vector<int> down) {
    uint8_t in[256] = {}, out[256] = {};
    for (int sc : down) in[sc] = 0x80;
    Bind_Translate(b, in, out);
    std::vector<int> seen;
    for (int i = 0; i < 256; ++i)
        if (out[i] & 0x80) seen.push_back(i);
    return seen;
}

PBindings With(int action, int slot, int key) {
    PBindings b = Bind_Defaults();
    EXPECT_TRUE(Bind_AssignKey(b, action, slot, key));
    return b;
}

TEST(Bindings, TheGameReadsEachKeyThroughTheTable) {
    const PBindings defaults = Bind_Defaults();
    const PBindings leftOnA = With(BIND_LEFT, 0, SC_A);
    const PBindings leftAlsoQ = With(BIND_LEFT, 1, SC_Q);
    const PBindings leftOnUp = With(BIND_LEFT, 0, SC_UP);  // Up takes LEFT
    struct Case {
        const char* name;
        const PBindings* table;
        std::vector<int> down, seen;
    } cases[] = {
        {"defaults: every key as itself", &defaults, {SC_LEFT, SC_A, SC_J, SC_RETURN, SC_F1}, {SC_RETURN, SC_A, SC_J, SC_F1, SC_LEFT}},
        {"a new key reads as the action's key", &leftOnA, {SC_A}, {SC_LEFT}},
        {"the old key reads as nothing", &leftOnA, {SC_LEFT}, {}},
        {"keys outside the table read as themselves", &leftOnA, {SC_J, SC_SPACE}, {SC_J, SC_SPACE}},
        {"a second slot reads as the action's key", &leftAlsoQ, {SC_Q}, {SC_LEFT}},
        {"the first slot still works beside it", &leftAlsoQ, {SC_LEFT}, {SC_LEFT}},
        {"swapped keys read as each other's action", &leftOnUp, {SC_UP}, {SC_LEFT}},
        {"and back", &leftOnUp, {SC_LEFT}, {SC_UP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(*c.table, c.down), c.seen);
    }
}

TEST(Bindings, AKeyMovesBetweenSlotsAndIsNeverLost) {
    // Left's first key onto RETURN: Start gets LEFT.
    PBindings b = Bind_Defaults();
    ASSERT_TRUE(Bind_AssignKey(b, BIND_LEFT, 0, SC_RETURN));
    EXPECT_EQ(b.keys[BIND_LEFT][0], SC_RETURN);
    EXPECT_EQ(b.keys[BIND_START][0], SC_LEFT);
    EXPECT_TRUE(Bind_IsValid(b));
    // A free key into an empty second slot: nothing else changes.
    ASSERT_TRUE(Bind_AssignKey(b, BIND_PAUSE, 1, SC_PAUSE));
    EXPECT_EQ(b.keys[BIND_PAUSE][0], SC_P);
    EXPECT_EQ(b.keys[BIND_PAUSE][1], SC_PAUSE);

    struct Refused {
        const char* why;
        int action, slot, key;
    } refused[] = {
        {"F1 opens the options", BIND_BACK, 0, SC_F1},
        {"F11 switches the window", BIND_UP, 1, SC_F11},
        {"F12 keeps a screenshot", BIND_UP, 0, SC_F12},
        {"left Alt + Tab quits", BIND_DOWN, 0, SC_TAB},
        {"not a key of the table", BIND_DOWN, 0, SC_SCROLL},
        {"no key", BIND_DOWN, 0, 0},
        // Into an empty slot, the key Back holds alone would leave Back none.
        {"the last key of an action", BIND_UP, 1, SC_ESCAPE},
        {"no such slot", BIND_UP, 2, SC_Q},
        {"no such action", BIND_ACTIONS, 0, SC_Q},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.why);
        PBindings after = b;
        EXPECT_FALSE(Bind_AssignKey(after, r.action, r.slot, r.key));
        EXPECT_EQ(after, b) << "a refusal changes nothing";
    }
}

TEST(Bindings, ControllerButtonsStandForTheirActionsFirstKey) {
    PBindings b = Bind_Defaults();
    ASSERT_TRUE(Bind_AssignPad(b, BIND_PAUSE, PAD_B));  // Back had B: it takes Pause's none
    EXPECT_EQ(b.pad[BIND_BACK], PAD_NONE);
    ASSERT_TRUE(Bind_AssignKey(b, BIND_PAUSE, 0, SC_Q));
    struct Case {
        uint32_t held;
        std::vector<int> keys;
    } cases[] = {
        {1u << PAD_B, {SC_Q}},              // Pause's key as the player set it
        {1u << PAD_A, {SC_RETURN}},
        {1u << PAD_START, {SC_RETURN}},     // unbound: Start/confirm
        {1u << PAD_BACK, {SC_F1}},          // unbound: the options
        {1u << PAD_Y | 1u << PAD_X, {SC_Y, SC_N}},
        {PAD_STICK_DOWN, {SC_DOWN}},
        {1u << PAD_LEFTSHOULDER, {}},
    };
    for (const Case& c : cases) {
        uint8_t state[256] = {};
        Bind_PadKeys(b, c.held, state);
        std::vector<int> keys;
        for (int i = 0; i < 256; ++i)
            if (state[i] & 0x80) keys.push_back(i);
        EXPECT_EQ(keys, c.keys) << "held " << c.held;
    }
    // Waiting for a new button, each reads as a key of its own, and back.
    Bind_SetPadCapture(true);
    uint8_t state[256] = {};
    Bind_PadKeys(b, 1u << PAD_B | 1u << PAD_LEFTSHOULDER | PAD_STICK_LEFT, state);
    Bind_SetPadCapture(false);
    std::vector<int> keys;
    for (int i = 0; i < 256; ++i)
        if (state[i] & 0x80) keys.push_back(i);
    ASSERT_EQ(keys.size(), 2u) << "the two buttons, and not the stick";
    std::vector<int> buttons;
    for (int key : keys) buttons.push_back(Bind_PadFromCaptureKey(key));
    EXPECT_EQ(buttons, (std::vector<int>{PAD_B, PAD_LEFTSHOULDER}));
    EXPECT_EQ(Bind_PadFromCaptureKey(SC_Q), PAD_NONE);
}
}  // namespace
