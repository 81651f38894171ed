// The headless backend's devices, window and virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Audio.h"
#include "platform/InputDevice.h"
#include "platform/Platform.h"
#include "platform/Video.h"
#include "platform/headless/Headless.h"

namespace {
// The backend's state is reached through free functions and shared by all tests, so it is reset on
// both sides of each one. The fatal hook is the exception: it survives a reset, and the test that
// sets it must clear it.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override { Headless_Reset(); }
    void TearDown() override { Headless_Reset(); }
};
}  // namespace

TEST_F(HeadlessTest, EveryTickReadAdvancesOneMillisecondAndSleepAdvancesItsLength) {
    // The start is peeked, since reading it with Sys_GetTickCount would itself move the clock by
    // one.
    const uint32_t t0 = Headless_PeekTicks();
    EXPECT_EQ(Sys_GetTickCount(), t0 + 1);
    EXPECT_EQ(Sys_GetTickCount(), t0 + 2);
    EXPECT_EQ(Headless_PeekTicks(), t0 + 2) << "peeking does not advance";
    Sys_Sleep(500);
    EXPECT_EQ(Headless_PeekTicks(), t0 + 502);
    // The clock stands at the largest 32-bit value, and the one millisecond added by the next read
    // takes it to 0.
    Headless_SetTicks(0xFFFFFFFFu);
    EXPECT_EQ(Sys_GetTickCount(), 0u) << "wraps at 2^32";
}

TEST_F(HeadlessTest, KeyboardReadsTheSetKeysUnlessFocusIsLost) {
    // The keyboard is made from the input object, so the input object is created first and
    // destroyed last.
    PInput* input = Input_Create();
    ASSERT_NE(input, nullptr);
    PKeyboard* kbd = Kbd_Create(input, nullptr);
    ASSERT_NE(kbd, nullptr);
    uint8_t state[256];
    Headless_SetKey(SC_LMENU, true);
    Headless_SetKey(SC_UP, true);
    // Cut to a byte, 300 would become 44. The loop below looks at all 256 codes, so a key pressed
    // there by mistake would show.
    Headless_SetKey(300, true);  // ignored, not a scan code
    ASSERT_TRUE(Kbd_Read(kbd, state));
    for (int sc = 0; sc < 256; ++sc) EXPECT_EQ(state[sc], (sc == SC_LMENU || sc == SC_UP) ? 0x80 : 0) << sc;

    Headless_SetFocus(false);
    // 0x55 is neither of the two values a read stores, 0 and 0x80, so it proves the buffer was not
    // touched.
    std::memset(state, 0x55, sizeof state);
    EXPECT_FALSE(Kbd_Read(kbd, state));
    EXPECT_EQ(state[0], 0x55) << "a failed read leaves the buffer alone";
    Headless_SetFocus(true);
    Headless_ReleaseAllKeys();
    ASSERT_TRUE(Kbd_Read(kbd, state));
    EXPECT_EQ(state[SC_LMENU], 0);
    Kbd_Destroy(kbd);
    Input_Destroy(input);
}

TEST_F(HeadlessTest, MouseMotionAccumulatesUntilRead) {
    PInput* input = Input_Create();
    PMouse* mouse = Mouse_Create(input, nullptr);
    ASSERT_NE(mouse, nullptr);
    int32_t dx = 0, dy = 0;
    uint8_t buttons[4];
    // Both moves come before the first read and add up: 5 + 2 is 7, and -3 + 10 is 7.
    Headless_MoveMouse(5, -3);
    Headless_MoveMouse(2, 10);
    Headless_SetButton(1, true);
    Headless_SetButton(7, true);  // no such button
    ASSERT_TRUE(Mouse_Read(mouse, &dx, &dy, buttons));
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, 7);
    EXPECT_EQ(buttons[0], 0);
    EXPECT_EQ(buttons[1], 0x80);
    // Reading takes the motion away but not the buttons, so a second read without new input gives
    // 0, 0 and button 1 still down.
    ASSERT_TRUE(Mouse_Read(mouse, &dx, &dy, buttons));
    EXPECT_EQ(dx, 0) << "motion is relative to the last read";
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(buttons[1], 0x80) << "buttons stay down until released";

    // This takes both axes to their limits, and the next move would pass them by one. The sums
    // must stop at the limit, as signed overflow is undefined.
    Headless_MoveMouse(INT32_MAX, INT32_MIN);
    Headless_MoveMouse(1, -1);
    ASSERT_TRUE(Mouse_Read(mouse, &dx, &dy, buttons));
    EXPECT_EQ(dx, INT32_MAX) << "saturates, never wraps";
    EXPECT_EQ(dy, INT32_MIN);

    // The motion is made before the focus goes. The failed read must not use it up: the 4 is still
    // there once the focus is back.
    Headless_MoveMouse(4, 4);
    Headless_SetFocus(false);
    EXPECT_FALSE(Mouse_Read(mouse, &dx, &dy, buttons));
    Headless_SetFocus(true);
    ASSERT_TRUE(Mouse_Read(mouse, &dx, &dy, buttons));
    EXPECT_EQ(dx, 4);
    Mouse_Destroy(mouse);
    Input_Destroy(input);
}

TEST_F(HeadlessTest, UnavailableDevicesCannotBeCreated) {
    Headless_SetInputAvailable(false);
    EXPECT_EQ(Input_Create(), nullptr);
    Headless_SetInputAvailable(true);
    // The input object is made while input is available, then input is turned off. Creating a
    // keyboard or mouse checks for itself and does not rely on holding a valid input object.
    PInput* input = Input_Create();
    Headless_SetInputAvailable(false);
    EXPECT_EQ(Kbd_Create(input, nullptr), nullptr);
    EXPECT_EQ(Mouse_Create(input, nullptr), nullptr);
    Input_Destroy(input);
    EXPECT_EQ(Kbd_Create(nullptr, nullptr), nullptr);

    Headless_SetVideoAvailable(false);
    EXPECT_EQ(Video_Open(nullptr), nullptr);
    Headless_SetSoundAvailable(false);
    EXPECT_EQ(Snd_Open(nullptr), nullptr);
    Headless_Reset();
    PSoundDevice* sound = Snd_Open(nullptr);
    EXPECT_NE(sound, nullptr) << "the reset makes sound available again";
    Snd_Close(sound);
}

TEST_F(HeadlessTest, PresentCapturesTheBackBufferAndPalette) {
    // Before the first present there is neither a picture nor a palette, and both getters say so
    // with null.
    EXPECT_EQ(Headless_GetPresentedPixels(), nullptr);
    EXPECT_EQ(Headless_GetPalette(), nullptr);
    PVideo* video = Video_Open(nullptr);
    ASSERT_NE(video, nullptr);
    PSurface* back = Video_GetBackBuffer(video);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 640);
    EXPECT_EQ(back->height, 480);
    uint8_t rgb[768];
    // The product is cut to a byte, so the ramp wraps: entry 51 is 255 and entry 52 is 4. All 768
    // bytes, three for each of 256 colours, are compared later.
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<uint8_t>(i * 5);
    ASSERT_TRUE(Video_SetPalette(video, rgb));
    // Right and bottom are exclusive, so the fill covers x 630 to 639 and y 470 to 479. The checks
    // take its first and last pixel, and one in row 469 just above it, which must stay 0.
    const RECT corner{630, 470, 640, 480};
    Surf_Fill(back, &corner, 42);
    ASSERT_TRUE(Video_Present(video));
    Surf_Fill(back, nullptr, 0);  // later drawing must not change what was shown

    const uint8_t* shown = Headless_GetPresentedPixels();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown[479 * 640 + 639], 42);
    EXPECT_EQ(shown[470 * 640 + 630], 42);
    EXPECT_EQ(shown[469 * 640 + 639], 0);
    EXPECT_EQ(std::memcmp(Headless_GetPalette(), rgb, 768), 0);
    EXPECT_EQ(Headless_GetPresentCount(), 1);
    // Nothing was drawn since the clear, so this present shows the cleared picture and the 42 in
    // the corner gives way to 0.
    Video_Present(video);
    EXPECT_EQ(Headless_GetPresentCount(), 2);
    shown = Headless_GetPresentedPixels();  // valid until the next present
    EXPECT_EQ(shown[479 * 640 + 639], 0);
    Video_Close(video);
    // The last frame stays to be looked at when the display is gone.
    shown = Headless_GetPresentedPixels();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown[479 * 640 + 639], 0);
}

// The present swaps the back buffer's pixels away instead of copying them;
// whatever the pass after it does to the back buffer must find the pixels it
// drew, and a pass that draws nothing must present its frame again.
TEST_F(HeadlessTest, TheBackBufferKeepsItsPixelsAfterAPresent) {
    PVideo* video = Video_Open(nullptr);
    ASSERT_NE(video, nullptr);
    PSurface* back = Video_GetBackBuffer(video);
    uint8_t rgb[768] = {};
    ASSERT_TRUE(Video_SetPalette(video, rgb));
    // Placed at (600, 400), the 4 by 4 sprite covers the dot that is checked.
    PSurface* sprite = Surf_Create(4, 4);
    ASSERT_NE(sprite, nullptr);
    Surf_Fill(sprite, nullptr, 9);
    // Rows 100 to 109 over the full width, so the band includes the checked pixel (5, 105).
    const RECT band{0, 100, 640, 110};  // drawn before the present
    struct Case {
        const char* after;  // what the next pass does
        // A plain function pointer takes only lambdas without captures, so the back buffer and the
        // sprite are handed in as arguments.
        void (*draw)(PSurface* back, PSurface* sprite);
        uint8_t dot;  // then the colour at (600, 400), the band's at (5, 105), elsewhere (300, 300)
        uint8_t band;
        uint8_t elsewhere;
    } cases[] = {
        {"nothing", [](PSurface*, PSurface*) {}, 0, 5, 0},
        {"a small fill", [](PSurface* b, PSurface*) {
             // A 2 by 2 fill touches the dot and nothing else that is checked, so the band's 5
             // must come from the frame before.
             const RECT r{600, 400, 602, 402};
             Surf_Fill(b, &r, 7);
         }, 7, 5, 0},
        {"a blit", [](PSurface* b, PSurface* s) { Surf_BltFast(b, 600, 400, s, RECT{0, 0, 4, 4}, false); }, 9, 5, 0},
        {"a keyed blit of key pixels only", [](PSurface* b, PSurface* s) {
             // Every sprite pixel is 9, so with 9 as the key the blit draws nothing and the dot
             // keeps its 0.
             Surf_SetColorKey(s, 9);
             Surf_BltFast(b, 600, 400, s, RECT{0, 0, 4, 4}, true);
             // The sprite is shared by all the cases, so the key is taken off again.
             s->hasKey = false;
         }, 0, 5, 0},
        {"writes through a lock", [](PSurface* b, PSurface*) {
             uint8_t* p = nullptr;
             int pitch = 0;
             ASSERT_TRUE(Surf_Lock(b, &p, &pitch));
             // The new value is made from the old picture: the band's 5 gives 6. A buffer still
             // holding the earlier frame of 1s would give 2.
             p[400 * pitch + 600] = static_cast<uint8_t>(p[105 * pitch + 5] + 1);
             Surf_Unlock(b);
         }, 6, 5, 0},
        {"a whole clear", [](PSurface* b, PSurface*) { Surf_Fill(b, nullptr, 3); }, 3, 3, 3},
        {"a blit over all of it", [](PSurface* b, PSurface*) {
             PSurface* whole = Surf_Create(640, 480);
             Surf_Fill(whole, nullptr, 4);
             Surf_BltFast(b, 0, 0, whole, RECT{0, 0, 640, 480}, false);
             Surf_Destroy(whole);
         }, 4, 4, 4},
        {"a keyed blit over all of it", [](PSurface* b, PSurface*) {
             PSurface* whole = Surf_Create(640, 480);
             // The fill covers x 0 to 319, so (5, 105) and (300, 300) become 4. The dot at x 600
             // lies in the transparent half, so the 0 drawn before the present must show through
             // even though the blit spans the whole buffer.
             const RECT left{0, 0, 320, 480};
             Surf_Fill(whole, &left, 4);
             Surf_SetColorKey(whole, 0);
             Surf_BltFast(b, 0, 0, whole, RECT{0, 0, 640, 480}, true);
             Surf_Destroy(whole);
         }, 0, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        // Two frames before, so the buffer swapped away holds another one.
        Surf_Fill(back, nullptr, 1);
        // The first frame is all 1s, a colour that no case expects, so pixels from a stale buffer
        // stand out.
        ASSERT_TRUE(Video_Present(video));
        Surf_Fill(back, nullptr, 0);
        Surf_Fill(back, &band, 5);
        ASSERT_TRUE(Video_Present(video));
        // Only this step's drawing lies between the two presents. Whatever it does not cover has
        // to be carried over from the frame just shown.
        c.draw(back, sprite);
        ASSERT_TRUE(Video_Present(video));
        const uint8_t* shown = Headless_GetPresentedPixels();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown[400 * 640 + 600], c.dot);
        EXPECT_EQ(shown[105 * 640 + 5], c.band);
        EXPECT_EQ(shown[300 * 640 + 300], c.elsewhere);
        // And what the back buffer itself holds now.
        uint8_t* p = nullptr;
        int pitch = 0;
        ASSERT_TRUE(Surf_Lock(back, &p, &pitch));
        // The three samples above could miss a damaged area, so the whole back buffer is compared
        // with the frame shown.
        EXPECT_EQ(std::memcmp(p, shown, 640 * 480), 0);
        Surf_Unlock(back);
    }
    Surf_Destroy(sprite);
    Video_Close(video);
}

TEST_F(HeadlessTest, TheWindowIsCreatedOnceAndAClosedWindowRecordsAQuit) {
    EXPECT_EQ(Sys_GetMainWindow(), nullptr);
    ASSERT_TRUE(Sys_CreateMainWindow("Vornix"));
    const WindowHandle first = Sys_GetMainWindow();
    EXPECT_NE(first, nullptr);
    // A second creation succeeds without making another window: the handle stays the first one.
    EXPECT_TRUE(Sys_CreateMainWindow("Other"));
    EXPECT_EQ(Sys_GetMainWindow(), first);

    EXPECT_FALSE(Sys_PeekAndDispatch()) << "no message pending";
    EXPECT_FALSE(Sys_QuitRequested());
    Headless_RequestClose();
    // The quit is recorded as soon as the close is requested, before the message is dispatched.
    // Dispatching handles the message but leaves the record, which stands until it is cleared.
    EXPECT_TRUE(Sys_QuitRequested());
    EXPECT_TRUE(Sys_PeekAndDispatch()) << "the close message is handled once";
    EXPECT_FALSE(Sys_PeekAndDispatch());
    EXPECT_TRUE(Sys_QuitRequested()) << "and stays recorded";
    Headless_ClearQuit();
    EXPECT_FALSE(Sys_QuitRequested());
}

TEST_F(HeadlessTest, MessageBoxesGoToStandardErrorAndNeverBlock) {
    // Capturing starts before the first box, since what was printed earlier would be missed. Each
    // box becomes one line: title, colon, space, text.
    testing::internal::CaptureStderr();
    Sys_MessageBox("Vornix", "data\\level.dat cannot be found!");
    Sys_MessageBox("Vornix", "DXKeyboard error!");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Vornix: data\\level.dat cannot be found!\nVornix: DXKeyboard error!\n");
    EXPECT_STREQ(Headless_GetLastMessage(), "DXKeyboard error!");
    EXPECT_EQ(Headless_GetMessageCount(), 2);
    Headless_Reset();
    EXPECT_EQ(Headless_GetMessageCount(), 0);
}

TEST_F(HeadlessTest, TheFatalHookIsKeptAcrossResets) {
    // Being static, it can be set by a lambda without captures, which is what converts to a plain
    // hook function.
    static const char* seen = nullptr;
    const FatalHook hook = [](const char* message) { seen = message; };
    Sys_SetFatalHook(hook);
    Headless_Reset();
    EXPECT_EQ(Sys_GetFatalHook(), hook);
    Sys_GetFatalHook()("x");
    EXPECT_STREQ(seen, "x");
    // No reset clears the hook, TearDown's included, so it has to be removed by hand or it would
    // stay for later tests.
    Sys_SetFatalHook(nullptr);
    EXPECT_EQ(Sys_GetFatalHook(), nullptr);
}

TEST_F(HeadlessTest, PassesOpenAtTheFirstReadAndEndAfterTheirSoundAndNothingEndsByItself) {
    // What the hooks saw, in order: "o1" the open of pass 1, "e1" its end
    // (with the samples mixed by then).
    struct Seen {
        std::string log;
        size_t mixed = 0;
    } seen;
    HeadlessPassHooks hooks;
    hooks.open = [](int32_t pass, void* c) { static_cast<Seen*>(c)->log += "o" + std::to_string(pass); };
    hooks.end = [](int32_t pass, void* c) {
        Seen& s = *static_cast<Seen*>(c);
        // The count is asked for inside the end hook, so it shows whether the pass's own sound is
        // already mixed when its end is reported.
        Headless_GetCapturedSamples(&s.mixed);
        s.log += "e" + std::to_string(pass) + "/" + std::to_string(s.mixed) + " ";
    };
    // The hooks get a bare pointer to a local, so seen has to outlive every pass that runs with
    // them.
    hooks.context = &seen;
    Headless_SetPassHooks(hooks);
    // Capture is on before the first pass, so the sample counts are running totals: 441 after pass
    // 1 and 5 * 441 = 2205 after pass 5.
    Headless_SetAudioCapture(true);
    PInput* input = Input_Create();
    PKeyboard* keyboard = Kbd_Create(input, nullptr);
    uint8_t state[256];
    for (int pass = 1; pass <= 5; ++pass) {
        if (pass != 3) {  // pass 3 reads no device: its end opens it
            Kbd_Read(keyboard, state);
            Kbd_Read(keyboard, state);  // a second read opens nothing
        }
        Sys_Sleep(20);
        // Ending the pass mixes the 20 ms slept and then calls the end hook. For pass 3 it calls
        // the open hook first, so every end in the log has its open.
        Sys_PassEnd();
        EXPECT_FALSE(Sys_QuitRequested()) << "pass " << pass;
    }
    // 20 ms a pass at 22050 Hz is 441 samples.
    EXPECT_EQ(seen.log, "o1e1/441 o2e2/882 o3e3/1323 o4e4/1764 o5e5/2205 ");
    EXPECT_EQ(Headless_GetPass(), 5);
    Kbd_Destroy(keyboard);
    Input_Destroy(input);
}
