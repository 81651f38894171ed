#include "input/Keyboard.h"

#include <cstdint>
#include <cstring>

#include "core/FatalError.h"
#include "input/HoldCounter.h"
#include "input/Input.h"
#include "platform/Bindings.h"
#include "platform/InputDevice.h"
#include "platform/Platform.h"

namespace {
constexpr int kCharKeys = KEY_SPACE + 1;  // indices 0..36 type a character
constexpr int kNoKey = 40;                // the empty slot of the table
constexpr int kReadTries = 2;             // a second read lets the device re-acquire

const char* const kChars[kCharKeys] = {
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", " ",
};
}  // namespace

CKeyboard::CKeyboard() : m_pInput(nullptr), m_pDevice(nullptr) {
    std::memset(m_raw, 0, sizeof m_raw);
    std::memset(m_state, 0, sizeof m_state);
    std::memset(m_rawHeld, 0, sizeof m_rawHeld);
    for (KEYENTRY& k : m_keys) {
        k.nHeld = 0;
        k.strChar.clear();
    }
    for (int i = 0; i < kCharKeys; ++i) m_keys[i].strChar = kChars[i];
}

CKeyboard::~CKeyboard() { Release(); }

void CKeyboard::Init(CInput* input) {
    m_pInput = input;
    if (!input) FatalError("DirectInput has not been initialized!");
    if (m_pDevice) return;
    PInput* di = input->GetDirectInput();
    if (di) m_pDevice = Kbd_Create(di, Sys_GetMainWindow());
    if (!m_pDevice) FatalError("DXKeyboard error!");
}

void CKeyboard::Update() {
    bool read = false;
    for (int i = 0; m_pDevice && !read && i < kReadTries; ++i) read = Kbd_Read(m_pDevice, m_raw);
    m_bAcquired = read;
    if (!read) {
        // Nothing known about the keys: report none, and let a key still held
        // when the device comes back count as a new press.
        std::memset(m_raw, 0, sizeof m_raw);
        std::memset(m_state, 0, sizeof m_state);
        std::memset(m_rawHeld, 0, sizeof m_rawHeld);
        for (KEYENTRY& k : m_keys) k.nHeld = 0;
        return;
    }
    Bind_Translate(Bind_Get(), m_raw, m_state);
    for (int i = 0; i < KEY_COUNT; ++i) {
        if (i == kNoKey) continue;
        const int sc = KeyScanCode(i);
        CountHold(m_keys[i].nHeld, IsScanCodeDown(sc) != 0);
        CountHold(m_rawHeld[i], (m_raw[sc & 0xFF] & 0x80) != 0);
    }
}

int CKeyboard::IsKeyPressed(int key, int repeat, std::string* character) const {
    if (key < 0 || key >= KEY_COUNT) return 0;
    if (key < kCharKeys && character) *character = m_keys[key].strChar;
    return IsHoldPressed(m_keys[key].nHeld, repeat);
}

int CKeyboard::IsRawKeyPressed(int key, int repeat) const {
    if (key < 0 || key >= KEY_COUNT) return 0;
    return IsHoldPressed(m_rawHeld[key], repeat);
}

int CKeyboard::IsScanCodeDown(int scanCode) const {
    return (m_state[static_cast<unsigned>(scanCode) & 0xFFu] & 0x80) ? 1 : 0;
}

int CKeyboard::GetHeld(int key) const {
    if (key < 0 || key >= KEY_COUNT) return 0;
    return m_keys[key].nHeld;
}

void CKeyboard::Release() {
    // The device keeps no link to the input system it was made from, so it
    // may go after it (shutdown releases CInput first).
    if (m_pDevice) Kbd_Destroy(m_pDevice);
    m_pDevice = nullptr;
    m_pInput = nullptr;
}
