/*
 * Passes the frame's calls on to the platform's main window or to the child view.
 */
#include "app/MainFrame.h"

#include "platform/Platform.h"

int CMainFrame::LoadFrame(const char* caption) {
    if (!Sys_CreateMainWindow(caption)) return -1;
    // A failed view also gives -1, but nothing here undoes the window.
    return OnCreate();
}

int CMainFrame::OnCreate() { return m_wndView.Create() ? 0 : -1; }

void CMainFrame::SetWindowText(const char* caption) { Sys_SetWindowCaption(caption); }

void CMainFrame::ShowWindow() { Sys_ShowMainWindow(); }

void CMainFrame::UpdateWindow() { m_wndView.OnPaint(); }
