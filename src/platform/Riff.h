#pragma once
// RIFF chunk reader over PFile, for WAV files. Every chunk found is checked
// against its parent and the file: a chunk that claims more bytes than its
// parent holds is cut at the parent's end (a file cut short reads as far as
// it goes), and reads never leave the chunk they are given. Odd-sized chunks
// are followed by one pad byte.
#include <cstddef>
#include <cstdint>

#include "platform/File.h"

constexpr uint32_t RiffFourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

struct RIFFCHUNK {
    uint32_t ckid = 0;
    uint32_t cksize = 0;   // data bytes, as stored (may claim more than dataEnd holds)
    uint32_t fccType = 0;  // form type of a RIFF chunk, else 0
    int64_t dataOffset = 0;  // file offset of the data (after the form type for RIFF)
    int64_t dataEnd = 0;     // one past the last data byte present, within the parent
};

class PRiffReader {
public:
    PRiffReader() = default;
    ~PRiffReader() = default;
    PRiffReader(const PRiffReader&) = delete;
    PRiffReader& operator=(const PRiffReader&) = delete;

    bool Open(const char* gamePath);
    void Close();

    // The file's outer RIFF chunk, which must have form type `formType`.
    // Its extent is cut to the file's size (some writers leave it wrong).
    bool DescendRiff(RIFFCHUNK& riff, uint32_t formType);
    // The chunk at the current position inside `parent`.
    bool Descend(RIFFCHUNK& chunk, const RIFFCHUNK& parent);
    // The first chunk with id `id` from the current position on inside
    // `parent`, skipping others.
    bool FindChunk(RIFFCHUNK& chunk, const RIFFCHUNK& parent, uint32_t id);
    // Reads from the current position, at most to the end of `chunk`.
    size_t Read(const RIFFCHUNK& chunk, void* dst, size_t bytes);
    // Moves past the chunk and its pad byte.
    bool Ascend(const RIFFCHUNK& chunk);

private:
    bool ReadHeader(uint32_t& id, uint32_t& size);

    PFile m_file;
    int64_t m_fileSize = 0;
};
