/*
 * Runs the whole game in a scratch directory under a test's control and judges the picture it
 * draws. TestMaze builds a maze as text, which WriteMaze puts in place of the level file before
 * Run starts the game. During Run the pass watch calls Hook after each pass; OnPass records the
 * probe and the sounds, then lets the test's driver press keys, steer or stop. The oracles read
 * the font and art sheets from disk by themselves and compare their pixels with a 640 x 480 frame.
 */
#include "common/FatalTrap.h"
#include "game/GameRig.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <queue>
#include <sstream>
#include <stdexcept>

#include "gfx/Dib.h"
#include "platform/InputDevice.h"

namespace fs = std::filesystem;

// TestMaze ------------------------------------------------------------------

TestMaze::TestMaze() {
    // A new maze is solid, so a test opens just the cells it needs. Row 0 gets '7' and the rest
    // '1'; Open treats both as walls.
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

// The one open cell above the box, (13, 9), keeps its '1' neighbours to the left, right and above,
// so whatever leaves the box there can go no further.
void TestMaze::AddTrapBox() {
    for (int r = 10; r <= 12; ++r) Row(r, 12, 14, '7');
    Set(13, 9, '5');
}

// Unlike the trap box, this leaves a closed loop one cell wide around the box, through columns 11
// and 15 and rows 9 and 13.
void TestMaze::AddRingBox() {
    for (int r = 10; r <= 12; ++r) Row(r, 12, 14, '7');
    Row(9, 11, 15, '5');
    Row(13, 11, 15, '5');
    Col(11, 9, 13, '5');
    Col(15, 9, 13, '5');
}

TestMaze TestMaze::Lane() {
    TestMaze m;
    for (int r = 10; r <= 12; ++r) m.Row(r, 12, 14, '7');
    m.Row(19, 9, 17, '5');
    m.Col(9, 3, 19, '5');
    m.Col(17, 3, 19, '5');
    m.Row(3, 9, 17, '5');
    m.Row(7, 9, 13, '5');
    m.Col(13, 3, 9, '5');
    m.Set(12, 19, '6');
    // The pill at (1, 1) is walled in on all four sides. It cannot be eaten, so the level does not
    // clear while a test runs.
    m.Set(13, 5, '6');
    m.Set(1, 1, '0');
    return m;
}

// PassRecord ----------------------------------------------------------------

bool PassRecord::Has(int index, int event) const { return Count(index, event) > 0; }

int PassRecord::Count(int index, int event) const {
    int n = 0;
    for (const PassSound& s : sounds)
        if (s.index == index && s.event == event) ++n;
    return n;
}

// GameRig -------------------------------------------------------------------

namespace {

// Run builds each game here with placement new and ends it with an explicit destructor call. The
// storage is shared, so two rigs must not run at the same time.
alignas(CGame) unsigned char g_gameStorage[sizeof(CGame)];
}  // namespace

bool OnCell(int x, int y, int* col, int* row) {
    if ((x - MAZE_LEFT) % CELL_SIZE != 0 || y % CELL_SIZE != 0) return false;
    *col = (x - MAZE_LEFT) / CELL_SIZE;
    *row = y / CELL_SIZE;
    return true;
}

GameRig::GameRig() {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/vx-rig-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) throw std::runtime_error("cannot make a scratch directory");
    m_dir = made;
    fs::copy(fs::path(VX_RUN_DIR) / "data", fs::path(m_dir) / "data", fs::copy_options::recursive);
}

GameRig::~GameRig() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(m_dir, ec);
}

CGame& GameRig::Game() {
    if (!m_game) throw std::logic_error("the game runs only inside Run");
    return *m_game;
}

void GameRig::WriteMaze(const TestMaze& maze) {
    m_maze = maze;
    std::ofstream out(m_dir + "/data/level.dat", std::ios::binary | std::ios::trunc);
    out << maze.Text();
}

// At most one key is held through the rig: the previous one is released first. The Return key that
// OnPass presses is not tracked here.
void GameRig::Hold(int scanCode) {
    if (m_heldKey == scanCode) return;
    ReleaseKeys();
    Headless_SetKey(scanCode, true);
    m_heldKey = scanCode;
}

void GameRig::ReleaseKeys() {
    if (m_heldKey >= 0) Headless_SetKey(m_heldKey, false);
    m_heldKey = -1;
}

// Call this once per pass until it returns true. It searches the copy of the maze that WriteMaze
// kept, so that maze must be the one in play. Between cells it lets go of the keys and decides
// nothing.
bool GameRig::SteerTo(const PassProbe& probe, int col, int row) {
    int pc = 0, pr = 0;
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
            // Open comes first because it rejects cells outside the maze, which would index past
            // the end of dist.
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
        // Of several shortest ways the current direction wins: heading up with left and up equally
        // short, left is found first, then up replaces it.
        if (best == DIR_NONE || d == current) best = d;
    }
    static const int kKeys[5] = {-1, SC_LEFT, SC_UP, SC_DOWN, SC_RIGHT};
    if (best == current)
        ReleaseKeys();
    else
        Hold(kKeys[best]);
    return false;
}

// Seeds rand() so that its next value modulo 3701 is delay - 300. Delays from 300 to 4000 can be
// met; others try all the seeds and then throw. No other rand() call may come before the one that
// draws the delay.
void GameRig::ForceBonusDelay(int delay) {
    const int wanted = delay - 300;
    for (unsigned seed = 1; seed < 50000000u; ++seed) {
        std::srand(seed);
        if (std::rand() % 3701 == wanted) {
            // The test above used up the first value, so the seed is set again to make that value
            // come next.
            std::srand(seed);
            return;
        }
    }
    throw std::runtime_error("no seed gives that bonus delay");
}

void GameRig::Hook(const PassProbe& probe, const PassSound* sounds, int count, void* context) {
    static_cast<GameRig*>(context)->OnPass(probe, sounds, count);
}

void GameRig::OnPass(const PassProbe& probe, const PassSound* sounds, int count) {
    PassRecord rec;
    rec.probe = probe;
    rec.sounds.assign(sounds, sounds + count);
    // The record is stored before the driver runs, so Passes().back() is the current pass inside a
    // driver.
    m_passes.push_back(rec);
    const int pass = PassCount();
    if (pass == 1) Headless_SetKey(SC_RETURN, true);
    if (pass == 2) Headless_SetKey(SC_RETURN, false);
    if (m_driver) m_driver(*this, probe);
    if (m_stop || pass >= m_maxPasses) Headless_RequestClose();
}

void GameRig::Run(const Driver& driver, int maxPasses) {
    m_driver = driver;
    m_maxPasses = maxPasses;
    m_stop = false;
    m_heldKey = -1;
    m_passes.clear();
    // Room for all the passes up front keeps references to earlier records valid while later ones
    // are added.
    m_passes.reserve(static_cast<size_t>(maxPasses) + 1);

    Headless_Reset();
    Sys_SetFatalHook(ThrowFatal);
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) throw std::runtime_error("getcwd failed");
    // Relative paths now lead into the scratch copy of the data, where WriteMaze put its level.
    if (chdir(m_dir.c_str()) != 0) throw std::runtime_error("chdir failed");

    m_game = new (g_gameStorage) CGame;
    PassWatch_Start(m_game, &GameRig::Hook, this);
    std::string failure;
    try {
        m_game->Init();
        m_game->MainLoop();
    } catch (const std::exception& e) {
        // The failure is kept as text so that the watch, the game, the clock and the directory are
        // put back before it is thrown on.
        failure = e.what();
    }
    PassWatch_Stop();
    m_game->~CGame();
    m_game = nullptr;

    Sys_SetFatalHook(nullptr);
    Headless_Reset();
    if (chdir(cwd) != 0) failure += " (and chdir back failed)";
    if (!failure.empty()) throw std::runtime_error("the game ended with: " + failure);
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
        // A carriage return left on the "Chars=" line would count as the last character, which
        // Shows uses for unknown ones.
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
    // The copy below reads stride * h bytes at most, so a file with fewer is refused.
    if (static_cast<uint64_t>(stride) * h > dib.GetBitsSize()) return false;
    pixels->assign(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        // A positive height means rows stored bottom-up: with h = 3, output row 0 comes from
        // stored row 2.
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
            if (px < 0 || py < 0 || px >= 640 || py >= 480) continue;
            if (frame[py * 640 + px] != v) return false;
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
        // Unknown characters take the last glyph. With no characters at all, size() - 1 wraps to
        // the largest size_t and the next check returns false.
        if (g == std::string::npos) g = m_chars.size() - 1;
        if (g >= m_rects.size()) return false;
        const Glyph& r = m_rects[g];
        if (!SheetShows(m_pixels, m_width, m_height, r.x, r.y, r.w, r.h, frame, x, y, &opaque)) return false;
        x += r.w;
    }
    // Transparent pixels match any picture, so text without one visible pixel does not count as
    // shown.
    return opaque > 0;
}

ArtOracle::ArtOracle(const std::string& dir, const char* name) {
    const std::string base = dir + "/" + name;
    m_rects = ReadRects<Rect>(base + ".dat", nullptr);
    if (!ReadImage(base + ".bmp", &m_pixels, &m_width, &m_height)) m_rects.clear();
}

// Returns the lowest matching index, so of two frames that look alike on screen the first is
// reported.
int ArtOracle::FrameShown(const uint8_t* frame, int x, int y) const {
    if (!frame) return -1;
    for (int k = 0; k < FrameCount(); ++k) {
        const Rect& r = m_rects[k];
        int opaque = 0;
        if (SheetShows(m_pixels, m_width, m_height, r.x, r.y, r.w, r.h, frame, x, y, &opaque) && opaque > 0) return k;
    }
    return -1;
}
