#pragma once
// The input system that the keyboard and mouse devices are made from.
struct PInput;

class CInput {
public:
    CInput();
    virtual ~CInput();
    CInput(const CInput&) = delete;
    CInput& operator=(const CInput&) = delete;

    void Init();  // fatal: "DirectInput cannot be initialized!"
    void Release();
    PInput* GetDirectInput() const { return m_pDI; }

private:
    PInput* m_pDI;
};
