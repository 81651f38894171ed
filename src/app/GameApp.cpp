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

int CGameApp::Run() {
    try {
        m_game.Init();
    } catch (const std::bad_alloc&) {
        // Every size is bounded before it is allocated; what is left is a
        // machine that has too little memory, which the player is told.
        FatalError("Not enough memory to load the game!");
    }
    m_game.MainLoop();
    m_game.Release();
    return 0;
}
