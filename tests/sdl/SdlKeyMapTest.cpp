// The SDL key map: every key of the key table, pressed on a real X keyboard
// (a private Xvfb, keys sent through the XTest extension), reaches the game as
// its own key index through the SDL backend and CKeyboard. The X key codes
// come from the Linux input event codes (X key code = event code + 8), not
// from the key table, so a wrong SDL column shows as a wrong or missing key.
// Skips with a message where Xvfb or libXtst is missing.
#include <dlfcn.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "input/Input.h"
#include "input/Keyboard.h"
#include "input/Keys.h"
#include "platform/KeyTable.h"
#include "platform/Platform.h"

namespace {
// The Linux input event code of a set-1 scan code: the same number for the
// plain keys, and these for the extended ones.
int LinuxKeyCode(int set1) {
    if (set1 < 0x80) return set1;
    static const struct {
        int set1, code;
    } kExtended[] = {
        {0x9C, 96},  {0x9D, 97},  {0xB5, 98},  {0xB7, 99},  {0xB8, 100}, {0xC7, 102}, {0xC8, 103},
        {0xC9, 104}, {0xCB, 105}, {0xCD, 106}, {0xCF, 107}, {0xD0, 108}, {0xD1, 109}, {0xD2, 110},
        {0xD3, 111}, {0xDE, 116}, {0xC5, 119}, {0xDB, 125}, {0xDC, 126}, {0xDD, 127}, {0xDF, 142},
    };
    for (const auto& e : kExtended)
        if (e.set1 == set1) return e.code;
    return -1;
}

struct Key {
    int index;
    const char* name;
    int set1;
};
const Key kTable[] = {
#define VX_TEST_KEY(NAME, SC, SDL, DOM) {KEY_##NAME, #NAME, SC},
    VX_KEY_TABLE(VX_TEST_KEY)
#undef VX_TEST_KEY
};

// libX11 and libXtst, opened at run time (no development headers needed).
struct XLib {
    void* x11 = nullptr;
    void* xtst = nullptr;
    void* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(void*) = nullptr;
    int (*sync)(void*, int) = nullptr;
    int (*fakeKey)(void*, unsigned, int, unsigned long) = nullptr;
    bool Load(std::string* why) {
        x11 = dlopen("libX11.so.6", RTLD_NOW);
        xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11 || !xtst) {
            *why = "libX11 or libXtst is not installed";
            return false;
        }
        openDisplay = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
        sync = reinterpret_cast<int (*)(void*, int)>(dlsym(x11, "XSync"));
        fakeKey = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst, "XTestFakeKeyEvent"));
        if (!openDisplay || !closeDisplay || !sync || !fakeKey) {
            *why = "libX11 or libXtst lacks a function";
            return false;
        }
        return true;
    }
};

class SdlKeyMap : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!m_x.Load(&why)) GTEST_SKIP() << "SKIPPED: " << why;
        if (!StartXvfb(&why)) GTEST_SKIP() << "SKIPPED: " << why;
        setenv("DISPLAY", m_display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        m_dpy = m_x.openDisplay(m_display.c_str());
        ASSERT_NE(m_dpy, nullptr) << "cannot open " << m_display;
        ASSERT_TRUE(Sys_Startup());
        m_started = true;
        ASSERT_TRUE(Sys_CreateMainWindow("key map"));
        Sys_ShowMainWindow();
        SDL_Window* window = static_cast<SDL_Window*>(Sys_GetMainWindow());
        for (int i = 0; i < 200 && !(SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS); ++i) {
            SDL_SetWindowInputFocus(window);
            Sys_PeekAndDispatch();
            SDL_Delay(10);
        }
        ASSERT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) << "the window never got the focus";
        m_input.Init();
        m_keyboard.Init(&m_input);
    }
    void TearDown() override {
        if (m_started) {
            m_keyboard.Release();
            m_input.Release();
            Sys_Shutdown();
        }
        if (m_dpy) m_x.closeDisplay(m_dpy);
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
    }

    bool StartXvfb(std::string* why) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        m_server = fork();
        if (m_server == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            if (FILE* quiet = std::freopen("/dev/null", "w", stderr)) (void)quiet;
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        for (;;) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fds[0], &set);
            timeval wait{10, 0};
            char c;
            if (select(fds[0] + 1, &set, nullptr, nullptr, &wait) <= 0 || read(fds[0], &c, 1) != 1) break;
            if (c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            *why = "Xvfb cannot be started";
            return false;
        }
        m_display = ":" + number;
        return true;
    }

    // Presses or releases one key and lets the backend see it; the held
    // key indices after the game's next read.
    std::vector<int> Send(int linuxCode, bool down) {
        m_x.fakeKey(m_dpy, static_cast<unsigned>(linuxCode + 8), down ? 1 : 0, 0);
        m_x.sync(m_dpy, 0);
        std::vector<int> held;
        for (int i = 0; i < 50; ++i) {
            SDL_Delay(2);
            m_keyboard.Update();
            Sys_PeekAndDispatch();
            held.clear();
            for (int k = 0; k < KEY_COUNT; ++k)
                if (m_keyboard.GetHeld(k) > 0) held.push_back(k);
            if (held.empty() != down) break;
        }
        return held;
    }

    XLib m_x;
    void* m_dpy = nullptr;
    pid_t m_server = -1;
    std::string m_display;
    bool m_started = false;
    CInput m_input;
    CKeyboard m_keyboard;
};
}  // namespace

TEST_F(SdlKeyMap, EveryKeyOfTheKeyTableReachesTheGameAsItsOwnIndex) {
    int reached = 0;
    for (const Key& key : kTable) {
        const int code = LinuxKeyCode(key.set1);
        ASSERT_GT(code, 0) << key.name;
        const std::vector<int> held = Send(code, true);
        if (key.index == KEY_F11) {
            // The backend keeps F11 for full screen; the game never sees it.
            EXPECT_TRUE(held.empty()) << "F11 reached the game";
        } else {
            EXPECT_EQ(held, std::vector<int>{key.index}) << key.name;
            if (held == std::vector<int>{key.index}) ++reached;
        }
        EXPECT_TRUE(Send(code, false).empty()) << key.name << " stays down after its release";
        if (key.index == KEY_F11) Send(code, true), Send(code, false);  // back to the first mode
    }
    EXPECT_EQ(reached, KEY_COUNT - 2) << "every key index but the empty slot and F11";
}

TEST_F(SdlKeyMap, SteeringAndNameKeysArriveHeldTogether) {
    // W A S D and I J K L held at once (as a player rolls between them),
    // then a name typed letter by letter with digits, a space and Backspace.
    const int steer[] = {KEY_W, KEY_A, KEY_S, KEY_D, KEY_I, KEY_J, KEY_K, KEY_L};
    std::vector<int> want;
    for (int k : steer) {
        Send(LinuxKeyCode(KeyScanCode(k)), true);
        want.push_back(k);
    }
    std::vector<int> held;
    for (int k = 0; k < KEY_COUNT; ++k)
        if (m_keyboard.GetHeld(k) > 0) held.push_back(k);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(held, want);
    for (int k : steer) Send(LinuxKeyCode(KeyScanCode(k)), false);

    const int name[] = {KEY_N, KEY_O, KEY_V, KEY_A, KEY_SPACE, KEY_7, KEY_BACK, KEY_RETURN};
    std::string typed;
    for (int k : name) {
        EXPECT_EQ(Send(LinuxKeyCode(KeyScanCode(k)), true), std::vector<int>{k}) << "key index " << k;
        std::string ch;
        EXPECT_EQ(m_keyboard.IsKeyPressed(k, 0, &ch), 1) << "a new press for name entry: " << k;
        typed += ch;
        Send(LinuxKeyCode(KeyScanCode(k)), false);
    }
    EXPECT_EQ(typed, "NOVA 7");
}
