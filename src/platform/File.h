#pragma once
// Files. Game paths are written with '\' (data\title.bmp); they are mapped to
// the native separator here. Text reading drops a CR right before each LF, so
// files written on either platform read the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>

bool File_Exists(const char* gamePath);
// Replaces `to` with `from` in one step (rename over).
bool File_Rename(const char* fromPath, const char* toPath);
bool File_Remove(const char* gamePath);

class PFile {
public:
    PFile() = default;
    ~PFile();
    PFile(const PFile&) = delete;
    PFile& operator=(const PFile&) = delete;

    // mode: "r" (text read), "rb" (binary read) or "wb" (binary write,
    // truncating). Returns false when the file cannot be opened.
    bool Open(const char* gamePath, const char* mode);
    void Close();
    bool IsOpen() const;

    // Reads one line into buf (at most size - 1 characters, NUL-terminated).
    // The LF is consumed and not stored; a CR right before it is dropped.
    // The rest of a line too long for buf is skipped. Returns false at end
    // of file when nothing was read.
    bool ReadLine(char* buf, int size);
    // Binary reads; return the number of bytes read.
    size_t Read(void* dst, size_t bytes);
    bool Seek(int64_t offset);
    int64_t Tell() const;
    int64_t Size() const;
    // Returns the number of bytes written (less than asked on failure).
    size_t Write(const void* src, size_t bytes);
    // Pushes written data to the disk; false on failure.
    bool Flush();

private:
    FILE* m_fp = nullptr;
    const uint8_t* m_mem = nullptr;  // in-memory file (tests, fuzzing)
    int64_t m_memSize = 0;
    int64_t m_memPos = 0;
    bool m_text = false;
    bool m_write = false;
};

// Test hooks ------------------------------------------------------------
// Serve gamePath from memory instead of the disk (the bytes must outlive the
// reads). Exists-tests see it too.
void File_SetMemoryFile(const char* gamePath, const void* data, size_t size);
void File_ClearMemoryFiles();
// After `bytes` more bytes have been written through PFile, every write
// fails. -1 turns the fault off.
void File_FailWritesAfter(int64_t bytes);
