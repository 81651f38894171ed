// The title screen: three attract pages that take turns, Play and Exit.
#include "game/Game.h"
#include "gfx/ComposeCache.h"
#include "platform/Video.h"
#include "platform/Platform.h"

namespace {
constexpr RECT kPanel = {70, 20, 570, 440};
constexpr uint8_t kPanelColour = 94;

// Works on the numbers of the title states, which must stay 0, 1 and 2 in this order: 0 goes to 1,
// 1 to 2, and 2 back to 0.
int NextPage(int state) { return state == STATE_TITLE_HISCORES ? STATE_TITLE_CREDITS : state + 1; }

struct PointsRow {
    int frameX, frameY;
    int iconX, iconY;
    const char* multiplier;  // null where the row has none
    const char* points;
};
// The rows stand in the order of the icons array in DrawPointsTable, which is read with the same
// index, so a row moved here has to move there as well.
constexpr PointsRow kPointsRows[7] = {
    {220, 155, 222, 157, nullptr, "  10 X LEVEL"}, {220, 190, 222, 192, nullptr, " 100 X LEVEL"},
    {195, 225, 197, 227, "X 1", " 100 X LEVEL"},   {195, 260, 197, 262, "X 2", " 200 X LEVEL"},
    {195, 295, 197, 297, "X 3", " 400 X LEVEL"},   {195, 330, 197, 332, "X 4", " 800 X LEVEL"},
    {220, 365, 222, 367, nullptr, "1000 X LEVEL"},
};
}  // namespace

void CGame::DrawCredits() {
    m_font.DrawString(170, 130, "CREATED BY THE VORNIX TEAM");
    m_font.DrawString(240, 170, "COPYRIGHT 2003");
    m_font.DrawString(240, 210, "WWW.VORNIX.EXAMPLE");
}

void CGame::DrawPointsTable() {
    m_font.DrawString(135, 85, "EXTRA LIFE EVERY 100,000 POINTS");
    m_font.DrawString(210, 120, "ITEM");
    m_font.DrawString(207, 122, "____");
    m_font.DrawString(340, 120, "POINTS");
    m_font.DrawString(337, 122, "______");
    CAnimSprite* icons[7] = {&m_pillIcon,     &m_superPillIcon, &m_ghostIcons[0], &m_ghostIcons[1],
                             &m_ghostIcons[2], &m_ghostIcons[3], &m_bonusPillIcon};
    for (int i = 0; i < 7; ++i) {
        const PointsRow& row = kPointsRows[i];
        m_iconFrame.Draw(row.frameX, row.frameY, m_iconFrame.GetRect(), SCREEN_RECT);
        icons[i]->Draw(row.iconX, row.iconY, SCREEN_RECT);
        if (row.multiplier) m_font.DrawString(230, row.iconY, row.multiplier);
        m_font.DrawString(290, row.iconY, "=");
        m_font.DrawString(315, row.iconY, row.points);
    }
}

void CGame::DrawHint() {
    static const char kHint[] = "PRESS F1 FOR THE OPTIONS AND CONTROLS";
    const int width = m_font.TextWidth(kHint);
    // The text is centred on x = 320 and the box reaches 4 beyond it on both sides: a width of 200
    // puts the text at 220 to 420 and the box at 216 to 424.
    m_display.FillRect(RECT{316 - width / 2, 446, 324 + width / 2, 468}, kPanelColour, SCREEN_RECT);
    m_font.DrawString(320 - width / 2, 449, kHint);
}

void CGame::DrawTitleBackground() {
    PSurface* back = m_display.GetBackBuffer();
    // The picture is kept only if the stored surface matches the back buffer in size and the
    // compose caches are on; otherwise everything below is drawn afresh on each pass.
    const bool keep = m_pTitleScreen && back && back->width == m_pTitleScreen->width &&
                      back->height == m_pTitleScreen->height && Gfx_ComposeCaches();
    const RECT whole = {0, 0, VIDEO_WIDTH, VIDEO_HEIGHT};
    if (keep && m_bTitleScreenDrawn) {
        Surf_BltFast(back, 0, 0, m_pTitleScreen, whole, false);
        return;
    }
    // Nothing in it changes once the game is loaded.
    m_display.Clear(0);
    m_play.DrawBorder();
    m_display.FillRect(kPanel, kPanelColour, SCREEN_RECT);
    m_title.Draw(160, 25, m_title.GetRect(), SCREEN_RECT);
    // The copy is taken here because OnTitle draws the page, the buttons and the pointer on top
    // afterwards. If it fails the flag stays false, and the next pass draws and tries again.
    if (keep) m_bTitleScreenDrawn = Surf_BltFast(m_pTitleScreen, 0, 0, back, whole, false);
}

void CGame::StartGame() {
    m_play.ToFirstLevel();
    m_nState = STATE_NEW_GAME;
    m_sounds.Play(SND_BONUS_EAT);
}

void CGame::Quit() {
    m_nState = STATE_QUIT;
    m_sounds.Play(SND_BONUS_EAT);
    Sys_Sleep(500);  // let the click be heard before the program ends
}

void CGame::OnTitle() {
    const int now = m_timer.GetFrameCount();
    // The pass that turns the page draws nothing; the new page is shown from the next one.
    if (now >= m_nDeadline) {
        m_nState = NextPage(m_nState);
        m_nDeadline = now + PAGE_FRAMES;
        return;
    }
    DrawTitleBackground();
    switch (m_nState) {
        case STATE_TITLE_CREDITS: DrawCredits(); break;
        case STATE_TITLE_POINTS: DrawPointsTable(); break;
        default: m_scoreBoard.DrawHighScores(); break;
    }
    const POINT pointer = m_mouse.GetPosition();
    m_playButton.Draw(pointer.x, pointer.y);
    m_exitButton.Draw(pointer.x, pointer.y);
    if (now < m_nHintEnd) DrawHint();
    m_mouse.Draw();

    if (m_mouse.IsButtonPressed(0, 0)) {
        if (m_playButton.IsOver(pointer.x, pointer.y)) StartGame();
        if (m_exitButton.IsOver(pointer.x, pointer.y)) Quit();
    }
    if (m_keyboard.IsKeyPressed(KEY_RETURN, 0)) StartGame();
    if (m_keyboard.IsKeyPressed(KEY_ESCAPE, 0)) Quit();
    // After Return above, StartGame has set state 3, so the test against STATE_TITLE_HISCORES
    // fails and the new game is kept; Space on page 0 moves to page 1. The F1 test below guards a
    // start or a quit the same way.
    if ((m_keyboard.IsKeyPressed(KEY_RETURN, 0) || m_keyboard.IsKeyPressed(KEY_SPACE, 0)) &&
        m_nState <= STATE_TITLE_HISCORES)
        m_nState = NextPage(m_nState);
    if (m_keyboard.IsKeyPressed(KEY_F1, 0) && m_nState <= STATE_TITLE_HISCORES) OpenOptions();
}
