/*
 * Walks a pass-sorted event list with two indices: opening a pass sends its input to the machine
 * through function pointers, and the range it consumed is scanned again for shots. After Start, a
 * pass therefore runs OpenPass, then TakeShots with the finished frame, then EndPass.
 */
#include "driver/ScriptReplay.h"

#include "driver/Png.h"
#include "platform/Video.h"

void CScriptReplay::Start(const std::vector<ScriptEvent>& script, int32_t endPass, const ReplayMachine& machine) {
    m_script = script;
    m_nextEvent = m_passFirstEvent = 0;
    m_endPass = endPass;
    m_passesAfterQuit = 0;
    m_machine = machine;
}

void CScriptReplay::OpenPass(int32_t pass) {
    m_passFirstEvent = m_nextEvent;
    // Testing <= rather than == means an event whose pass was skipped goes out at the next open
    // instead of blocking those behind it.
    while (m_nextEvent < m_script.size() && m_script[m_nextEvent].pass <= pass) {
        const ScriptEvent& ev = m_script[m_nextEvent++];
        switch (ev.op) {
            case SCRIPT_DOWN: m_machine.setKey(ev.a, true); break;
            case SCRIPT_UP: m_machine.setKey(ev.a, false); break;
            case SCRIPT_MOVE: m_machine.moveMouse(ev.a, ev.b); break;
            case SCRIPT_PRESS: m_machine.setButton(ev.a, true); break;
            case SCRIPT_RELEASE: m_machine.setButton(ev.a, false); break;
            case SCRIPT_CLOSE: m_machine.requestClose(); break;
            case SCRIPT_FOCUS: m_machine.setFocus(ev.a != 0); break;
            case SCRIPT_SHOT: break;  // taken after the pass
        }
    }
}

void CScriptReplay::TakeShots(const uint8_t* pixels, const uint8_t* palette, ReplayShotSink sink, void* context) {
    static const uint8_t kBlack[VIDEO_WIDTH * VIDEO_HEIGHT] = {};
    static const uint8_t kBlackPalette[256 * 3] = {};
    if (!pixels || !palette) {
        pixels = kBlack;
        palette = kBlackPalette;
    }
    for (size_t i = m_passFirstEvent; i < m_nextEvent; ++i) {
        const ScriptEvent& ev = m_script[i];
        if (ev.op != SCRIPT_SHOT) continue;
        m_png.clear();
        // A failed encode still reaches the sink, as an empty vector under the shot's name.
        if (!Png_Encode(&m_png, pixels, VIDEO_WIDTH, VIDEO_HEIGHT, VIDEO_WIDTH, palette)) m_png.clear();
        sink(ev.name, m_png, context);
    }
}

bool CScriptReplay::EndPass(int32_t pass) {
    if (pass >= m_endPass) m_machine.requestClose();
    // The short circuit counts just the passes that end with a quit requested: the 10000th still
    // returns true, the 10001st false.
    return !(m_machine.quitRequested() && ++m_passesAfterQuit > kPassesAfterQuit);
}
