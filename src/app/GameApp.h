#pragma once
// The application: creates and shows the main window, then hands the whole
// run to the game object. One global instance; the game lives inside it, in
// static storage, because it is several megabytes large.
#include "app/MainFrame.h"
#include "game/Game.h"

constexpr const char* APP_TITLE = "Vornix";
constexpr const char* APP_CAPTION = "Vornix - Copyright (C) 2003 The Vornix Team";

class CGameApp {
public:
    CGameApp() = default;
    virtual ~CGameApp() = default;
    CGameApp(const CGameApp&) = delete;
    CGameApp& operator=(const CGameApp&) = delete;

    // Creates and shows the main window. Returns 1.
    int InitInstance();
    // Runs the game; returns the process exit code (0 after a normal end).
    int Run();

    CGame& GetGame() { return m_game; }

private:
    CMainFrame m_frame;
    CGame m_game;
};

extern CGameApp theApp;
