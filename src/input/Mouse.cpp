#include "input/Mouse.h"

#include <cstdint>

#include "core/FatalError.h"
#include "gfx/Surface.h"
#include "input/HoldCounter.h"
#include "input/Input.h"
#include "platform/InputDevice.h"
#include "platform/Platform.h"

namespace {
constexpr int kReadTries = 2;  // a second read lets the device re-acquire

// Moves pos by delta and keeps [pos, pos + size) inside [low, high): the low
// edge first, then the high edge, so a too narrow area pins it to high - size.
int32_t Clamp(int32_t pos, int32_t delta, int32_t low, int32_t high, int32_t size) {
    int64_t p = static_cast<int64_t>(pos) + delta;  // wide: a wild delta must not overflow
    if (p < low) p = low;
    if (p > static_cast<int64_t>(high) - size) p = static_cast<int64_t>(high) - size;
    if (p < INT32_MIN) p = INT32_MIN;
    if (p > INT32_MAX) p = INT32_MAX;
    return static_cast<int32_t>(p);
}
}  // namespace

CMouse::CMouse()
    : m_pInput(nullptr),
      m_pPointer(nullptr),
      m_pDevice(nullptr),
      m_nX(320),
      m_nY(240),
      m_nButtonHeld{0, 0},
      m_rcBounds{0, 0, 0, 0} {}

CMouse::~CMouse() { Release(); }

void CMouse::Init(CInput* input, CSurface* pointer, const RECT& bounds) {
    m_pInput = input;
    if (!input) FatalError("DirectInput has not been initialized!");
    m_pPointer = pointer;
    if (!pointer) FatalError("DirectMouse error!");
    // Update polls the device's immediate state once a pass: nothing waits
    // for the mouse, and no movement is queued.
    if (!m_pDevice) {
        PInput* di = input->GetDirectInput();
        if (di) m_pDevice = Mouse_Create(di, Sys_GetMainWindow());
        if (!m_pDevice) FatalError("DirectMouse error!");
    }
    m_rcBounds = bounds;
    const RECT image = pointer->GetRect();
    Mouse_SetArea(m_pDevice, m_nX, m_nY, bounds.left, bounds.top, bounds.right - (image.right - image.left),
                  bounds.bottom - (image.bottom - image.top));
}

void CMouse::Update() {
    int32_t dx = 0;
    int32_t dy = 0;
    uint8_t buttons[4] = {0, 0, 0, 0};
    bool read = false;
    for (int i = 0; m_pDevice && !read && i < kReadTries; ++i) read = Mouse_Read(m_pDevice, &dx, &dy, buttons);
    if (!read) {
        // The pointer stays where it is; a button still down when the device
        // comes back counts as a new click.
        m_nButtonHeld[0] = m_nButtonHeld[1] = 0;
        return;
    }
    const RECT image = m_pPointer ? m_pPointer->GetRect() : RECT{0, 0, 0, 0};
    m_nX = Clamp(m_nX, dx, m_rcBounds.left, m_rcBounds.right, image.right - image.left);
    m_nY = Clamp(m_nY, dy, m_rcBounds.top, m_rcBounds.bottom, image.bottom - image.top);
    for (int b = 0; b < 2; ++b) CountHold(m_nButtonHeld[b], (buttons[b] & 0x80) != 0);
}

void CMouse::Draw() const {
    if (!m_pPointer) return;
    m_pPointer->Draw(m_nX, m_nY, m_pPointer->GetRect(), m_rcBounds);
}

int CMouse::IsButtonPressed(int button, int repeat) const {
    if (button < 0 || button >= 2) return 0;
    return IsHoldPressed(m_nButtonHeld[button], repeat);
}

void CMouse::Release() {
    if (m_pDevice) Mouse_Destroy(m_pDevice);
    m_pDevice = nullptr;
    m_pInput = nullptr;
    m_pPointer = nullptr;
}
