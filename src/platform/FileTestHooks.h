#pragma once
// Test-only hooks of the file layer: files served from memory and an
// injected write fault. The game never calls these.
#include <cstddef>
#include <cstdint>

// Serve gamePath from memory instead of the disk (the bytes must outlive the
// reads). Exists-tests see it too.
void File_SetMemoryFile(const char* gamePath, const void* data, size_t size);
void File_ClearMemoryFiles();
// After `bytes` more bytes have been written through PFile or File_Replace,
// every write fails. -1 turns the fault off.
void File_FailWritesAfter(int64_t bytes);
