#pragma once
// The frame clock: the game's only clock. Every deadline and animation time is
// a value of its frame count.
#include <cstdint>

class CFrameTimer {
public:
    CFrameTimer();
    virtual ~CFrameTimer() = default;

    // Records the start tick of the frame and returns it.
    uint32_t BeginFrame();
    // Paces the frame to at least 15 ms and counts it, unless paused.
    void EndFrame();
    int32_t GetFrameCount() const { return m_nFrameCount; }
    void SetPaused(int32_t flag) { m_bPaused = flag; }

private:
    uint32_t m_dwFrameStart;
    int32_t m_nFrameCount;
    int32_t m_bPaused;
};
