// Files through the C library, with the game's '\' paths mapped to '/', a
// text mode that drops CR before LF, and test hooks for in-memory files and
// failing writes.
#include "platform/File.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {
struct MemoryFile {
    std::string path;
    const uint8_t* data;
    size_t size;
};
std::vector<MemoryFile> g_memoryFiles;
int64_t g_writeBudget = -1;

std::string NativePath(const char* gamePath) {
    std::string p = gamePath ? gamePath : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

const MemoryFile* FindMemoryFile(const char* gamePath) {
    const std::string p = NativePath(gamePath);
    for (const MemoryFile& m : g_memoryFiles)
        if (m.path == p) return &m;
    return nullptr;
}
}  // namespace

bool File_Exists(const char* gamePath) {
    if (FindMemoryFile(gamePath)) return true;
    struct stat st;
    return stat(NativePath(gamePath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool File_Rename(const char* fromPath, const char* toPath) {
    return std::rename(NativePath(fromPath).c_str(), NativePath(toPath).c_str()) == 0;
}

bool File_Remove(const char* gamePath) { return std::remove(NativePath(gamePath).c_str()) == 0; }

void File_SetMemoryFile(const char* gamePath, const void* data, size_t size) {
    const std::string p = NativePath(gamePath);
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

PFile::~PFile() { Close(); }

bool PFile::Open(const char* gamePath, const char* mode) {
    Close();
    if (!mode) return false;
    m_text = std::strcmp(mode, "r") == 0;
    m_write = std::strcmp(mode, "wb") == 0;
    if (!m_text && !m_write && std::strcmp(mode, "rb") != 0) return false;
    if (!m_write) {
        if (const MemoryFile* m = FindMemoryFile(gamePath)) {
            m_mem = m->data ? m->data : reinterpret_cast<const uint8_t*>("");
            m_memSize = static_cast<int64_t>(m->size);
            m_memPos = 0;
            return true;
        }
    }
    m_fp = std::fopen(NativePath(gamePath).c_str(), m_write ? "wb" : "rb");
    return m_fp != nullptr;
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
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            const int d = next();
            if (d == '\n') break;
            if (d != EOF) unget(d);
        }
        if (n < size - 1) buf[n++] = static_cast<char>(c);
    }
    buf[n] = '\0';
    return any;
}

size_t PFile::Read(void* dst, size_t bytes) {
    if (!dst || !IsOpen() || m_write) return 0;
    if (m_mem) {
        const int64_t left = m_memSize - m_memPos;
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
        m_memPos = offset;
        return true;
    }
    return std::fseek(m_fp, static_cast<long>(offset), SEEK_SET) == 0;
}

int64_t PFile::Tell() const {
    if (m_mem) return m_memPos;
    return m_fp ? static_cast<int64_t>(std::ftell(m_fp)) : -1;
}

int64_t PFile::Size() const {
    if (m_mem) return m_memSize;
    if (!m_fp) return -1;
    const long here = std::ftell(m_fp);
    std::fseek(m_fp, 0, SEEK_END);
    const long end = std::ftell(m_fp);
    std::fseek(m_fp, here, SEEK_SET);
    return end;
}

size_t PFile::Write(const void* src, size_t bytes) {
    if (!m_fp || !m_write || !src) return 0;
    size_t allowed = bytes;
    if (g_writeBudget >= 0 && static_cast<int64_t>(bytes) > g_writeBudget) allowed = static_cast<size_t>(g_writeBudget);
    const size_t n = allowed ? std::fwrite(src, 1, allowed, m_fp) : 0;
    if (g_writeBudget >= 0) g_writeBudget -= static_cast<int64_t>(n);
    return n;
}

bool PFile::Flush() {
    if (!m_fp || !m_write) return false;
    if (g_writeBudget == 0) return false;
    return std::fflush(m_fp) == 0;
}
