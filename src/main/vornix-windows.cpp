// vornix.exe: the desktop game on the Windows backend.
#include "main/Desktop.h"
#include "platform/win32/Win32Program.h"

int main(int argc, char** argv) {
    Win32_StartProgram(&argc, &argv);
    return Desktop_Main(argc, argv, Win32_ShowHelp);
}
