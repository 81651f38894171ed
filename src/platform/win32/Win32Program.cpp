/*
 * Gives a windowed program its arguments in UTF-8 and, where there is one, the console of the
 * process that started it. Win32_StartProgram has to run before Win32_ShowHelp, which goes by the
 * g_console and g_errors it sets to choose between a message box and leaving the text to the
 * caller. The argv handed out points into g_args and g_argv, so it lasts until they are next
 * refilled.
 */
#include "platform/win32/Win32Program.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/Wide.h"

namespace {
std::vector<std::string> g_args;
std::vector<char*> g_argv;
bool g_console = false;  // standard output goes to a console, a file or a pipe
bool g_errors = false;   // and standard error

bool HasStream(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}
}  // namespace

void Win32_StartProgram(int* argc, char*** argv) {
    // Output already redirected (a file, a pipe) stays where it goes.
    g_console = HasStream(STD_OUTPUT_HANDLE);
    g_errors = HasStream(STD_ERROR_HANDLE);
    if (!g_console || !g_errors) {
        if (AttachConsole(ATTACH_PARENT_PROCESS)) {
            if (!HasStream(STD_OUTPUT_HANDLE)) std::freopen("CONOUT$", "w", stdout);
            if (!HasStream(STD_ERROR_HANDLE)) std::freopen("CONOUT$", "w", stderr);
            g_console = g_errors = true;
        }
    }
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return;
    g_args.clear();
    for (int i = 0; i < count; ++i) g_args.push_back(Utf8(wide[i]));
    LocalFree(wide);
    g_argv.clear();
    // Pointers are taken only once g_args is complete, since growing it could move the strings.
    for (std::string& a : g_args) g_argv.push_back(&a[0]);
    g_argv.push_back(nullptr);
    *argc = count;
    *argv = g_argv.data();
}

bool Win32_ShowHelp(const char* text, bool error) {
    if (error ? g_errors : g_console) return false;
    MessageBoxW(nullptr, Wide(text).c_str(), L"Vornix",
                MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION) | MB_SETFOREGROUND);
    return true;
}
