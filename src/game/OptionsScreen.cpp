/*
 * Draws and runs the options panel, a list of rows for the volumes, the window and the key and pad
 * bindings. Open resets the choice; after that Update, run once a pass, draws first, then reads
 * the input, and returns true when the screen is to be left. Steps to a setting go through Step,
 * while bindings, the reset and the way out go through Activate. Activating a binding starts a
 * wait, in which Update hands the input to TakeKey until something is taken or the wait is called
 * off. The values themselves live in Prefs and Bind, so the drawing reads them afresh.
 */
#include "game/OptionsScreen.h"

#include <cstdio>
#include <cstring>

#include "audio/SoundSet.h"
#include "gfx/BitmapFont.h"
#include "gfx/Display.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "platform/Bindings.h"
#include "platform/Prefs.h"
#include "game/GamePlay.h"

namespace {
constexpr RECT kPanel = {70, 20, 570, 440};
constexpr uint8_t kPanelColour = 94;
constexpr uint8_t kMarkColour = 1;   // behind the chosen row's value
constexpr uint8_t kBarColour = 15;   // a volume's bar
constexpr int kLabelX = 88;
constexpr int kValueX = 260;
constexpr int kColumnX[COptionsScreen::COLUMNS] = {176, 300, 424};
constexpr int kColumnW = 118;
constexpr int kTitleY = 28;
// Indexed by row number. The rows lie at least 22 apart, more than kRowH, so HitTest finds one row
// at most; the wider gap from 126 to 172 makes room for the column headings at 150.
constexpr int kRowY[COptionsScreen::ROW_COUNT] = {60, 82, 104, 126, 172, 194, 216, 238, 260, 282, 304, 334, 358};
constexpr int kHeaderY = 150;
constexpr int kNoteX = 340;
constexpr int kRowH = 20;
constexpr int kVolumeStep = 5;
// A held key steps again every so many frames; a tap (a tenth of a second or
// so) steps once.
constexpr int kRowRepeat = 20;
constexpr int kValueRepeat = 12;

const char* const kPadLabels[PAD_BUTTONS] = {
    "A", "B", "X", "Y", "BACK", "GUIDE", "START", "L-STICK", "R-STICK",
    "L-SHOULDER", "R-SHOULDER", "D-UP", "D-DOWN", "D-LEFT", "D-RIGHT",
};

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool IsActionRow(int row) {
    return row >= COptionsScreen::ROW_FIRST_ACTION && row < COptionsScreen::ROW_FIRST_ACTION + BIND_ACTIONS;
}

// The keys the game keeps for itself never reach an action.
bool Pressed(const CKeyboard* k, int key, int repeat = 0) { return k->IsKeyPressed(key, repeat) != 0; }
}  // namespace

COptionsScreen::COptionsScreen()
    : m_pDisplay(nullptr),
      m_pFont(nullptr),
      m_pKeyboard(nullptr),
      m_pMouse(nullptr),
      m_pSounds(nullptr),
      m_pPlay(nullptr),
      m_nRow(0),
      m_nColumn(0),
      m_bWaiting(false),
      m_padStale(0),
      m_bPadFirstPass(false),
      m_bRefused(false),
      m_bLeave(false) {}

COptionsScreen::~COptionsScreen() {}

void COptionsScreen::Load(CDisplay* display, CBitmapFont* font, CKeyboard* keyboard, CMouse* mouse,
                          CSoundSet* sounds, CGamePlay* play) {
    m_pDisplay = display;
    m_pFont = font;
    m_pKeyboard = keyboard;
    m_pMouse = mouse;
    m_pSounds = sounds;
    m_pPlay = play;
}

// The wait and the pad capture end together here; if only the flag were cleared, the controller's
// buttons would go on reading as capture keys.
void COptionsScreen::StopWaiting() {
    m_bWaiting = false;
    Bind_SetPadCapture(false);
}

void COptionsScreen::Open() {
    m_nRow = 0;
    m_nColumn = 0;
    StopWaiting();
    m_bRefused = false;
    m_bLeave = false;
}

void COptionsScreen::Click() const {
    if (m_pSounds) m_pSounds->Play(SND_BONUS_EAT);
}

void COptionsScreen::Step(int row, int side) {
    const PPrefs p = Prefs_Get();
    switch (row) {
        case ROW_MUSIC: Prefs_SetVolumes(p.musicVolume + side * kVolumeStep, p.soundVolume); break;
        case ROW_SOUND:
            Prefs_SetVolumes(p.musicVolume, p.soundVolume + side * kVolumeStep);
            Click();  // heard at the new level
            return;
        case ROW_DISPLAY: Prefs_SetWindow(!p.fullscreen, p.windowScale); break;
        // Runs round through 0 to PREFS_MAX_SCALE. The added PREFS_MAX_SCALE + 1 keeps the left
        // side of % from going negative: with a maximum of 4, a step left from 0 gives (0 - 1 + 5)
        // % 5 = 4.
        case ROW_SCALE: Prefs_SetWindow(p.fullscreen, (p.windowScale + side + PREFS_MAX_SCALE + 1) % (PREFS_MAX_SCALE + 1)); break;
        default:
            if (IsActionRow(row)) m_nColumn = Clamp(m_nColumn + side, 0, COLUMNS - 1);
            return;
    }
}

void COptionsScreen::Activate(int row, int column) {
    m_bRefused = false;
    if (IsActionRow(row)) {
        // The row itself is not stored: TakeKey and TakeButton work out the action from m_nRow, so
        // the caller must already have set that to this row.
        m_nColumn = column;
        m_bWaiting = true;
        // The controller's buttons read as keys of their own meanwhile.
        if (column == COLUMN_PAD) {
            Bind_SetPadCapture(true);
            m_bPadFirstPass = true;
        }
        return;
    }
    switch (row) {
        case ROW_RESET:
            Bind_Set(Bind_Defaults());
            Prefs_SaveBindings();
            Click();
            break;
        case ROW_DONE: m_bLeave = true; break;
        default: Step(row, +1); break;
    }
}

void COptionsScreen::TakeButton() {
    // A controller's A (or Start) chose the slot while it read as Return;
    // held on, it reads as its own button from the next pass. A button held
    // when the wait began counts only once let go and pressed again.
    uint32_t down = 0;
    for (int key = 0; key < KEY_COUNT; ++key) {
        const int button = Bind_PadFromCaptureKey(KeyScanCode(key));
        if (button != PAD_NONE && m_pKeyboard->IsRawKeyPressed(key, 1)) down |= 1u << button;
    }
    // For a held button with bit value 1, the first pass sets m_padStale to 1 and the press is
    // skipped below. While it is held the mask keeps the 1; once let go, down is 0 and clears it,
    // and the next press is taken. After the first pass bits can only drop out.
    if (m_bPadFirstPass) m_padStale = down;
    m_bPadFirstPass = false;
    m_padStale &= down;
    for (int key = 0; key < KEY_COUNT; ++key) {
        if (!m_pKeyboard->IsRawKeyPressed(key, 0)) continue;
        const int button = Bind_PadFromCaptureKey(KeyScanCode(key));
        if (button == PAD_NONE || (m_padStale & (1u << button))) continue;
        PBindings b = Bind_Get();
        Bind_AssignPad(b, m_nRow - ROW_FIRST_ACTION, button);
        Bind_Set(b);
        Prefs_SaveBindings();
        StopWaiting();
        Click();
        return;
    }
}

void COptionsScreen::TakeKey() {
    // Escape keeps the old key (or button); the keys are taken as the
    // keyboard read them.
    if (m_pKeyboard->IsRawKeyPressed(KEY_ESCAPE, 0)) {
        StopWaiting();
        return;
    }
    if (m_nColumn == COLUMN_PAD) {
        TakeButton();
        return;
    }
    for (int key = 0; key < KEY_COUNT; ++key) {
        if (key == KEY_ESCAPE || !m_pKeyboard->IsRawKeyPressed(key, 0)) continue;
        PBindings b = Bind_Get();
        // The key is tried on a copy of the bindings, and a refusal drops the copy, so the live
        // set stays as it was. The wait goes on, with m_bRefused changing the help line until a
        // key is accepted or the wait is started anew.
        if (!Bind_AssignKey(b, m_nRow - ROW_FIRST_ACTION, m_nColumn, KeyScanCode(key))) {
            m_bRefused = true;  // kept for the game, or the last key of an action
            return;
        }
        Bind_Set(b);
        Prefs_SaveBindings();
        StopWaiting();
        m_bRefused = false;
        Click();
        return;
    }
}

// Fills the three outputs only when it returns true. A row covers kRowH pixels from 2 above its
// text, so the first takes y 58 to 77; side is -1 left of x = 320 and +1 from there on, whatever
// the row.
bool COptionsScreen::HitTest(int x, int y, int* row, int* column, int* side) const {
    for (int r = 0; r < ROW_COUNT; ++r) {
        if (y < kRowY[r] - 2 || y >= kRowY[r] - 2 + kRowH) continue;
        if (x < kPanel.left || x >= kPanel.right) return false;
        // Beside Reset and Done stand notes, not buttons.
        if (r >= ROW_RESET && x >= kNoteX - 8) return false;
        *row = r;
        *column = 0;
        *side = x < kValueX + 60 ? -1 : +1;
        if (IsActionRow(r)) {
            // Goes from right to left and takes the first column that starts at or before x: 310
            // fails 420, passes 296 and gives column 1. A click on the label matches none and
            // keeps column 0.
            for (int c = COLUMNS - 1; c >= 0; --c)
                if (x >= kColumnX[c] - 4) {
                    *column = c;
                    break;
                }
        }
        return true;
    }
    return false;
}

bool COptionsScreen::Update() {
    Draw();
    if (!m_pKeyboard) return true;
    // During a wait nothing below runs, so the arrow keys and Return go to TakeKey instead of
    // moving the mark or choosing another slot. A click calls the wait off.
    if (m_bWaiting) {
        TakeKey();
        if (m_pMouse && m_pMouse->IsButtonPressed(0, 0)) StopWaiting();
        return false;
    }
    if (Pressed(m_pKeyboard, KEY_F1) || Pressed(m_pKeyboard, KEY_ESCAPE)) return true;
    // ROW_COUNT - 1 is added rather than 1 taken away, so that from row 0 the sum does not go
    // negative: with 13 rows, (0 + 13 - 1) % 13 = 12, the last.
    if (Pressed(m_pKeyboard, KEY_UP, kRowRepeat)) m_nRow = (m_nRow + ROW_COUNT - 1) % ROW_COUNT;
    if (Pressed(m_pKeyboard, KEY_DOWN, kRowRepeat)) m_nRow = (m_nRow + 1) % ROW_COUNT;
    if (Pressed(m_pKeyboard, KEY_LEFT, kValueRepeat)) Step(m_nRow, -1);
    if (Pressed(m_pKeyboard, KEY_RIGHT, kValueRepeat)) Step(m_nRow, +1);
    if (Pressed(m_pKeyboard, KEY_RETURN) || Pressed(m_pKeyboard, KEY_SPACE)) Activate(m_nRow, m_nColumn);
    if (m_pMouse && m_pMouse->IsButtonPressed(0, 0)) {
        const POINT at = m_pMouse->GetPosition();
        int row, column, side;
        if (HitTest(at.x, at.y, &row, &column, &side)) {
            m_nRow = row;
            if (IsActionRow(row) || row >= ROW_RESET)
                Activate(row, column);
            else
                Step(row, side);
        }
    }
    const bool leave = m_bLeave;
    m_bLeave = false;
    return leave;
}

void COptionsScreen::DrawRow(int row) const {
    const PPrefs& p = Prefs_Get();
    const int y = kRowY[row];
    const bool chosen = row == m_nRow;
    char text[32];
    // Has to be called before the value is drawn, since the filled box would cover the text.
    auto mark = [&](int x, int w) {
        if (chosen) m_pDisplay->FillRect(RECT{x - 4, y - 2, x - 4 + w, y - 2 + kRowH}, kMarkColour, kPanel);
    };
    switch (row) {
        case ROW_MUSIC:
        case ROW_SOUND: {
            const int volume = row == ROW_MUSIC ? p.musicVolume : p.soundVolume;
            m_pFont->DrawString(kLabelX, y, row == ROW_MUSIC ? "MUSIC VOLUME" : "SOUND VOLUME");
            mark(kValueX, 290);
            std::snprintf(text, sizeof text, "- %3d +", volume);
            m_pFont->DrawString(kValueX, y, text);
            // The bar is 170 wide at volume 100. The product comes before the division, because
            // volume / 100 would be 0 for the volumes below that: 35 gives 5950 / 100 = 59.
            m_pDisplay->FillRect(RECT{kValueX + 100, y + 4, kValueX + 100 + volume * 170 / 100, y + 12}, kBarColour,
                                 kPanel);
            return;
        }
        case ROW_DISPLAY:
            m_pFont->DrawString(kLabelX, y, "DISPLAY");
            mark(kValueX, 290);
            m_pFont->DrawString(kValueX, y, p.fullscreen ? "FULL SCREEN" : "WINDOW");
            return;
        case ROW_SCALE:
            m_pFont->DrawString(kLabelX, y, "WINDOW SIZE");
            mark(kValueX, 290);
            if (p.windowScale == 0)
                std::snprintf(text, sizeof text, "LARGEST THAT FITS");
            else
                std::snprintf(text, sizeof text, "%d X 640 X 480", p.windowScale);
            m_pFont->DrawString(kValueX, y, text);
            return;
        case ROW_RESET:
            mark(kLabelX, 200);
            m_pFont->DrawString(kLabelX, y, "RESET THE CONTROLS");
            return;
        case ROW_DONE:
            mark(kLabelX, 200);
            m_pFont->DrawString(kLabelX, y, "DONE");
            return;
        default: break;
    }
    const int action = row - ROW_FIRST_ACTION;
    const PBindings& b = Bind_Get();
    m_pFont->DrawString(kLabelX, y, Bind_ActionLabel(action));
    for (int c = 0; c < COLUMNS; ++c) {
        if (chosen && c == m_nColumn)
            m_pDisplay->FillRect(RECT{kColumnX[c] - 4, y - 2, kColumnX[c] - 4 + kColumnW, y - 2 + kRowH}, kMarkColour,
                                 kPanel);
        // A negative pad entry or a key code of 0 means an empty slot and shows as a dash.
        const char* name;
        if (m_bWaiting && chosen && c == m_nColumn)
            name = "?";
        else if (c == COLUMN_PAD)
            name = b.pad[action] >= 0 ? kPadLabels[b.pad[action]] : "-";
        else
            name = b.keys[action][c] ? Bind_KeyName(b.keys[action][c]) : "-";
        // A long key name is cut to its column.
        std::snprintf(text, sizeof text, "%s", name);
        // Drops one character at a time until the text fits in 110 pixels, 8 less than the column;
        // n > 0 ends the loop at the empty text.
        for (size_t n = std::strlen(text); n > 0 && m_pFont->TextWidth(text) > kColumnW - 8; --n) text[n - 1] = '\0';
        m_pFont->DrawString(kColumnX[c], y, text);
    }
}

void COptionsScreen::Draw() const {
    if (!m_pDisplay || !m_pFont) return;
    m_pDisplay->Clear(0);
    if (m_pPlay) m_pPlay->DrawBorder();
    m_pDisplay->FillRect(kPanel, kPanelColour, SCREEN_RECT);
    m_pFont->DrawString(320 - m_pFont->TextWidth("OPTIONS") / 2, kTitleY, "OPTIONS");
    m_pFont->DrawString(kLabelX, kHeaderY, "ACTION");
    m_pFont->DrawString(kColumnX[0], kHeaderY, "KEY");
    m_pFont->DrawString(kColumnX[1], kHeaderY, "OR KEY");
    m_pFont->DrawString(kColumnX[2], kHeaderY, "PAD");
    for (int r = 0; r < ROW_COUNT; ++r) DrawRow(r);
    m_pFont->DrawString(kNoteX, kRowY[ROW_RESET], "SPACE NEXT PAGE");
    m_pFont->DrawString(kNoteX, kRowY[ROW_DONE], "Y N ANSWER PAUSE");
    m_pFont->DrawString(kLabelX, 386, "W A S D AND I J K L STEER TOO");
    m_pFont->DrawString(kLabelX, 404, "F11 FULL SCREEN  F12 SCREENSHOT");
    const char* help = "RETURN CHANGES  ESCAPE LEAVES";
    if (m_bWaiting && m_nColumn == COLUMN_PAD)
        help = "PRESS A NEW BUTTON  ESCAPE KEEPS IT";
    else if (m_bWaiting)
        help = m_bRefused ? "THAT KEY STAYS  PRESS ANOTHER" : "PRESS THE NEW KEY  ESCAPE KEEPS IT";
    m_pFont->DrawString(kLabelX, 422, help);
    // Drawn last so that the pointer lies on top of the panel.
    if (m_pMouse) m_pMouse->Draw();
}
