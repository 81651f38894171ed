#pragma once
// What the parts of the file layer share (File.cpp, FileLayout.cpp,
// FileReplace.cpp, FileTestHooks.cpp); not for the game.
#include <cstddef>
#include <cstdint>
#include <string>

// The game's '\' path with '/' separators.
std::string File_SlashPath(const char* gamePath);
// The native path of a game path under the current layout (relative to the
// current directory in a portable run); empty when it cannot be written.
std::string File_LayoutPath(const char* gamePath, bool forWriting = false);

// A file served from memory (File_SetMemoryFile), or null.
struct MemoryFile {
    std::string path;
    const uint8_t* data;
    size_t size;
};
const MemoryFile* File_FindMemoryFile(const char* gamePath);

// The injected write fault (File_FailWritesAfter): how many of `bytes` it
// lets through, the bytes written against it, and whether it is spent.
size_t File_WriteAllowance(size_t bytes);
void File_SpendWrites(size_t bytes);
bool File_WritesSpent();
