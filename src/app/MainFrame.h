#pragma once
// The main window. Its handle is what the display, input and sound devices
// are tied to.
#include "app/GameView.h"

class CMainFrame {
public:
    CMainFrame() = default;
    virtual ~CMainFrame() = default;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Creates the window (hidden) and its view. 0 on success, -1 on failure.
    int LoadFrame(const char* caption);
    void SetWindowText(const char* caption);
    void ShowWindow();
    void UpdateWindow();

private:
    int OnCreate();

    CGameView m_wndView;
};
