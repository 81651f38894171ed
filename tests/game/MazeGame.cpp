/*
 * Builds text mazes for the game, plays them with simulated keys, and tells from frame pixels what
 * the screen shows. A TestMaze is edited first, then WriteMaze stores it both as level data and as
 * the copy SteerTo searches, so the two agree; Run comes after that and hands the driver the probe
 * of each pass. Steering goes through one held key, recorded in m_heldKey. ForceBonusDelay works
 * through a process-wide random hook, which Run removes when it ends. The oracles stand apart from
 * play: they load a sheet and its rectangles from disk and compare them with a 640 x 480 frame.
 */
#include "support/FatalTrap.h"
#include "game/MazeGame.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <queue>
#include <sstream>
#include <stdexcept>

#include "core/Random.h"
#include "gfx/Dib.h"
#include "platform/InputDevice.h"

namespace fs = std::filesystem;

// TestMaze ------------------------------------------------------------------

TestMaze::TestMaze() {
    for (int r = 0; r < MAZE_ROWS; ++r)
        for (int c = 0; c < MAZE_COLS; ++c) cells[r][c] = r == 0 ? '7' : '1';
}

void TestMaze::Row(int row, int fromCol, int toCol, char code) {
    for (int c = fromCol; c <= toCol; ++c) cells[row][c] = code;
}

void TestMaze::Col(int col, int fromRow, int toRow, char code) {
    for (int r = fromRow; r <= toRow; ++r) cells[r][col] = code;
}

bool TestMaze::Open(int col, int row) const {
    // The range test comes before the cell access, so a search may ask about neighbours beyond the
    // edge and gets a wall.
    if (col < 0 || col >= MAZE_COLS || row < 0 || row >= MAZE_ROWS) return false;
    const char c = cells[row][col];
    return c != '1' && c != '7';
}

std::string TestMaze::Text() const {
    std::string text;
    for (int r = 0; r < MAZE_ROWS; ++r) {
        for (int c = 0; c < MAZE_COLS; ++c) {
            if (c > 0) text += '\t';
            text += cells[r][c];
        }
        text += '\n';
    }
    return text;
}

void TestMaze::AddTrapBox() {
    for (int r = 10; r <= 12; ++r) Row(r, 12, 14, '7');
    Set(13, 9, '5');
}

void TestMaze::AddRingBox() {
    for (int r = 10; r <= 12; ++r) Row(r, 12, 14, '7');
    Row(9, 11, 15, '5');
    Row(13, 11, 15, '5');
    Col(11, 9, 13, '5');
    Col(15, 9, 13, '5');
}

TestMaze TestMaze::Lane() {
    TestMaze m;
    // Later writes win where shapes cross: row 19 is opened as '5' before its super pill is set,
    // and column 13 before the one at (13, 5).
    for (int r = 10; r <= 12; ++r) m.Row(r, 12, 14, '7');
    m.Row(19, 9, 17, '5');
    m.Col(9, 3, 19, '5');
    m.Col(17, 3, 19, '5');
    m.Row(3, 9, 17, '5');
    m.Row(7, 9, 13, '5');
    m.Col(13, 3, 9, '5');
    m.Set(12, 19, '6');
    m.Set(13, 5, '6');
    m.Set(1, 1, '0');
    return m;
}

// MazeGame -------------------------------------------------------------------

bool OnCell(int x, int y, int* col, int* row) {
    // Only x has an offset. With an offset of 50 and cells of 20, x = 210 gives column 8 and x =
    // 214 is refused. On false the outputs stay unwritten.
    if ((x - MAZE_LEFT) % CELL_SIZE != 0 || y % CELL_SIZE != 0) return false;
    *col = (x - MAZE_LEFT) / CELL_SIZE;
    *row = y / CELL_SIZE;
    return true;
}

void MazeGame::WriteMaze(const TestMaze& maze) {
    m_maze = maze;
    m_runner.WriteData("level.dat", maze.Text());
}

void MazeGame::Hold(int scanCode) {
    // Asking for the same key again leaves it down with no new press, so a driver may call this
    // after each pass.
    if (m_heldKey == scanCode) return;
    ReleaseKeys();
    Headless_SetKey(scanCode, true);
    m_heldKey = scanCode;
}

void MazeGame::ReleaseKeys() {
    if (m_heldKey >= 0) Headless_SetKey(m_heldKey, false);
    m_heldKey = -1;
}

bool MazeGame::SteerTo(const PassProbe& probe, int col, int row) {
    int pc = 0, pr = 0;
    // Turns are chosen only on an exact cell; in between no key is held, and the player is left to
    // its direction.
    if (!OnCell(probe.player.x, probe.player.y, &pc, &pr)) {
        ReleaseKeys();
        return false;
    }
    if (pc == col && pr == row) {
        ReleaseKeys();
        return true;
    }
    // Distances from the target over open cells.
    int dist[MAZE_ROWS][MAZE_COLS];
    // The search runs from the target, so one sweep gives the player's neighbours comparable
    // distances. INT_MAX means not reached.
    for (auto& line : dist)
        for (int& d : line) d = INT_MAX;
    std::queue<std::pair<int, int>> todo;
    dist[row][col] = 0;
    todo.push({col, row});
    static const int kDx[5] = {0, -1, 0, 0, 1};  // DIR_NONE, LEFT, UP, DOWN, RIGHT
    static const int kDy[5] = {0, 0, -1, 1, 0};
    while (!todo.empty()) {
        const auto [c, r] = todo.front();
        todo.pop();
        for (int d = 1; d <= 4; ++d) {
            const int nc = c + kDx[d], nr = r + kDy[d];
            // The queue hands out cells in order of distance, so the first visit is the shortest
            // and each cell enters once. Open goes first because it guards the index into dist.
            if (m_maze.Open(nc, nr) && dist[nr][nc] == INT_MAX) {
                dist[nr][nc] = dist[r][c] + 1;
                todo.push({nc, nr});
            }
        }
    }
    if (dist[pr][pc] == INT_MAX) {
        ReleaseKeys();
        return false;
    }
    int best = DIR_NONE;
    const int current = probe.player.dir;
    for (int d = 1; d <= 4; ++d) {
        const int nc = pc + kDx[d], nr = pr + kDy[d];
        if (!m_maze.Open(nc, nr) || dist[nr][nc] != dist[pr][pc] - 1) continue;
        // Among equally short ways the current direction wins, else the first in d order. With up
        // and right both one step nearer, a player moving right goes on right; one standing still
        // goes up.
        if (best == DIR_NONE || d == current) best = d;
    }
    static const int kKeys[5] = {-1, SC_LEFT, SC_UP, SC_DOWN, SC_RIGHT};
    if (best == current)
        ReleaseKeys();
    else
        Hold(kKeys[best]);
    return false;
}

namespace {
int g_forcedDelay = 0;

int ForcedDraw(int a, int b) {
    // The hook comes off before RandomRange is called, which would otherwise lead back here. It
    // goes on again after other draws, but not after the 300 to 4000 one, so the delay is forced
    // once.
    SetRandomDraw(nullptr);
    const int drawn = (a == 300 && b == 4000) ? g_forcedDelay : RandomRange(a, b);
    if (!(a == 300 && b == 4000)) SetRandomDraw(ForcedDraw);
    return drawn;
}
}  // namespace

void MazeGame::ForceBonusDelay(int delay) {
    g_forcedDelay = delay;
    SetRandomDraw(ForcedDraw);
}

void MazeGame::Run(const Driver& driver, int maxPasses) {
    m_heldKey = -1;
    try {
        m_runner.Run(maxPasses, [&](int pass, const PassProbe& probe) {
            // Return is down for one pass only, and is set directly, so m_heldKey knows nothing of
            // it.
            if (pass == 1) Headless_SetKey(SC_RETURN, true);
            if (pass == 2) Headless_SetKey(SC_RETURN, false);
            if (driver) driver(*this, probe);
        });
    } catch (const std::exception& e) {
        // The hook outlives this object, so both ways out clear it; a forced delay that was never
        // drawn would otherwise reach the next game.
        SetRandomDraw(nullptr);
        throw std::runtime_error(std::string("the game ended with: ") + e.what());
    }
    SetRandomDraw(nullptr);
}

// Oracles -------------------------------------------------------------------

namespace {
// Rectangles of a frame .dat: every line of at least four integers.
template <typename R>
std::vector<R> ReadRects(const std::string& path, std::string* chars) {
    std::vector<R> rects;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // With CRLF line ends the carriage return would otherwise count as one more character of
        // the font.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (chars && line.rfind("Chars=", 0) == 0) {
            *chars = line.substr(6);
            continue;
        }
        if (line.empty() || line[0] < '0' || line[0] > '9') continue;
        std::istringstream ss(line);
        int v[4];
        if (ss >> v[0] >> v[1] >> v[2] >> v[3]) rects.push_back(R{v[0], v[1], v[2], v[3]});
    }
    return rects;
}

// The 8-bit image top-down; false when it cannot be read.
bool ReadImage(const std::string& path, std::vector<uint8_t>* pixels, int* width, int* height) {
    CDib dib;
    if (!dib.Load(path.c_str()) || dib.GetBitCount() != 8) return false;
    const int w = dib.GetWidth();
    const int h = dib.GetHeight() < 0 ? -dib.GetHeight() : dib.GetHeight();
    const int stride = dib.GetBytesPerLine();
    // The product is taken in 64 bits and checked before any row is copied, so a short file is
    // refused.
    if (static_cast<uint64_t>(stride) * h > dib.GetBitsSize()) return false;
    pixels->assign(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        // A positive height means the rows are stored bottom-up: with h = 10, output row 0 comes
        // from stored row 9. The stride may exceed the width through padding, so rows are copied
        // singly.
        const int src = dib.GetHeight() < 0 ? y : h - 1 - y;
        std::memcpy(pixels->data() + static_cast<size_t>(y) * w, dib.GetBits() + static_cast<size_t>(src) * stride,
                    static_cast<size_t>(w));
    }
    *width = w;
    *height = h;
    return true;
}

// Every opaque pixel of the sheet rectangle (rx, ry, w, h) shows at (x, y);
// at least one is opaque and on screen.
bool SheetShows(const std::vector<uint8_t>& sheet, int sheetW, int sheetH, int rx, int ry, int w, int h,
                const uint8_t* frame, int x, int y, int* opaque) {
    for (int gy = 0; gy < h; ++gy) {
        for (int gx = 0; gx < w; ++gx) {
            const int sx = rx + gx, sy = ry + gy;
            if (sx < 0 || sy < 0 || sx >= sheetW || sy >= sheetH) return false;
            const uint8_t v = sheet[static_cast<size_t>(sy) * sheetW + sx];
            if (v == 0) continue;
            const int px = x + gx, py = y + gy;
            // Pixels off screen are passed over and not counted, so a partly clipped picture can
            // still match.
            if (px < 0 || py < 0 || px >= 640 || py >= 480) continue;
            if (frame[py * 640 + px] != v) return false;
            // The count adds up over calls; the caller sets it to zero and decides whether none is
            // a failure.
            ++*opaque;
        }
    }
    return true;
}
}  // namespace

FontOracle::FontOracle(const std::string& dir, const char* name) {
    const std::string base = dir + "/" + name;
    m_rects = ReadRects<Glyph>(base + ".dat", &m_chars);
    if (!ReadImage(base + ".bmp", &m_pixels, &m_width, &m_height)) m_rects.clear();
}

bool FontOracle::Shows(const uint8_t* frame, int x, int y, const std::string& text) const {
    if (!frame || !Loaded()) return false;
    int opaque = 0;
    for (char ch : text) {
        size_t g = m_chars.find(ch);
        // A character the font lacks is looked up as the last one in its list. Loaded has ruled
        // out an empty list.
        if (g == std::string::npos) g = m_chars.size() - 1;
        if (g >= m_rects.size()) return false;
        const Glyph& r = m_rects[g];
        if (!SheetShows(m_pixels, m_width, m_height, r.x, r.y, r.w, r.h, frame, x, y, &opaque)) return false;
        x += r.w;
    }
    // Text with no visible pixel, such as an empty string, is not taken as shown.
    return opaque > 0;
}

ArtOracle::ArtOracle(const std::string& dir, const char* name) {
    const std::string base = dir + "/" + name;
    m_rects = ReadRects<Rect>(base + ".dat", nullptr);
    if (!ReadImage(base + ".bmp", &m_pixels, &m_width, &m_height)) m_rects.clear();
}

int ArtOracle::FrameShown(const uint8_t* frame, int x, int y) const {
    if (!frame) return -1;
    for (int k = 0; k < FrameCount(); ++k) {
        const Rect& r = m_rects[k];
        int opaque = 0;
        // The lowest matching index wins, and a wholly transparent frame never matches, though it
        // contradicts no pixel.
        if (SheetShows(m_pixels, m_width, m_height, r.x, r.y, r.w, r.h, frame, x, y, &opaque) && opaque > 0) return k;
    }
    return -1;
}
