/*
 * Owns the served bytes and hands the file layer their address and size.
 */
#include "support/MemoryFiles.h"

#include "platform/File.h"
#include "platform/FileTestHooks.h"

MemoryFiles::~MemoryFiles() { Clear(); }

void MemoryFiles::Serve(const char* gamePath, std::vector<uint8_t> bytes) {
    // Serving a path again keeps its older bytes here until Clear.
    m_files.push_back(std::move(bytes));
    File_SetMemoryFile(gamePath, m_files.back().data(), m_files.back().size());
}

void MemoryFiles::Serve(const char* gamePath, const std::string& bytes) {
    Serve(gamePath, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void MemoryFiles::Clear() {
    // Comes first, while the addresses given out still point at live bytes.
    File_ClearMemoryFiles();
    m_files.clear();
}
