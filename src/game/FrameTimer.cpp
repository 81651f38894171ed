#include "game/FrameTimer.h"

#include "platform/Platform.h"

namespace {
constexpr uint32_t kFrameMs = 15;
}

CFrameTimer::CFrameTimer() : m_dwFrameStart(Sys_GetTickCount()), m_nFrameCount(1), m_bPaused(0) {}

uint32_t CFrameTimer::BeginFrame() {
    m_dwFrameStart = Sys_GetTickCount();
    return m_dwFrameStart;
}

void CFrameTimer::EndFrame() {
    if (m_bPaused) return;
    // Busy wait: the unsigned difference survives the tick count wrapping.
    while (Sys_GetTickCount() - m_dwFrameStart < kFrameMs) {
    }
    ++m_nFrameCount;
}
