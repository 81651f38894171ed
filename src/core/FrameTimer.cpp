#include "core/FrameTimer.h"

#include "platform/Platform.h"

namespace {
constexpr uint32_t kFrameMs = 15;
// The sleep stops one tick short of the deadline, and the clock is read once
// more: a desktop sleep goes on until the tick after the one asked for has
// begun, so that read finds the deadline met, and a read costs the headless
// clock the very tick a busy wait would have ended on. A sleep that wakes
// early leaves the rest to the spin below.
constexpr uint32_t kShortMs = 1;
}  // namespace

CFrameTimer::CFrameTimer() : m_dwFrameStart(Sys_GetTickCount()), m_nFrameCount(1), m_bPaused(0) {}

uint32_t CFrameTimer::BeginFrame() {
    m_dwFrameStart = Sys_GetTickCount();
    return m_dwFrameStart;
}

void CFrameTimer::EndFrame() {
    if (m_bPaused) return;
    // The unsigned differences survive the tick count wrapping. A frame the
    // present already held (vsync) to 15 ms or more waits no further; one it
    // held to within the last tick sleeps that rest (a sleep of 0 lasts to
    // the next tick) instead of spinning it.
    // Every read of the clock counts (the headless clock advances on each),
    // so it is read exactly as often as a plain busy wait would read it after
    // the sleep.
    uint32_t elapsed = Sys_GetTickCount() - m_dwFrameStart;
    if (elapsed < kFrameMs) {
        Sys_Sleep(kFrameMs - elapsed - kShortMs);
        elapsed = Sys_GetTickCount() - m_dwFrameStart;
    }
    while (elapsed < kFrameMs) elapsed = Sys_GetTickCount() - m_dwFrameStart;
    ++m_nFrameCount;
}
