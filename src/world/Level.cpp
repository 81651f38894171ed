#include "world/Level.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/FatalError.h"
#include "core/FrameTimer.h"
#include "core/Random.h"
#include "gfx/ComposeCache.h"
#include "gfx/Display.h"
#include "gfx/Rect.h"
#include "platform/File.h"
#include "world/LoadCheck.h"

namespace {

constexpr RECT kEmpty = {0, 0, 0, 0};
// The middle 10 x 10 pixels of the cell at (310, 180), where the bonus is drawn.
constexpr RECT kBonusRect = {315, 185, 325, 195};
constexpr int kGhostBoxX = 290, kGhostBoxY = 200;
constexpr int kBonusX = 310, kBonusY = 180;
constexpr int kFlashFrames = 10;
constexpr int kLineBuffer = 1000;  // 999 characters and the terminator

RECT CellRect(const MAZECELL& cell) {
    return {cell.pt.x, cell.pt.y, cell.pt.x + CELL_SIZE, cell.pt.y + CELL_SIZE};
}

// The cells (first..last, clamped to 0..count-1) whose closed span along one
// axis can meet [lo, hi]: cell k spans origin + 20k to origin + 20k + 20.
// One cell more at the low end, so an edge that only touches is in.
void CellSpan(int lo, int hi, int origin, int count, int* first, int* last) {
    if (lo > hi) std::swap(lo, hi);
    const auto floorDiv = [](int64_t a) { return a >= 0 ? a / CELL_SIZE : -((-a + CELL_SIZE - 1) / CELL_SIZE); };
    const int64_t f = floorDiv(int64_t(lo) - origin) - 1, l = floorDiv(int64_t(hi) - origin);
    *first = f < 0 ? 0 : (f >= count ? count : int(f));
    *last = l >= count ? count - 1 : (l < 0 ? -1 : int(l));
}

bool OnOuterRing(int col, int row) {
    return col == 0 || col == MAZE_COLS - 1 || row == 0 || row == MAZE_ROWS - 1;
}

// Only codes 1 (a wall) and 7 (an invisible wall) block.
bool CodeBlocks(int code) { return code == 1 || code == 7; }

// The path, then ": " and what is wrong with the file.
[[noreturn]] void LevelFileError(const char* path, const char* what) {
    char text[128];
    std::snprintf(text, sizeof text, ": %s", what);
    FatalPath(path, text);
}
}  // namespace

CLevel::CLevel()
    : m_nPillsLeft(0),
      m_bFlashOn(0),
      m_nNextFlash(0),
      m_nBonusState(BONUS_WAITING),
      m_nBonusAppear(0),
      m_nBonusExpire(0),
      m_pBackground(nullptr),
      m_rcBackground{0, 0, 0, 0},
      m_rcGhostBox{0, 0, 0, 0},
      m_pScreen(nullptr),
      m_nScreenFrame{},
      m_nScreenBoxAnim(-1),
      m_nScreenBoxFrame(-1),
      m_pPillFrames{nullptr, nullptr},
      m_nPillCells(0),
      m_pillCells{},
      m_nPillsDue{0, 0},
      m_bPillsChanged(true) {
    for (int c = 0; c < MAZE_COLS; ++c) {
        for (int r = 0; r < MAZE_ROWS; ++r) {
            MAZECELL& cell = m_cells[c][r];
            cell.pt = {MAZE_LEFT + CELL_SIZE * c, CELL_SIZE * r};
            cell.nTile = 0;
            cell.nPillFrame = 0;
            cell.nPillNextFrame = 0;
            cell.rcPill = kEmpty;
            cell.bOpen = 1;
            cell.bHasPill = 0;
            cell.bPillPresent = 0;
        }
    }
    for (int l = 0; l < LEVEL_PARAM_ROWS; ++l) {
        m_params[l].nChaseThreshold = 50 - 5 * l;
        m_params[l].nReleaseInterval = 100 - 10 * l;
        m_params[l].nFrightenedTime = 600 - 50 * l;
        m_params[l].nBonusTime = 600 - 50 * l;
    }
}

CLevel::~CLevel() { Release(); }

const LEVELPARAMS& CLevel::Params(int levelIndex) const {
    if (levelIndex < 0) levelIndex = 0;
    if (levelIndex >= LEVEL_PARAM_ROWS) levelIndex = LEVEL_PARAM_ROWS - 1;
    return m_params[levelIndex];
}

const MAZECELL& CLevel::GetCell(int col, int row) const {
    col = col < 0 ? 0 : col >= MAZE_COLS ? MAZE_COLS - 1 : col;
    row = row < 0 ? 0 : row >= MAZE_ROWS ? MAZE_ROWS - 1 : row;
    return m_cells[col][row];
}

// The tile sheet is loaded without a timer, so the clock is borrowed from the ghost box sprite.
// With no timer there the time reads 0.
int CLevel::Now() const {
    const CFrameTimer* timer = m_sprGhostBox.GetTimer();
    return timer ? timer->GetFrameCount() : 0;
}

// Fills codes only; the cells stay untouched until the file has passed. Whatever follows the 27th
// field or the 23rd line is ignored. The tile sheet must be loaded already, since codes are
// checked against its frame count.
void CLevel::ReadLevelFile(const char* path, int codes[MAZE_COLS][MAZE_ROWS]) const {
    PFile file;
    OpenDataFile(file, path, true, TEXT_FILE_MAX);

    char line[kLineBuffer];
    char what[96];
    for (int r = 0; r < MAZE_ROWS; ++r) {
        if (!file.ReadLine(line, sizeof line)) {
            std::snprintf(what, sizeof what, "has %d lines, the maze needs %d!", r, MAZE_ROWS);
            LevelFileError(path, what);
        }
        // One character per field; fields end at a TAB.
        int pos = 0;
        for (int c = 0; c < MAZE_COLS; ++c) {
            const char ch = line[pos];
            // Past the first field, pos sits just after a TAB, so an end of line here is an empty
            // field and gets through. Only an empty line fails at this test, with 0 of 27 fields.
            if (ch == '\0' && (pos == 0 || line[pos - 1] != '\t')) {
                std::snprintf(what, sizeof what, "line %d has only %d of the %d fields!", r + 1, c,
                              MAZE_COLS);
                LevelFileError(path, what);
            }
            // Only the first character of a field counts; a non-digit (an
            // empty field too) reads as 0, a pill.
            codes[c][r] = (ch >= '0' && ch <= '9') ? ch - '0' : 0;
            if (c == MAZE_COLS - 1) break;
            const char* tab = std::strchr(line + pos, '\t');
            if (tab == nullptr) {
                std::snprintf(what, sizeof what, "line %d has only %d of the %d fields!", r + 1,
                              c + 1, MAZE_COLS);
                LevelFileError(path, what);
            }
            pos = static_cast<int>(tab - line) + 1;
        }
    }
    file.Close();

    // Nothing outside the grid blocks, so an open ring cell would let an
    // actor walk off the maze.
    for (int r = 0; r < MAZE_ROWS; ++r) {
        for (int c = 0; c < MAZE_COLS; ++c) {
            if (OnOuterRing(c, r) && !CodeBlocks(codes[c][r])) {
                std::snprintf(what, sizeof what,
                              "open cell on the outer ring at column %d, row %d!", c, r);
                LevelFileError(path, what);
            }
            // Code 1 draws tiles 1 to 4, the others their own number.
            const int tile = codes[c][r] == 1 ? 4 : codes[c][r];
            if (tile >= GetFrameCount()) {
                std::snprintf(what, sizeof what, "code %d at column %d, row %d has no tile!",
                              codes[c][r], c, r);
                LevelFileError(path, what);
            }
        }
    }
}

void CLevel::Load(CFrameTimer* timer, CDisplay* display, const LevelFiles& files) {
    CFrameSheet::Load(display, files.tilesBmp, files.tilesDat);
    if (GetFrameCount() <= TILE_FLASH) LevelFileError(files.tilesDat, "the maze needs tiles 0 to 8!");
    m_sprGhostBox.Load(timer, display, files.ghostBoxBmp, files.ghostBoxDat);
    RequireAnimations(m_sprGhostBox, 1, files.ghostBoxDat);
    m_sprBonus.Load(timer, display, files.bonusBmp, files.bonusDat);
    RequireAnimations(m_sprBonus, BONUS_ANIM_COUNT, files.bonusDat);

    int codes[MAZE_COLS][MAZE_ROWS];
    ReadLevelFile(files.level, codes);

    // Cells in reading order, so the random wall tiles and pill start frames
    // come out of the generator in the same sequence on every run.
    m_nPillsLeft = 0;
    for (int r = 0; r < MAZE_ROWS; ++r) {
        for (int c = 0; c < MAZE_COLS; ++c) {
            MAZECELL& cell = m_cells[c][r];
            const int code = codes[c][r];
            cell.nTile = code;
            cell.bOpen = CodeBlocks(code) ? 0 : 1;
            cell.bHasPill = 0;
            cell.bPillPresent = 0;
            cell.rcPill = kEmpty;
            if (code == 1) cell.nTile = RandomRange(1, 4);
            if (code == TILE_PILL || code == TILE_SUPER_PILL) {
                CPillSprite& sprite = code == TILE_PILL ? m_sprPill : m_sprSuperPill;
                if (sprite.GetTimer() == nullptr) {
                    // The first cell of its kind loads the shared image.
                    if (code == TILE_PILL) {
                        sprite.Load(timer, display, files.pillBmp, files.pillDat);
                        RequireAnimations(sprite, 1, files.pillDat);
                    } else {
                        sprite.Load(timer, display, files.superPillBmp, files.superPillDat);
                        RequireAnimations(sprite, 1, files.superPillDat);
                    }
                }
                cell.bHasPill = 1;
                cell.bPillPresent = 1;
                cell.nPillFrame = RandomRange(0, sprite.GetFrameCount(0) - 1);
                cell.nPillNextFrame = 0;
                cell.rcPill = {cell.pt.x + 8, cell.pt.y + 8, cell.pt.x + 13, cell.pt.y + 13};
                ++m_nPillsLeft;
            }
        }
    }
    BuildBackground();
}

void CLevel::BuildBackground() {
    Surf_Destroy(m_pBackground);
    m_pBackground = nullptr;
    Surf_Destroy(m_pScreen);
    m_pScreen = nullptr;
    m_nPillCells = 0;
    m_bPillsChanged = true;
    for (PSurface*& frames : m_pPillFrames) {
        Surf_Destroy(frames);
        frames = nullptr;
    }
    // Tiles and pills that stay inside their own cell never overlap another
    // cell, so drawing all tiles first and the pills after them looks the
    // same as drawing cell by cell.
    for (int k = 0; k < GetFrameCount() && k < MAX_FRAMES; ++k) {
        const RECT f = GetFrameRect(k);
        if (f.right - f.left > CELL_SIZE || f.bottom - f.top > CELL_SIZE) return;
    }
    if ((m_sprPill.GetTimer() && !m_sprPill.FramesFit(CELL_SIZE, CELL_SIZE)) ||
        (m_sprSuperPill.GetTimer() && !m_sprSuperPill.FramesFit(CELL_SIZE, CELL_SIZE)))
        return;
    PSurface* bg = Surf_Create(VIDEO_WIDTH, VIDEO_HEIGHT);
    if (!bg || !m_pSurface) {
        Surf_Destroy(bg);
        return;
    }
    RECT box = {VIDEO_WIDTH, VIDEO_HEIGHT, 0, 0};
    for (int r = 0; r < MAZE_ROWS; ++r) {
        for (int c = 0; c < MAZE_COLS; ++c) {
            const MAZECELL& cell = m_cells[c][r];
            if (cell.nTile == TILE_INVISIBLE_WALL) continue;
            RECT src = GetFrameRect(cell.nTile);
            if (!HoldsRect(src)) continue;  // drawn alone it would show nothing either
            RECT dst = {cell.pt.x, cell.pt.y, cell.pt.x + src.right - src.left, cell.pt.y + src.bottom - src.top};
            if (!ClipRects(src, dst, SCREEN_RECT)) continue;
            Surf_BltFast(bg, dst.left, dst.top, m_pSurface, src, true);
            if (dst.left < box.left) box.left = dst.left;
            if (dst.top < box.top) box.top = dst.top;
            if (dst.right > box.right) box.right = dst.right;
            if (dst.bottom > box.bottom) box.bottom = dst.bottom;
        }
    }
    if (box.right <= box.left || box.bottom <= box.top) box = {0, 0, 0, 0};
    Surf_SetColorKey(bg, 0);
    m_pBackground = bg;
    m_rcBackground = box;
    Surf_FindKeyRuns(bg, box, &m_bgRuns);
    const RECT frames = m_sprGhostBox.GetFrameBounds();
    m_rcGhostBox = {kGhostBoxX, kGhostBoxY, kGhostBoxX + frames.right, kGhostBoxY + frames.bottom};
    RECT unused = m_rcGhostBox;
    if (!ClipRects(unused, m_rcGhostBox, SCREEN_RECT)) m_rcGhostBox = {0, 0, 0, 0};

    m_pScreen = Surf_Create(VIDEO_WIDTH, VIDEO_HEIGHT);
    if (!m_pScreen) return;  // every pass composes the screen whole
    Surf_BltFast(m_pScreen, 0, 0, bg, RECT{0, 0, bg->width, bg->height}, false);
    std::memset(m_nScreenFrame, -1, sizeof m_nScreenFrame);
    m_nScreenBoxAnim = m_nScreenBoxFrame = -1;
    const RECT& g = m_rcGhostBox;
    for (int r = 0; r < MAZE_ROWS; ++r) {
        for (int c = 0; c < MAZE_COLS; ++c) {
            MAZECELL& cell = m_cells[c][r];
            if (!cell.bHasPill) continue;
            const RECT cr = CellRect(cell);
            const bool underBox = cr.left < g.right && g.left < cr.right && cr.top < g.bottom && g.top < cr.bottom;
            const CPillSprite* sprite = cell.nTile == TILE_SUPER_PILL ? &m_sprSuperPill : &m_sprPill;
            m_pillCells[m_nPillCells++] = {&cell, sprite, &m_nScreenFrame[c][r], !underBox};
            // The first cell of a kind inside the screen gives its frames.
            const int kind = sprite == &m_sprPill ? 0 : 1;
            const int frames = sprite->GetFrameCount(0);
            const bool onScreen = cr.left >= 0 && cr.top >= 0 && cr.right <= VIDEO_WIDTH && cr.bottom <= VIDEO_HEIGHT;
            if (m_pPillFrames[kind] || !onScreen || frames <= 0 || !sprite->GetTimer()) continue;
            PSurface* strip = Surf_Create(CELL_SIZE * frames, CELL_SIZE);
            if (!strip) continue;
            const RECT stripRect = {0, 0, strip->width, strip->height};
            for (int f = 0; f < frames; ++f) {
                Surf_BltFast(strip, f * CELL_SIZE, 0, bg, cr, false);
                sprite->DrawFrameOn(strip, f * CELL_SIZE, 0, stripRect, f);
            }
            m_pPillFrames[kind] = strip;
        }
    }
}

void CLevel::ResetPills() {
    m_bPillsChanged = true;
    m_nPillsLeft = 0;
    for (int r = 0; r < MAZE_ROWS; ++r) {
        for (int c = 0; c < MAZE_COLS; ++c) {
            MAZECELL& cell = m_cells[c][r];
            if (cell.bHasPill) {
                cell.bPillPresent = 1;
                ++m_nPillsLeft;
            }
        }
    }
}

// At frame 1000 on level index 0, a draw of 500 shows the bonus from 1500 until 2100; on index 9
// it would go at 1650. The animation is set back because the last bonus may have ended on the gone
// one.
void CLevel::ScheduleBonus(int levelIndex) {
    m_nBonusState = BONUS_WAITING;
    m_sprBonus.SetAnimation(BONUS_ANIM_SHOWN, 0);
    m_nBonusAppear = Now() + RandomRange(300, 4000);
    m_nBonusExpire = m_nBonusAppear + Params(levelIndex).nBonusTime;
}

BonusEvent CLevel::UpdateBonus() {
    const int now = Now();
    if (m_nBonusState == BONUS_WAITING) {
        if (now >= m_nBonusAppear) {
            m_nBonusState = BONUS_SHOWN;
            return BONUS_APPEARED;
        }
    } else if (m_nBonusState == BONUS_SHOWN) {
        if (now >= m_nBonusExpire) {
            m_nBonusState = BONUS_GONE;
            m_sprBonus.SetAnimation(BONUS_ANIM_GONE, 0);
            return BONUS_EXPIRED;
        }
    }
    return BONUS_NO_CHANGE;
}

EatResult CLevel::Eat(const RECT& mouth) {
    // A pill the mouth overlaps lies in a cell around it (its eating rect is
    // inside its cell): only those are tried, in reading order.
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    CellSpan(mouth.left, mouth.right, MAZE_LEFT, MAZE_COLS, &c0, &c1);
    CellSpan(mouth.top, mouth.bottom, 0, MAZE_ROWS, &r0, &r1);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            MAZECELL& cell = m_cells[c][r];
            if (cell.bPillPresent && RectsOverlap(mouth, cell.rcPill)) {
                cell.bPillPresent = 0;
                m_bPillsChanged = true;
                --m_nPillsLeft;
                return cell.nTile == TILE_SUPER_PILL ? EAT_SUPER_PILL : EAT_PILL;
            }
        }
    }
    if (m_nBonusState == BONUS_SHOWN && RectsOverlap(mouth, kBonusRect)) {
        m_nBonusState = BONUS_GONE;
        m_sprBonus.SetAnimation(BONUS_ANIM_GONE, 0);
        return EAT_BONUS;
    }
    return EAT_NOTHING;
}

int CLevel::HitsWall(const RECT& rect) const {
    // A cell the rect overlaps (a corner of one inside the other, edges
    // included) meets it along both axes: only the cells around it are tried.
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    CellSpan(rect.left, rect.right, MAZE_LEFT, MAZE_COLS, &c0, &c1);
    CellSpan(rect.top, rect.bottom, 0, MAZE_ROWS, &r0, &r1);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const MAZECELL& cell = m_cells[c][r];
            if (!cell.bOpen && RectsOverlap(rect, CellRect(cell))) return 1;
        }
    }
    return 0;
}

void CLevel::DrawPills() {
    m_bPillsChanged = true;  // their frames step here
    for (int r = 0; r < MAZE_ROWS; ++r) {
        for (int c = 0; c < MAZE_COLS; ++c) {
            MAZECELL& cell = m_cells[c][r];
            if (!cell.bPillPresent) continue;
            const CPillSprite& sprite = cell.nTile == TILE_SUPER_PILL ? m_sprSuperPill : m_sprPill;
            sprite.DrawCell(cell.pt.x, cell.pt.y, SCREEN_RECT, cell.nPillFrame, cell.nPillNextFrame);
        }
    }
    if (m_nBonusState != BONUS_WAITING) m_sprBonus.Draw(kBonusX, kBonusY, SCREEN_RECT);
}

void CLevel::DrawScreen() {
    PSurface* back = m_pDisplay ? m_pDisplay->GetBackBuffer() : nullptr;
    if (!m_pBackground || !back || back->width != m_pBackground->width || back->height != m_pBackground->height) {
        if (m_pDisplay) m_pDisplay->Clear(0);
        Draw();
        return;
    }
    if (m_pScreen && Gfx_ComposeCaches()) {
        DrawKeptScreen(back);
        return;
    }
    // Draw's order is the ghost box, then the maze keyed over it; over a
    // black screen that is the maze copied (its key is black), the ghost box,
    // and the maze keyed again where the ghost box can be.
    const RECT whole = {0, 0, m_pBackground->width, m_pBackground->height};
    Surf_BltFast(back, 0, 0, m_pBackground, whole, false);
    m_sprGhostBox.Draw(kGhostBoxX, kGhostBoxY, SCREEN_RECT);
    const RECT& box = m_rcGhostBox;
    if (box.right > box.left && box.bottom > box.top) Surf_BltFast(back, box.left, box.top, m_pBackground, box, true);
    DrawPills();
}

void CLevel::MendPill(const PillCell& p, int frame) {
    const MAZECELL& cell = *p.cell;
    const int kind = p.sprite == &m_sprPill ? 0 : 1;
    const PSurface* strip = m_pPillFrames[kind];
    const RECT cr = CellRect(cell);
    if (strip && cr.left >= 0 && cr.top >= 0 && cr.right <= VIDEO_WIDTH && cr.bottom <= VIDEO_HEIGHT &&
        frame < strip->width / CELL_SIZE) {
        // Where either frame draws, from the cell in the new frame (or the
        // maze, for none): one copy. Every cell of a kind has the same tile.
        RECT area = {cr.right, cr.bottom, cr.left, cr.top};
        for (const int f : {int(*p.shown), frame}) {
            if (f < 0) continue;
            const RECT d = p.sprite->DrawnRect(cell.pt.x, cell.pt.y, f);
            if (d.left >= d.right) continue;
            area = {std::min(area.left, d.left), std::min(area.top, d.top), std::max(area.right, d.right),
                    std::max(area.bottom, d.bottom)};
        }
        if (area.left < area.right) {
            if (frame >= 0) {
                const RECT from = {area.left - cr.left + frame * CELL_SIZE, area.top - cr.top,
                                   area.right - cr.left + frame * CELL_SIZE, area.bottom - cr.top};
                Surf_BltFast(m_pScreen, area.left, area.top, strip, from, false);
            } else {
                Surf_BltFast(m_pScreen, area.left, area.top, m_pBackground, area, false);
            }
        }
        *p.shown = static_cast<int8_t>(frame);
        return;
    }
    // The maze back where the old frame drew (a pill is a few pixels of its
    // cell), then the new frame over it.
    if (*p.shown >= 0) {
        RECT to = p.sprite->DrawnRect(cell.pt.x, cell.pt.y, *p.shown);
        RECT from = to;
        if (to.left < to.right && ClipRects(from, to, SCREEN_RECT))
            Surf_BltFast(m_pScreen, to.left, to.top, m_pBackground, from, false);
    }
    if (frame >= 0) p.sprite->DrawFrameOn(m_pScreen, cell.pt.x, cell.pt.y, SCREEN_RECT, frame);
    *p.shown = static_cast<int8_t>(frame);
}

void CLevel::DrawKeptScreen(PSurface* back) {
    // Each pill as DrawPills would draw it: the frame it shows now, then its
    // step. Pills never overlap (each stays in its cell), so the kept ones
    // are in the kept screen in the frames they show now, and only those
    // under the ghost box are drawn after it, as DrawScreen draws them. The
    // kept screen is mended to a pill's next frame right after its step, so
    // a pass looks at the pills before the copy only when one was eaten,
    // came back or stepped elsewhere, and after it only when one is due.
    const bool changed = m_bPillsChanged;
    if (changed) {
        for (int i = 0; i < m_nPillCells; ++i) {
            const PillCell& p = m_pillCells[i];
            if (!p.kept) continue;
            MAZECELL& cell = *p.cell;
            const int shown = cell.bPillPresent ? p.sprite->CellFrame(cell.nPillFrame) : -1;
            if (shown != *p.shown) MendPill(p, shown);
        }
        m_bPillsChanged = false;
    }
    // The ghost box under the maze is kept too: composed again in its box
    // (the maze copied, the box's frame, the maze keyed over it) when it
    // shows another frame. No kept pill lies in the box.
    const RECT& box = m_rcGhostBox;
    if (box.right > box.left && box.bottom > box.top) {
        const int anim = m_sprGhostBox.GetAnimation(), frame = m_sprGhostBox.GetFrame();
        if (anim != m_nScreenBoxAnim || frame != m_nScreenBoxFrame) {
            Surf_BltFast(m_pScreen, box.left, box.top, m_pBackground, box, false);
            m_sprGhostBox.DrawOn(m_pScreen, kGhostBoxX, kGhostBoxY, SCREEN_RECT);
            Surf_BltFast(m_pScreen, box.left, box.top, m_pBackground, box, true);
            m_nScreenBoxAnim = anim;
            m_nScreenBoxFrame = frame;
        } else {
            m_sprGhostBox.DrawOn(nullptr, kGhostBoxX, kGhostBoxY, SCREEN_RECT);  // its step alone
        }
        Surf_BltFast(back, 0, 0, m_pScreen, RECT{0, 0, m_pScreen->width, m_pScreen->height}, false);
    } else {
        Surf_BltFast(back, 0, 0, m_pScreen, RECT{0, 0, m_pScreen->width, m_pScreen->height}, false);
        m_sprGhostBox.Draw(kGhostBoxX, kGhostBoxY, SCREEN_RECT);  // where it shows nothing on the screen
    }
    for (int i = 0; i < m_nPillCells; ++i) {
        const PillCell& p = m_pillCells[i];
        if (p.kept || !p.cell->bPillPresent) continue;
        p.sprite->DrawCell(p.cell->pt.x, p.cell->pt.y, SCREEN_RECT, p.cell->nPillFrame, p.cell->nPillNextFrame);
    }
    // The kept pills' steps (nothing happens before a frame's end).
    const int32_t pillNow = m_sprPill.GetTimer() ? m_sprPill.GetTimer()->GetFrameCount() : 0;
    const int32_t superNow = m_sprSuperPill.GetTimer() ? m_sprSuperPill.GetTimer()->GetFrameCount() : 0;
    if (changed || pillNow >= m_nPillsDue[0] || superNow >= m_nPillsDue[1]) {
        m_nPillsDue[0] = m_nPillsDue[1] = INT32_MAX;
        for (int i = 0; i < m_nPillCells; ++i) {
            const PillCell& p = m_pillCells[i];
            MAZECELL& cell = *p.cell;
            if (!p.kept || *p.shown < 0) continue;  // a kept pill shows exactly when present
            const bool super = p.sprite != &m_sprPill;
            if ((super ? superNow : pillNow) >= cell.nPillNextFrame) {
                p.sprite->StepCell(cell.nPillFrame, cell.nPillNextFrame);
                if (cell.nPillFrame != *p.shown) MendPill(p, cell.nPillFrame);
            }
            int32_t& due = m_nPillsDue[super ? 1 : 0];
            if (cell.nPillNextFrame < due) due = cell.nPillNextFrame;
        }
    }
    if (m_nBonusState != BONUS_WAITING) m_sprBonus.Draw(kBonusX, kBonusY, SCREEN_RECT);
}

void CLevel::Draw() {
    m_bPillsChanged = true;  // the pills' frames step here
    m_sprGhostBox.Draw(kGhostBoxX, kGhostBoxY, SCREEN_RECT);
    if (m_pBackground && m_pDisplay && m_pDisplay->GetBackBuffer()) {
        Surf_BltKeyRuns(m_pDisplay->GetBackBuffer(), m_rcBackground.left, m_rcBackground.top, m_pBackground,
                        m_bgRuns);
        DrawPills();
        return;
    }
    for (int r = 0; r < MAZE_ROWS; ++r) {
        for (int c = 0; c < MAZE_COLS; ++c) {
            MAZECELL& cell = m_cells[c][r];
            if (cell.nTile == TILE_INVISIBLE_WALL) continue;
            DrawFrame(cell.nTile, cell.pt.x, cell.pt.y, SCREEN_RECT);
            if (cell.bPillPresent) {
                const CPillSprite& sprite =
                    cell.nTile == TILE_SUPER_PILL ? m_sprSuperPill : m_sprPill;
                sprite.DrawCell(cell.pt.x, cell.pt.y, SCREEN_RECT, cell.nPillFrame,
                                cell.nPillNextFrame);
            }
        }
    }
    if (m_nBonusState != BONUS_WAITING) m_sprBonus.Draw(kBonusX, kBonusY, SCREEN_RECT);
}

void CLevel::DrawFlashing() {
    m_sprGhostBox.Draw(kGhostBoxX, kGhostBoxY, SCREEN_RECT);
    const int now = Now();
    // If the first call after construction comes at frame 700, the flag turns on and cells show
    // their own tiles up to 709; from 710 open cells show TILE_FLASH for ten frames, and so on.
    if (now >= m_nNextFlash) {
        m_bFlashOn = !m_bFlashOn;
        m_nNextFlash = now + kFlashFrames;
    }
    for (int r = 0; r < MAZE_ROWS; ++r) {
        for (int c = 0; c < MAZE_COLS; ++c) {
            const MAZECELL& cell = m_cells[c][r];
            const int tile = (cell.bOpen && !m_bFlashOn) ? TILE_FLASH : cell.nTile;
            DrawFrame(tile, cell.pt.x, cell.pt.y, SCREEN_RECT);
        }
    }
}

// Once loaded, the ring holds only walls and invisible walls, so there are no pills to draw here.
void CLevel::DrawBorder() {
    for (int r = 0; r < MAZE_ROWS; ++r) {
        for (int c = 0; c < MAZE_COLS; ++c) {
            if (!OnOuterRing(c, r)) continue;
            const MAZECELL& cell = m_cells[c][r];
            DrawFrame(cell.nTile, cell.pt.x, cell.pt.y, SCREEN_RECT);
        }
    }
}

void CLevel::Release() {
    Surf_Destroy(m_pBackground);
    m_pBackground = nullptr;
    Surf_Destroy(m_pScreen);
    m_pScreen = nullptr;
    m_nPillCells = 0;
    for (PSurface*& frames : m_pPillFrames) {
        Surf_Destroy(frames);
        frames = nullptr;
    }
    CFrameSheet::Release();
    m_sprPill.Release();
    m_sprSuperPill.Release();
    m_sprBonus.Release();
    // Released here too, so no surface of the maze outlives the display.
    m_sprGhostBox.Release();
}
