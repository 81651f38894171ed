#pragma once
// A script replayed into a machine, pass by pass: the events of each pass
// at its open, its shots after it, and the close of the window after the
// script's last pass, with the watchdog for a game that does not end. The
// same for vornix-headless (the headless machine) and the scripted page
// (the web machine).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/Script.h"

// The devices a script drives.
struct ReplayMachine {
    void (*setKey)(int scanCode, bool down);
    void (*moveMouse)(int32_t dx, int32_t dy);
    void (*setButton)(int button, bool down);
    void (*requestClose)();
    void (*setFocus)(bool focused);
    bool (*quitRequested)();
};

// A shot, ready: its name and the PNG file of the frame.
using ReplayShotSink = void (*)(const char* name, const std::vector<uint8_t>& png, void* context);

class CScriptReplay {
public:
    // After the quit request the game ends within a pass or two; a game that
    // keeps running would hang a scripted run for ever.
    static constexpr int32_t kPassesAfterQuit = 10000;

    // The events (sorted by pass); the window closes after `endPass`.
    void Start(const std::vector<ScriptEvent>& script, int32_t endPass, const ReplayMachine& machine);
    // The pass opens: its events go to the machine.
    void OpenPass(int32_t pass);
    // The shots of the pass that just ended, of the presented frame (null
    // before the first present: the screen is black then).
    void TakeShots(const uint8_t* pixels, const uint8_t* palette, ReplayShotSink sink, void* context);
    // After the pass: the window closes after the end pass. False once the
    // game has run kPassesAfterQuit passes past a quit request.
    bool EndPass(int32_t pass);

private:
    std::vector<ScriptEvent> m_script;
    size_t m_nextEvent = 0;
    size_t m_passFirstEvent = 0;  // the events of the open pass: [m_passFirstEvent, m_nextEvent)
    int32_t m_endPass = 0;
    int32_t m_passesAfterQuit = 0;
    ReplayMachine m_machine = {};
    std::vector<uint8_t> m_png;
};
