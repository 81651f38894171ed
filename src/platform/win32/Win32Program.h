#pragma once
// The start of the Windows program, before the desktop's entry reads its
// command line: the arguments as UTF-8 (the C library gives them in the
// system's code page), and standard output and error on the console the
// program was started from, if any (a windowed program has none of its own).
void Win32_StartProgram(int* argc, char*** argv);
// The help, or a usage error (error set), for a program started without a
// console (from Explorer): in a message box. False where standard output
// (for an error, standard error) goes somewhere.
bool Win32_ShowHelp(const char* text, bool error);
