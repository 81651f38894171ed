/*
 * Walks the chunks of a RIFF file by moving one shared file position. Open comes first, then
 * DescendRiff for the outer chunk, whose extent serves as the parent in the search for inner
 * chunks. Finding a chunk leaves the position at its data, Read carries it on from there, and
 * Ascend puts it at the next header. The extents live in the caller's RIFFCHUNK values, so the
 * reader itself keeps only the file and its size.
 */
#include "platform/Riff.h"

#include "platform/ByteOrder.h"

bool PRiffReader::Open(const char* gamePath) {
    Close();
    if (!m_file.Open(gamePath, "rb")) return false;
    m_fileSize = m_file.Size();
    // The size bounds the extents in DescendRiff and Ascend, so a file without a known one is not
    // kept open.
    if (m_fileSize < 0) {
        Close();
        return false;
    }
    return true;
}

void PRiffReader::Close() {
    m_file.Close();
    m_fileSize = 0;
}

bool PRiffReader::ReadHeader(uint32_t& id, uint32_t& size) {
    uint8_t header[8];
    if (m_file.Read(header, sizeof header) != sizeof header) return false;
    id = ReadLe32(header);
    size = ReadLe32(header + 4);
    return true;
}

bool PRiffReader::DescendRiff(RIFFCHUNK& riff, uint32_t formType) {
    riff = RIFFCHUNK();
    if (!m_file.IsOpen() || !m_file.Seek(0)) return false;
    uint32_t id = 0, size = 0;
    // The stored size counts the 4 bytes of the form type, so a smaller one has no room for it.
    if (!ReadHeader(id, size) || id != RiffFourCC("RIFF") || size < 4) return false;
    uint8_t form[4];
    if (m_file.Read(form, sizeof form) != sizeof form || ReadLe32(form) != formType) return false;
    riff.ckid = id;
    riff.cksize = size;
    riff.fccType = formType;
    riff.dataOffset = 12;
    // The size leaves out the 8 header bytes: 36 gives an end of 44, or 40 when the file has only
    // 40 bytes.
    int64_t end = 8 + int64_t(size);
    riff.dataEnd = end < m_fileSize ? end : m_fileSize;
    return true;
}

bool PRiffReader::Descend(RIFFCHUNK& chunk, const RIFFCHUNK& parent) {
    chunk = RIFFCHUNK();
    if (!m_file.IsOpen()) return false;
    int64_t pos = m_file.Tell();
    // Fewer than 8 bytes left cannot hold a header; this is also how FindChunk's search normally
    // runs out.
    if (pos < parent.dataOffset || parent.dataEnd - pos < 8) return false;
    uint32_t id = 0, size = 0;
    if (!ReadHeader(id, size)) return false;
    int64_t dataOffset = pos + 8;
    // A file cut short keeps the sizes it was written with: the chunk ends
    // where its parent does (computed in 64 bits, a size near 4 GiB must not wrap).
    int64_t end = dataOffset + int64_t(size);
    chunk.ckid = id;
    chunk.cksize = size;
    chunk.dataOffset = dataOffset;
    chunk.dataEnd = end < parent.dataEnd ? end : parent.dataEnd;
    return true;
}

bool PRiffReader::FindChunk(RIFFCHUNK& chunk, const RIFFCHUNK& parent, uint32_t id) {
    for (;;) {
        // Each round passes at least the 8 header bytes, so a run of empty chunks still ends at
        // the parent's end.
        if (!Descend(chunk, parent)) return false;
        if (chunk.ckid == id) return true;
        if (!Ascend(chunk)) return false;
    }
}

size_t PRiffReader::Read(const RIFFCHUNK& chunk, void* dst, size_t bytes) {
    if (!m_file.IsOpen() || bytes == 0) return 0;
    int64_t pos = m_file.Tell();
    if (pos < chunk.dataOffset || pos >= chunk.dataEnd) return 0;
    int64_t left = chunk.dataEnd - pos;
    // A count above INT64_MAX turns negative in the cast and would slip past the first test, so
    // the second cuts it too.
    if (int64_t(bytes) > left || int64_t(bytes) < 0) bytes = size_t(left);
    return m_file.Read(dst, bytes);
}

bool PRiffReader::Ascend(const RIFFCHUNK& chunk) {
    if (!m_file.IsOpen()) return false;
    // Data of 5 bytes at offset 20 ends at 25, and the next header is at 26.
    int64_t end = chunk.dataEnd + (chunk.cksize & 1);
    // A missing pad byte at the very end of the file is tolerated.
    if (end > m_fileSize) end = m_fileSize;
    return m_file.Seek(end);
}
