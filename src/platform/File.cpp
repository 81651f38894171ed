// Files through the C library's streams, with the game's '\' paths mapped to
// '/' and a text mode that drops CR before LF. Where the paths lead is
// FileLayout.cpp's, the atomic replace FileReplace.cpp's; every call that
// names a file on the disk is the system's (FileSystem.h).
#include "platform/File.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/FileInternal.h"
#include "platform/FileSystem.h"

std::string File_SlashPath(const char* gamePath) {
    std::string p = gamePath ? gamePath : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

bool File_Exists(const char* gamePath) {
    // Memory files come first here and in OpenRead, so they hide a disk file of the same name.
    if (File_FindMemoryFile(gamePath)) return true;
    return FileSys_IsRegularFile(File_LayoutPath(gamePath));
}

bool File_Rename(const char* fromPath, const char* toPath) {
    // Both ends resolve as write targets, so where the layout has a scores directory, a scores
    // file is renamed there and not in the shipped tree.
    return FileSys_RenameOver(File_LayoutPath(fromPath, true), File_LayoutPath(toPath, true)) == 0;
}

bool File_Remove(const char* gamePath) { return FileSys_Remove(File_LayoutPath(gamePath, true)) == 0; }

bool File_MakeDirectory(const char* nativePath) {
    if (!nativePath || !nativePath[0]) return false;
    if (FileSys_IsDirectory(nativePath)) return true;
    return FileSys_MakeDirectory(nativePath);
}

PFile::~PFile() { Close(); }

bool PFile::Open(const char* gamePath, const char* mode) {
    // Closing first means that an unknown mode or a failed open also leaves the earlier file
    // closed.
    Close();
    if (!mode) return false;
    if (std::strcmp(mode, "r") == 0) return OpenRead(gamePath, true) == FILE_OPENED;
    if (std::strcmp(mode, "rb") == 0) return OpenRead(gamePath, false) == FILE_OPENED;
    if (std::strcmp(mode, "wb") != 0) return false;
    m_text = false;
    m_write = true;
    m_fp = FileSys_Open(File_LayoutPath(gamePath, true), "wb");
    return m_fp != nullptr;
}

FileOpen PFile::OpenRead(const char* gamePath, bool text, int64_t maxBytes) {
    Close();
    m_text = text;
    m_write = false;
    if (const MemoryFile* m = File_FindMemoryFile(gamePath)) {
        if (maxBytes >= 0 && static_cast<int64_t>(m->size) > maxBytes) return FILE_TOO_LARGE;
        // IsOpen tests this pointer, so an empty memory file with null data still needs a non-null
        // one to count as open.
        m_mem = m->data ? m->data : reinterpret_cast<const uint8_t*>("");
        m_memSize = static_cast<int64_t>(m->size);
        m_memPos = 0;
        return FILE_OPENED;
    }
    const std::string native = File_LayoutPath(gamePath);
    // A null or empty game path ends up here, since File_SlashPath turns both into an empty
    // string.
    if (native.empty()) return FILE_NOT_FOUND;
    return FileSys_OpenRead(native, maxBytes, &m_fp);
}

void PFile::Close() {
    if (m_fp) std::fclose(m_fp);
    m_fp = nullptr;
    m_mem = nullptr;
    m_memSize = m_memPos = 0;
}

bool PFile::IsOpen() const { return m_fp != nullptr || m_mem != nullptr; }

bool PFile::ReadLine(char* buf, int size) {
    if (!buf || size <= 0 || !IsOpen() || m_write) return false;
    auto next = [this]() -> int {
        if (m_mem) return m_memPos < m_memSize ? m_mem[m_memPos++] : EOF;
        return std::fgetc(m_fp);
    };
    // Called only right after next() returned a character, so m_memPos is above 0 and the stream
    // needs just the one pushed-back character that C guarantees.
    auto unget = [this](int c) {
        if (m_mem)
            --m_memPos;
        else
            std::ungetc(c, m_fp);
    };
    int n = 0;
    bool any = false;
    for (;;) {
        int c = next();
        if (c == EOF) break;
        // Set before the LF test, so a blank line returns true with an empty buf, unlike the end
        // of the file.
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            // One character of lookahead decides the CR's fate: in "a\rb\n" the b is put back and
            // the CR is stored, while "a\r\n" gives "a".
            const int d = next();
            if (d == '\n') break;
            if (d != EOF) unget(d);
        }
        // Characters that do not fit are still consumed, so the next call starts on a new line:
        // with size 4, "abcdef\n" gives "abc".
        if (n < size - 1) buf[n++] = static_cast<char>(c);
    }
    buf[n] = '\0';
    return any;
}

size_t PFile::Read(void* dst, size_t bytes) {
    if (!dst || !IsOpen() || m_write) return 0;
    if (m_mem) {
        const int64_t left = m_memSize - m_memPos;
        // Seek may have left the position past the end, which makes left negative and reads
        // nothing. With 10 bytes, position 8 and 5 asked, 2 are copied.
        const size_t n = left <= 0 ? 0 : (static_cast<int64_t>(bytes) < left ? bytes : static_cast<size_t>(left));
        if (n) std::memcpy(dst, m_mem + m_memPos, n);
        m_memPos += static_cast<int64_t>(n);
        return n;
    }
    return std::fread(dst, 1, bytes, m_fp);
}

bool PFile::Seek(int64_t offset) {
    if (!IsOpen() || offset < 0) return false;
    if (m_mem) {
        // An offset past the end is accepted; Read and ReadLine then behave as at the end of the
        // file.
        m_memPos = offset;
        return true;
    }
    return FileSys_Seek(m_fp, offset);
}

int64_t PFile::Tell() const {
    if (m_mem) return m_memPos;
    return m_fp ? FileSys_Tell(m_fp) : -1;
}

int64_t PFile::Size() const {
    if (m_mem) return m_memSize;
    if (!m_fp) return -1;
    // The size is found by moving the stream to its end, so the position is kept and put back for
    // the caller's next read or write.
    const int64_t here = FileSys_Tell(m_fp);
    std::fseek(m_fp, 0, SEEK_END);
    const int64_t end = FileSys_Tell(m_fp);
    FileSys_Seek(m_fp, here);
    return end;
}

size_t PFile::Write(const void* src, size_t bytes) {
    if (!m_fp || !m_write || !src) return 0;
    // An injected fault can allow fewer bytes than asked, which the caller sees as a short count.
    // Only the bytes really written are charged against it.
    const size_t allowed = File_WriteAllowance(bytes);
    const size_t n = allowed ? std::fwrite(src, 1, allowed, m_fp) : 0;
    File_SpendWrites(n);
    return n;
}

bool PFile::Flush() {
    if (!m_fp || !m_write) return false;
    // Once the injected fault is spent, flushing fails too, so a caller that checks only Flush
    // still learns of the lost bytes.
    if (File_WritesSpent()) return false;
    return std::fflush(m_fp) == 0;
}
