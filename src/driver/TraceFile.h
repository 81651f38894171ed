#pragma once
// A trace being written: one line per pass, flushed at once so a run that
// dies still leaves its trace behind, with the sound events gathered since
// the last line. For any program with a game to probe (the headless driver,
// a desktop run); plain stdio, no backend. Allocates nothing per line once
// open (lines longer than 4 KiB or more than 256 sounds in a pass grow the
// buffers once).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/Trace.h"

class CTraceFile {
public:
    CTraceFile() = default;
    ~CTraceFile() { Close(); }
    CTraceFile(const CTraceFile&) = delete;
    CTraceFile& operator=(const CTraceFile&) = delete;

    // False (errno set) when the file cannot be made.
    bool Open(const char* path);
    bool IsOpen() const { return m_file != nullptr; }
    const std::string& Path() const { return m_path; }

    // A sound event for the next line.
    void AddSound(int index, SoundEvent event) { m_sounds.push_back(SoundRecord{index, event}); }
    // Writes the line of a pass and starts the next line's sound list. False
    // (errno set) when it could not be written: the file is closed then.
    bool WriteLine(int32_t pass, const PassProbe& probe);
    // False (errno set) when the last of the file could not be written.
    bool Close();

private:
    FILE* m_file = nullptr;
    std::string m_path;
    std::vector<char> m_line;
    std::vector<SoundRecord> m_sounds;
};
