/*
 * Drives a CKeyboard through the headless backend and checks the per-key frame counts it builds up
 * from the device. The fixture initialises a CInput first and hands it to the keyboard. A test
 * then sets scan codes, calls Update once for each simulated frame and asks through GetHeld,
 * IsKeyPressed or IsScanCodeDown. A change on the backend stays invisible until the next Update,
 * so the order set, update, ask matters throughout. The last test uses the plain base fixture
 * because it needs the set-up itself to fail.
 */
#include <set>
#include <string>
#include <vector>

#include "InputTestSupport.h"
#include "input/Input.h"
#include "input/Keyboard.h"
#include "input/Keys.h"
#include "platform/InputDevice.h"

namespace {

class KeyboardTest : public HeadlessInputTest {
protected:
    void SetUp() override {
        HeadlessInputTest::SetUp();
        input.Init();
        keyboard.Init(&input);
    }
    // Undoes SetUp in reverse: the keyboard was initialised from the input object, so it goes
    // first, and the backend is reset last.
    void TearDown() override {
        keyboard.Release();
        input.Release();
        HeadlessInputTest::TearDown();
    }
    // Every key index the keyboard reports down after one Update.
    std::vector<int> HeldKeys() const {
        std::vector<int> held;
        for (int k = 0; k < KEY_COUNT; ++k)
            if (keyboard.GetHeld(k) > 0) held.push_back(k);
        return held;
    }
    CInput input;
    CKeyboard keyboard;
};

TEST_F(KeyboardTest, EachScanCodeOfTheTableDrivesExactlyItsOwnIndex) {
    std::set<int> seen;
    for (int k = 0; k < KEY_COUNT; ++k) {
        // Index 40 is a gap in the table: its scan code is 0, so there is no key to press for it.
        if (k == 40) continue;
        const int code = KeyScanCode(k);
        ASSERT_NE(code, 0) << "key " << k;
        EXPECT_TRUE(seen.insert(code).second) << "scan code used twice: " << code;
        // Lifts the key of the previous round, so that only the one under test can be down when
        // HeldKeys is compared.
        Headless_ReleaseAllKeys();
        keyboard.Update();
        Headless_SetKey(code, true);
        keyboard.Update();
        EXPECT_EQ(HeldKeys(), std::vector<int>{k}) << "key " << k;
        EXPECT_EQ(keyboard.IsScanCodeDown(code), 1);
        EXPECT_EQ(keyboard.IsScanCodeDown(code + 256), 1);  // taken modulo 256
    }
}

TEST_F(KeyboardTest, ScanCodesOutsideTheTableAreNeverReported) {
    Headless_SetKey(SC_SCROLL, true);
    // Code 0 is also what KeyScanCode gives for index 40, so holding it down must not make that
    // index count.
    Headless_SetKey(0x00, true);
    Headless_SetKey(0xFF, true);
    keyboard.Update();
    EXPECT_TRUE(HeldKeys().empty());
}

// A key is reported at count 1 and, if repeat is positive, at each count divisible by it: repeat 7
// over 22 frames gives 1, 7, 14 and 21. A repeat of zero or less leaves only the first frame.
TEST_F(KeyboardTest, HoldAndRepeatRules) {
    struct Case {
        int repeat;
        int frames;
        std::vector<int> reportedAt;  // held counts at which the key is reported
    } cases[] = {
        {0, 100, {1}},
        {-5, 30, {1}},
        {1, 6, {1, 2, 3, 4, 5, 6}},
        {20, 100, {1, 20, 40, 60, 80, 100}},
        {7, 22, {1, 7, 14, 21}},
    };
    for (const Case& c : cases) {
        Headless_ReleaseAllKeys();
        // This Update sees the key up and brings its count back to 0. Without it the release would
        // go unnoticed and the count would run on from the previous case.
        keyboard.Update();
        Headless_SetKey(SC_RETURN, true);
        std::vector<int> reported;
        for (int frame = 1; frame <= c.frames; ++frame) {
            keyboard.Update();
            ASSERT_EQ(keyboard.GetHeld(KEY_RETURN), frame);
            const int pressed = keyboard.IsKeyPressed(KEY_RETURN, c.repeat);
            if (pressed) reported.push_back(frame);
            // Asking again in the same frame sees the same snapshot.
            EXPECT_EQ(keyboard.IsKeyPressed(KEY_RETURN, c.repeat), pressed);
        }
        EXPECT_EQ(reported, c.reportedAt) << "repeat " << c.repeat;
    }
}

// The keyboard samples the device at Update, so a press and release that both fall between two
// samples leave no trace.
TEST_F(KeyboardTest, APressBetweenTwoUpdatesIsNeverSeen) {
    Headless_SetKey(SC_SPACE, true);
    Headless_SetKey(SC_SPACE, false);
    keyboard.Update();
    EXPECT_EQ(keyboard.IsKeyPressed(KEY_SPACE, 1), 0);
}

TEST_F(KeyboardTest, OneFrameUpRestartsTheCount) {
    Headless_SetKey(SC_P, true);
    for (int i = 0; i < 5; ++i) keyboard.Update();
    EXPECT_EQ(keyboard.IsKeyPressed(KEY_P, 0), 0);
    Headless_SetKey(SC_P, false);
    // A single Update with the key up is enough to end the hold, so the press after it is reported
    // as new instead of as frame 6.
    keyboard.Update();
    EXPECT_EQ(keyboard.IsKeyPressed(KEY_P, 1), 0);
    Headless_SetKey(SC_P, true);
    keyboard.Update();
    EXPECT_EQ(keyboard.IsKeyPressed(KEY_P, 0), 1);
}

TEST_F(KeyboardTest, KeypadDigitsCountIndependently) {
    Headless_SetKey(SC_NUMPAD7, true);
    keyboard.Update();
    keyboard.Update();
    Headless_SetKey(SC_NUMPAD4, true);
    keyboard.Update();
    EXPECT_EQ(keyboard.GetHeld(KEY_NUMPAD7), 3);
    EXPECT_EQ(keyboard.GetHeld(KEY_NUMPAD4), 1);
    EXPECT_EQ(keyboard.IsKeyPressed(KEY_NUMPAD7, 0), 0);
    EXPECT_EQ(keyboard.IsKeyPressed(KEY_NUMPAD4, 0), 1);
    EXPECT_EQ(keyboard.GetHeld(KEY_7), 0);  // the main-row digit is another key
}

TEST_F(KeyboardTest, CharacterOutParameter) {
    struct Case {
        int key;
        const char* expected;  // null: left untouched
    } cases[] = {
        {KEY_0, "0"}, {KEY_5, "5"}, {KEY_9, "9"}, {KEY_A, "A"}, {KEY_Z, "Z"}, {KEY_SPACE, " "},
        {KEY_ESCAPE, nullptr}, {KEY_RETURN, nullptr}, {40, nullptr}, {KEY_SLEEP, nullptr},
        {-1, nullptr}, {KEY_COUNT, nullptr},
    };
    // The character depends on the key index alone, so both rounds, all keys up and all keys down,
    // must give the same strings.
    for (bool down : {false, true}) {
        Headless_ReleaseAllKeys();
        if (down)
            for (int k = 0; k < KEY_COUNT; ++k)
                if (KeyScanCode(k)) Headless_SetKey(KeyScanCode(k), true);
        keyboard.Update();
        for (const Case& c : cases) {
            std::string out = "untouched";
            keyboard.IsKeyPressed(c.key, 0, &out);
            EXPECT_EQ(out, c.expected ? c.expected : "untouched") << "key " << c.key << " down " << down;
        }
    }
}

TEST_F(KeyboardTest, IndexFortyAndOutOfRangeAreNeverPressed) {
    // All 256 codes go down at once, including 0, so the zeros expected below cannot come from an
    // idle keyboard. The KEY_SLEEP check at the end confirms that presses did arrive.
    for (int code = 0; code < 256; ++code) Headless_SetKey(code, true);
    keyboard.Update();
    for (int key : {40, -1, -1000, int{KEY_COUNT}, 1000})
        for (int repeat : {0, 1, 20}) EXPECT_EQ(keyboard.IsKeyPressed(key, repeat), 0) << key;
    EXPECT_EQ(keyboard.GetHeld(40), 0);
    EXPECT_EQ(keyboard.IsKeyPressed(KEY_SLEEP, 0), 1);
}

TEST_F(KeyboardTest, LostFocusReportsNothingAndHeldKeysRestartWhenItReturns) {
    Headless_SetKey(SC_A, true);
    keyboard.Update();
    keyboard.Update();
    ASSERT_EQ(keyboard.GetHeld(KEY_A), 2);

    Headless_SetFocus(false);
    Headless_SetKey(SC_B, true);
    keyboard.Update();
    EXPECT_TRUE(HeldKeys().empty());
    EXPECT_EQ(keyboard.IsKeyPressed(KEY_A, 1), 0);
    EXPECT_EQ(keyboard.IsKeyPressed(KEY_B, 1), 0);
    EXPECT_EQ(keyboard.IsScanCodeDown(SC_A), 0);

    // Both keys are still down on the backend. A starts again at 1 instead of going on to 3, and
    // B, pressed while focus was away, counts as a new press.
    Headless_SetFocus(true);
    keyboard.Update();
    EXPECT_EQ(keyboard.GetHeld(KEY_A), 1);
    EXPECT_EQ(keyboard.IsKeyPressed(KEY_A, 0), 1);
    EXPECT_EQ(keyboard.IsKeyPressed(KEY_B, 0), 1);
}

TEST_F(KeyboardTest, ReleaseTwiceIsHarmlessAndAReleasedKeyboardReportsNothing) {
    Headless_SetKey(SC_W, true);
    keyboard.Update();
    keyboard.Release();
    keyboard.Release();
    // Update on a released keyboard must be harmless and must not bring W back. Repeat 1 would
    // report any count above zero, so the 0 below means that the old count is gone too.
    keyboard.Update();
    EXPECT_EQ(keyboard.IsKeyPressed(KEY_W, 1), 0);
}

TEST_F(HeadlessInputTest, SetUpFailuresEndWithTheirMessages) {
    CKeyboard keyboard;
    EXPECT_EQ(FatalMessageOf([&] { keyboard.Init(nullptr); }), "DirectInput has not been initialized!");

    // An input object that exists but was never initialised gets past the null check and ends with
    // the other message.
    CInput notInitialised;
    EXPECT_EQ(FatalMessageOf([&] { keyboard.Init(&notInitialised); }), "DXKeyboard error!");

    Headless_SetInputAvailable(false);
    CInput input;
    EXPECT_EQ(FatalMessageOf([&] { input.Init(); }), "DirectInput cannot be initialized!");
    EXPECT_EQ(input.GetDirectInput(), nullptr);
    input.Release();
    input.Release();
}

}  // namespace
