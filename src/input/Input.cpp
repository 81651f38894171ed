/*
 * Owns the platform input handle: Init creates it unless one exists, and Release nulls it so Init
 * can run again.
 */
#include "input/Input.h"

#include "core/FatalError.h"
#include "platform/InputDevice.h"

CInput::CInput() : m_pDI(nullptr) {}

CInput::~CInput() { Release(); }

void CInput::Init() {
    if (m_pDI) return;
    m_pDI = Input_Create();
    if (!m_pDI) FatalError("DirectInput cannot be initialized!");
}

void CInput::Release() {
    if (m_pDI) Input_Destroy(m_pDI);
    m_pDI = nullptr;
}
