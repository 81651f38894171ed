#pragma once
// The keyboard: a 256-byte scan-code snapshot per pass turned into hold
// counters for the 106 entries of the key table.
#include <cstdint>
#include <string>

#include "input/Keys.h"

class CInput;
struct PKeyboard;

struct KEYENTRY {
    int32_t nHeld;        // consecutive updates seen down; 0 = up
    std::string strChar;  // "0".."9", "A".."Z", " " for 0..36, else empty
};

class CKeyboard {
public:
    CKeyboard();
    virtual ~CKeyboard();
    CKeyboard(const CKeyboard&) = delete;
    CKeyboard& operator=(const CKeyboard&) = delete;

    void Init(CInput* input);  // fatal on failure
    void Update();
    // repeat <= 0: first frame of a press only; r > 0: also at held counts
    // r, 2r, ... `character` (keys 0..36) receives the key's character.
    int IsKeyPressed(int key, int repeat, std::string* character = nullptr) const;
    // The same for the key as the keyboard read it, before the player's key
    // table (platform/Bindings.h) made it the game's: for typing a name and
    // for taking a new key.
    int IsRawKeyPressed(int key, int repeat) const;
    int IsScanCodeDown(int scanCode) const;
    int GetHeld(int key) const;
    // False when the last Update could not read the device: the window
    // has lost the focus.
    bool IsAcquired() const { return m_bAcquired; }
    void Release();

private:
    CInput* m_pInput;
    PKeyboard* m_pDevice;
    bool m_bAcquired = false;
    uint8_t m_raw[256];    // as read
    uint8_t m_state[256];  // through the key table
    KEYENTRY m_keys[KEY_COUNT];
    int32_t m_rawHeld[KEY_COUNT];
};
