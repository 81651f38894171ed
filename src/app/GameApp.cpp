#include "app/GameApp.h"

#include "app/AboutDlg.h"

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
    m_game.Init();
    m_game.MainLoop();
    m_game.Release();
    return 0;
}

void CGameApp::OnAppAbout() {
    CAboutDlg dlg;
    dlg.DoModal();
}
