#pragma once
// Ends the program with a message box: what start-up needs and cannot get.
// A normal end exits 0; this exits 1. When the platform's fatal hook is set
// (tests, fuzzing) the hook is called instead.
#include <cstdint>

class PFile;

[[noreturn]] void FatalError(const char* message);
// Ends the program with the path followed by text, e.g. " cannot be found!".
[[noreturn]] void FatalPath(const char* path, const char* text);

// The largest text data file (maze, descriptors, palette, high scores) the
// game reads: far above any of them (the maze is about 1.2 KB), and small
// enough to refuse a runaway file at once instead of reading it for seconds.
constexpr int64_t TEXT_FILE_MAX = 1 << 20;

// Opens a data file for reading, or ends the program naming it: anything
// that is not a regular file " cannot be found!" (or `missing`, a whole
// message, for a file with one of its own), a file that is there but cannot
// be read " cannot be read!", a file above maxBytes " is too large!".
void OpenDataFile(PFile& file, const char* path, bool text, int64_t maxBytes, const char* missing = nullptr);
