#include "game/FrameTimer.h"

#include "platform/Platform.h"

namespace {
constexpr uint32_t kFrameMs = 15;
// The last stretch before the deadline is spun, not slept: a sleep may wake
// late, and a frame must not end late. The ticks are whole milliseconds, so
// the spin is under 1 ms of real time.
constexpr uint32_t kSpinMs = 1;
}  // namespace

CFrameTimer::CFrameTimer() : m_dwFrameStart(Sys_GetTickCount()), m_nFrameCount(1), m_bPaused(0) {}

uint32_t CFrameTimer::BeginFrame() {
    m_dwFrameStart = Sys_GetTickCount();
    return m_dwFrameStart;
}

void CFrameTimer::EndFrame() {
    if (m_bPaused) return;
    // The unsigned differences survive the tick count wrapping. A frame the
    // present already held (vsync) to 15 ms or more waits no further.
    // Every read of the clock counts (the headless clock advances on each),
    // so it is read exactly as often as a plain busy wait would read it after
    // the sleep.
    uint32_t elapsed = Sys_GetTickCount() - m_dwFrameStart;
    if (elapsed < kFrameMs && kFrameMs - elapsed > kSpinMs) {
        Sys_Sleep(kFrameMs - elapsed - kSpinMs);
        elapsed = Sys_GetTickCount() - m_dwFrameStart;
    }
    while (elapsed < kFrameMs) elapsed = Sys_GetTickCount() - m_dwFrameStart;
    ++m_nFrameCount;
}
