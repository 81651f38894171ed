#pragma once
// Ends the program with a message box: what start-up needs and cannot get.
// A normal end exits 0; this exits 1. When the platform's fatal hook is set
// (tests, fuzzing) the hook is called instead.
[[noreturn]] void FatalError(const char* message);
// Ends the program with the path followed by text, e.g. " cannot be found!".
[[noreturn]] void FatalPath(const char* path, const char* text);
