#pragma once
// Ends the program with a message box: what start-up needs and cannot get.
// A normal end exits 0; this exits 1. When the platform's fatal hook is set
// (tests, fuzzing) the hook is called instead.
[[noreturn]] void FatalError(const char* message);
