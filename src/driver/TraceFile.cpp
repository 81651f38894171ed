/*
 * Formats each pass into a reused line buffer and flushes it to the file, closing the file at the
 * first write error so that later lines are refused until it is opened again.
 */
#include "driver/TraceFile.h"

#include <cerrno>

bool CTraceFile::Open(const char* path) {
    Close();
    m_file = path ? std::fopen(path, "wb") : nullptr;
    if (!m_file) return false;
    m_path = path;
    m_line.resize(4096);
    m_sounds.clear();
    m_sounds.reserve(256);
    return true;
}

bool CTraceFile::WriteLine(int32_t pass, const PassProbe& probe) {
    const SoundRecord* sounds = m_sounds.empty() ? nullptr : m_sounds.data();
    size_t need = Trace_FormatLine(m_line.data(), m_line.size(), pass, probe, sounds, m_sounds.size());
    // A truncated first try still returns the full length: a 5000-character line grows the buffer
    // to 5001 and is formatted again.
    if (need + 1 > m_line.size()) {
        m_line.resize(need + 1);
        need = Trace_FormatLine(m_line.data(), m_line.size(), pass, probe, sounds, m_sounds.size());
    }
    m_sounds.clear();
    if (!m_file) return false;
    errno = 0;
    if (std::fwrite(m_line.data(), 1, need, m_file) == need && std::fflush(m_file) == 0) return true;
    // Kept across fclose, which may overwrite errno.
    const int error = errno;
    std::fclose(m_file);
    m_file = nullptr;
    errno = error;
    return false;
}

bool CTraceFile::Close() {
    if (!m_file) return true;
    errno = 0;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return closed;
}
