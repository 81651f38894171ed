#pragma once
// The options screen: volumes, full screen or window, the window's scale and
// the player's keys and controller buttons, in the title screen's look.
// Worked with the keys the game knows (the player's own), the mouse and a
// controller; every change is applied and saved at once.
#include <cstdint>

class CBitmapFont;
class CDisplay;
class CKeyboard;
class CGamePlay;
class CMouse;
class CSoundSet;

class COptionsScreen {
public:
    COptionsScreen();
    virtual ~COptionsScreen();

    void Load(CDisplay* display, CBitmapFont* font, CKeyboard* keyboard, CMouse* mouse, CSoundSet* sounds,
              CGamePlay* play);
    // Shown afresh: the first row chosen, no key awaited.
    void Open();
    // One pass: draws the screen and takes the input. True when the player
    // leaves it (Back, F1 or Done).
    bool Update();

    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }
    bool IsWaitingForKey() const { return m_bWaiting; }

    // The rows, top to bottom.
    enum Row {
        ROW_MUSIC, ROW_SOUND, ROW_DISPLAY, ROW_SCALE,
        ROW_FIRST_ACTION,  // one row per action (Bindings.h), in its order
        ROW_RESET = ROW_FIRST_ACTION + 7,
        ROW_DONE,
        ROW_COUNT
    };
    // The columns of an action's row: its two keys and its controller button.
    enum { COLUMN_KEY1, COLUMN_KEY2, COLUMN_PAD, COLUMNS };

private:
    void Draw() const;
    void DrawRow(int row) const;
    // What the mouse is over: a row and column, or -1.
    bool HitTest(int x, int y, int* row, int* column, int* side) const;
    void Step(int row, int side);  // side -1 left / +1 right
    void Activate(int row, int column);
    void TakeKey();
    void TakeButton();
    void StopWaiting();
    void Click() const;

    CDisplay* m_pDisplay;
    CBitmapFont* m_pFont;
    CKeyboard* m_pKeyboard;
    CMouse* m_pMouse;
    CSoundSet* m_pSounds;
    CGamePlay* m_pPlay;  // draws the maze's border
    int32_t m_nRow;
    int32_t m_nColumn;
    bool m_bWaiting;
    // Buttons held when the wait for one began (bit per PAD_ button): the
    // press that chose the slot, not the new button.
    uint32_t m_padStale;
    bool m_bPadFirstPass;
    bool m_bRefused;  // the last key pressed could not be taken
    bool m_bLeave;
};
