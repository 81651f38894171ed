#include "app/GameApp.h"

#include <new>

#include "core/FatalError.h"

CGameApp theApp;

int CGameApp::InitInstance() {
    // A frame that cannot be created is not fatal here: the display reports
    // it, with its own message, when it cannot attach to the window.
    m_frame.LoadFrame(APP_TITLE);
    m_frame.SetWindowText(APP_CAPTION);
    m_frame.ShowWindow();
    m_frame.UpdateWindow();
    return 1;
}

namespace {
// Every size is bounded before it is allocated; what is left is a machine
// that has too little memory, which the player is told. Told from the
// allocation itself: so short of memory, the C++ runtime may have no room
// left for the exception object either, and ends the process (status 134).
// From the program's start (its layout and command line allocate too) until
// the game is loaded.
[[noreturn]] void OutOfMemory() { FatalError("Not enough memory to load the game!"); }
const std::new_handler g_startHandler = std::set_new_handler(OutOfMemory);
}  // namespace

int CGameApp::Run() {
    std::set_new_handler(OutOfMemory);
    try {
        m_game.Init();
    } catch (const std::bad_alloc&) {
        OutOfMemory();
    }
    std::set_new_handler(g_startHandler);
    m_game.MainLoop();
    m_game.Release();
    return 0;
}
