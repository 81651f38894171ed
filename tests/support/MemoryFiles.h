#pragma once
// Files served from memory through the real file layer for one test or
// bench: the bytes stay alive and in place until the object goes, which
// forgets every file served.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

class MemoryFiles {
public:
    MemoryFiles() = default;
    ~MemoryFiles();
    MemoryFiles(const MemoryFiles&) = delete;
    MemoryFiles& operator=(const MemoryFiles&) = delete;

    // Serves the bytes under a game path ("data\\tiles.bmp"); serving a path
    // again replaces its bytes.
    void Serve(const char* gamePath, std::vector<uint8_t> bytes);
    void Serve(const char* gamePath, const std::string& bytes);
    void Clear();

private:
    std::list<std::vector<uint8_t>> m_files;  // a list: served bytes never move
};
