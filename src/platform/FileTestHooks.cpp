// Files served from memory and the injected write fault, for the tests.
#include "platform/FileTestHooks.h"

#include <vector>

#include "platform/FileInternal.h"

namespace {
// Holds one entry per path, with borrowed bytes; pointers from File_FindMemoryFile point in here,
// so adding or clearing entries can invalidate them.
std::vector<MemoryFile> g_memoryFiles;
// Bytes still allowed; negative means no fault, zero means spent.
int64_t g_writeBudget = -1;
}  // namespace

void File_SetMemoryFile(const char* gamePath, const void* data, size_t size) {
    const std::string p = File_SlashPath(gamePath);
    for (MemoryFile& m : g_memoryFiles) {
        if (m.path == p) {
            m.data = static_cast<const uint8_t*>(data);
            m.size = size;
            return;
        }
    }
    g_memoryFiles.push_back({p, static_cast<const uint8_t*>(data), size});
}

void File_ClearMemoryFiles() { g_memoryFiles.clear(); }

void File_FailWritesAfter(int64_t bytes) { g_writeBudget = bytes; }

const MemoryFile* File_FindMemoryFile(const char* gamePath) {
    const std::string p = File_SlashPath(gamePath);
    for (const MemoryFile& m : g_memoryFiles)
        if (m.path == p) return &m;
    return nullptr;
}

size_t File_WriteAllowance(size_t bytes) {
    // With 10 left, a request for 16 gets 10 and the next gets 0, which WriteAll reports as
    // ENOSPC.
    if (g_writeBudget >= 0 && static_cast<int64_t>(bytes) > g_writeBudget) return static_cast<size_t>(g_writeBudget);
    return bytes;
}

void File_SpendWrites(size_t bytes) {
    // Spending more than the allowance would go below zero and turn the fault off.
    if (g_writeBudget >= 0) g_writeBudget -= static_cast<int64_t>(bytes);
}

// Also true when a write used the budget exactly, so File_ReplaceNative then fails before the
// rename.
bool File_WritesSpent() { return g_writeBudget == 0; }
