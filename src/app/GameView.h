#pragma once
// The frame's child view. The display draws everything, so painting only
// validates the window.
class CGameView {
public:
    CGameView() = default;
    virtual ~CGameView() = default;

    bool Create();
    void OnPaint();
};
