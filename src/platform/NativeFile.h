#pragma once
// Files the player names on the command line (a script, a demo, a
// recording, a trace), at native paths: never a FIFO's or a device's wait,
// and never one of the game's own files.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// Reads a whole regular file of at most maxBytes. Anything else (a
// directory, a FIFO, a device, a link loop, a bigger file) is refused at
// once; why then says what it is.
bool Native_ReadWhole(const char* path, size_t maxBytes, std::vector<char>* out, std::string* why);

// Whether `path` may be written as an output file: where something lies
// there it must be a regular file, and it must not be one of `own` (files,
// also through another name or a hard link, and directories, whose files
// all count as the game's). why says which.
bool Native_CheckOutput(const char* path, const std::vector<std::string>& own, std::string* why);
// Opens an output file that passed the check for writing, creating it but
// keeping what it holds until Native_Truncate: a run that ends before it
// writes leaves an old file as it was. Null on failure (why says why).
FILE* Native_OpenOutput(const char* path, const std::vector<std::string>& own, std::string* why);
// Empties an output file and writes on from its start.
bool Native_Truncate(FILE* file);
