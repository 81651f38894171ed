/*
 * Supplies the About text, a literal joined at compile time, and shows it.
 */
#include "app/AboutDlg.h"

#include "app/GameApp.h"
#include "platform/Platform.h"

const char* CAboutDlg::Text() { return "Vornix Version " VX_VERSION "\nCopyright (C) 2003 The Vornix Team"; }

void CAboutDlg::DoModal() const { Sys_MessageBox(APP_TITLE, Text()); }
