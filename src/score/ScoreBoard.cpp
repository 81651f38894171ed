#include "score/ScoreBoard.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "core/FatalError.h"
#include "core/FrameTimer.h"
#include "gfx/BitmapFont.h"
#include "gfx/DatFile.h"
#include "input/Keyboard.h"
#include "input/Keys.h"
#include "platform/File.h"
#include "platform/FileLock.h"

namespace {
constexpr int kEntryRepeat = 20;  // frames between repeats of a held key in name entry
constexpr char kZeros[] = "0000000";

// The parameter is 64 bits wide so that a large value is compared before it is narrowed: 10000000
// gives 9999999, -5 gives 0.
int32_t ClampScore(int64_t score) {
    if (score < 0) return 0;
    if (score > SCORE_MAX) return SCORE_MAX;
    return static_cast<int32_t>(score);
}

void ClearRow(HISCORE& row) {
    row.strName.clear();
    row.nScore = 0;
    row.strScore = kZeros;
}

bool SameRows(const HISCORE* a, const HISCORE* b) {
    for (int i = 0; i < HISCORE_COUNT; ++i)
        if (a[i].nScore != b[i].nScore || a[i].strName != b[i].strName) return false;
    return true;
}

// The insertion rule: the first row whose score is strictly less takes the
// new one, the rows below move down and the last drops out. -1 when no row
// is less. `tags` move with the rows.
int InsertRow(HISCORE* table, int32_t* tags, int32_t score, int32_t tag) {
    int i = 0;
    while (i < HISCORE_COUNT && table[i].nScore >= score) ++i;
    if (i == HISCORE_COUNT) return -1;
    for (int j = HISCORE_COUNT - 1; j > i; --j) {
        std::swap(table[j], table[j - 1]);
        std::swap(tags[j], tags[j - 1]);
    }
    table[i].nScore = score;
    CScoreBoard::FormatScore(score, table[i].strScore);
    table[i].strName.clear();
    tags[i] = tag;
    return i;
}
}  // namespace

CScoreBoard::CScoreBoard()
    : m_pTimer(nullptr),
      m_pKeyboard(nullptr),
      m_pFont(nullptr),
      m_pBonusFont(nullptr),
      m_nNewEntry(0),
      m_nInserted(0),
      m_nStamp(0),
      m_nScore(0),
      m_strScore(kZeros),
      m_nLives(3),
      m_strLives("3"),
      m_nNextLife(EXTRA_LIFE_STEP) {
    for (HISCORE& row : m_table) ClearRow(row);
    for (HISCORE& row : m_onDisk) ClearRow(row);
    for (int32_t& tag : m_nUnsaved) tag = 0;
    m_strName.reserve(HISCORE_NAME_MAX);
    m_strLives.reserve(15);  // any count DrawLives writes
    m_strKeyChar.reserve(1);  // a key's character is copied in here: no allocation while typing
}

CScoreBoard::~CScoreBoard() { Release(); }

void CScoreBoard::FormatScore(int64_t score, std::string& text) {
    // Always zero-filled, so a smaller number never shows digits of a bigger one.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%07d", static_cast<int>(ClampScore(score)));  // 7 digits after the clamp
    text.assign(digits, 7);  // fits the string's own buffer: no allocation
}

void CScoreBoard::Load(CFrameTimer* timer, CKeyboard* keyboard, CBitmapFont* font, CBitmapFont* bonusFont,
                       const char* path) {
    m_pTimer = timer;
    if (!keyboard) FatalError("Keyboard has not been initialized!");
    m_pKeyboard = keyboard;
    if (!font) FatalError("Font has not been initialized!");
    m_pFont = font;
    if (!bonusFont) FatalError("Bonus Font has not been initialized!");
    m_pBonusFont = bonusFont;
    const std::string file = path ? path : "";
    PFile in;
    OpenDataFile(in, file.c_str(), true, TEXT_FILE_MAX);
    m_strPath = file;
    ReadRows(in, m_table);
    in.Close();
    for (int i = 0; i < HISCORE_COUNT; ++i) {
        m_onDisk[i] = m_table[i];
        m_nUnsaved[i] = 0;
    }
    m_nInserted = 0;
    m_strNativePath = File_NativePath(m_strPath.c_str());
    m_nStamp = File_Stamp(m_strNativePath);
    // Said once now rather than at every save: the scores of this run then
    // live only until it ends.
    std::string reason;
    if (!File_CanReplace(m_strPath.c_str(), &reason))
        std::fprintf(stderr, "Vornix: %s cannot be saved! (%s: %s) New high scores last only until the game ends.\n",
                     m_strPath.c_str(), File_NativePath(m_strPath.c_str(), true).c_str(), reason.c_str());
}

void CScoreBoard::ReadRows(PFile& in, HISCORE* table) {
    // Rows the file does not have stay empty with score 0.
    for (int i = 0; i < HISCORE_COUNT; ++i) ClearRow(table[i]);
    char line[DAT_LINE_SIZE];  // the rest of a longer line is cut
    for (int i = 0; i < HISCORE_COUNT; ++i) {
        HISCORE& row = table[i];
        if (!in.ReadLine(line, sizeof line)) break;
        const char* tab = std::strchr(line, '\t');
        if (tab) {
            row.strName.assign(line, static_cast<size_t>(tab - line));
            row.nScore = ClampScore(DatToInt(tab + 1));
        } else {
            row.nScore = ClampScore(DatToInt(line));
        }
        FormatScore(row.nScore, row.strScore);
    }
}

bool CScoreBoard::HasUnsaved() const {
    for (int32_t tag : m_nUnsaved)
        if (tag) return true;
    return false;
}

void CScoreBoard::MergeInto(const HISCORE* disk) {
    // This game's unsaved rows, in the order they were inserted, go into
    // the table on disk as if they had been inserted there.
    HISCORE merged[HISCORE_COUNT];
    int32_t tags[HISCORE_COUNT] = {};
    for (int i = 0; i < HISCORE_COUNT; ++i) merged[i] = disk[i];
    const int entryTag = m_nNewEntry >= 0 && m_nNewEntry < HISCORE_COUNT ? m_nUnsaved[m_nNewEntry] : 0;
    int newEntry = entryTag ? -1 : m_nNewEntry;
    for (int32_t tag = 1; tag <= m_nInserted; ++tag) {
        for (int i = 0; i < HISCORE_COUNT; ++i) {
            if (m_nUnsaved[i] != tag) continue;
            const int at = InsertRow(merged, tags, m_table[i].nScore, tag);
            if (at >= 0) merged[at].strName = m_table[i].strName;
        }
    }
    for (int i = 0; i < HISCORE_COUNT; ++i) {
        m_table[i] = merged[i];
        m_nUnsaved[i] = tags[i];
        if (entryTag && tags[i] == entryTag) newEntry = i;
    }
    m_nNewEntry = newEntry;  // -1: the row being named did not stay in the table
}

void CScoreBoard::Refresh() {
    if (m_strNativePath.empty()) return;
    const uint64_t stamp = File_Stamp(m_strNativePath);
    if (stamp == m_nStamp) return;
    m_nStamp = stamp;
    PFile in;
    if (in.OpenRead(m_strPath.c_str(), true, TEXT_FILE_MAX) != FILE_OPENED) return;
    HISCORE disk[HISCORE_COUNT];
    ReadRows(in, disk);
    in.Close();
    if (SameRows(disk, m_onDisk)) return;
    MergeInto(disk);
    for (int i = 0; i < HISCORE_COUNT; ++i) m_onDisk[i] = disk[i];
}

int CScoreBoard::Save() {
    m_strSaveError.clear();
    if (m_strPath.empty()) return 0;
    if (!HasUnsaved()) return 1;
    const char* path = m_strPath.c_str();
    // Another game's save waits for this one; when the lock cannot be had,
    // the save goes on without it (the replace is still whole).
    PFileLock lock;
    std::string lockWhy;
    if (!lock.Acquire(path, FILE_LOCK_WAIT_MS, &lockWhy))
        std::fprintf(stderr, "Vornix: %s is saved without its lock (%s)\n", path, lockWhy.c_str());
    PFile in;
    if (in.OpenRead(path, true, TEXT_FILE_MAX) == FILE_OPENED) {
        HISCORE disk[HISCORE_COUNT];
        ReadRows(in, disk);
        in.Close();
        if (!SameRows(disk, m_onDisk)) MergeInto(disk);
    }
    std::string text;
    for (const HISCORE& row : m_table) {
        char number[16];
        std::snprintf(number, sizeof number, "\t%d\n", static_cast<int>(row.nScore));
        text += row.strName;
        text += number;
    }
    std::string reason;
    if (File_Replace(path, text.data(), text.size(), &reason)) {
        for (int i = 0; i < HISCORE_COUNT; ++i) {
            m_onDisk[i] = m_table[i];
            m_nUnsaved[i] = 0;
        }
        m_nInserted = 0;
        m_nStamp = File_Stamp(m_strNativePath);
        return 1;
    }
    m_strSaveError = m_strPath + " cannot be saved! (" + File_NativePath(path, true) + ": " + reason + ")";
    return 0;
}

int CScoreBoard::InsertScore() {
    const int i = InsertRow(m_table, m_nUnsaved, m_nScore, m_nInserted + 1);
    if (i < 0) return 0;
    ++m_nInserted;
    m_nNewEntry = i;
    m_strName.clear();
    return 1;
}

// Forgets the borrowed objects without deleting them. The table and score stay, and the drawing
// methods skip their output on a null font.
void CScoreBoard::Release() {
    m_pTimer = nullptr;
    m_pKeyboard = nullptr;
    m_pFont = nullptr;
    m_pBonusFont = nullptr;
}

void CScoreBoard::ResetScore() {
    m_nScore = 0;
    FormatScore(0, m_strScore);
}

void CScoreBoard::DrawScore(int score) {
    // An unchanged score keeps its text; a new one is stored even when there is no font to draw
    // it.
    if (score != m_nScore) {
        m_nScore = ClampScore(score);
        FormatScore(m_nScore, m_strScore);
    }
    if (m_pFont) m_pFont->DrawString(52, 0, m_strScore.c_str());
}

void CScoreBoard::DrawLives(int lives) {
    if (lives != m_nLives) {
        m_nLives = lives < 0 ? 0 : lives;
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(m_nLives));
        m_strLives.assign(text);  // within the capacity reserved at construction
    }
    if (!m_pFont) return;
    m_pFont->DrawString(500, 0, "LIVES: ");
    m_pFont->DrawString(575, 0, m_strLives.c_str());
}

int CScoreBoard::CheckExtraLife() {
    // One step per call: at 250000 with the limit at 100000, two calls return 1 and the third
    // returns 0, the limit then being 300000.
    if (m_nScore < m_nNextLife) return 0;
    m_nNextLife += EXTRA_LIFE_STEP;
    return 1;
}

void CScoreBoard::DrawScorePopup(int x, int y, const std::string& text, int endFrame) const {
    if (!m_pTimer || !m_pBonusFont) return;
    if (m_pTimer->GetFrameCount() < endFrame) m_pBonusFont->DrawString(x, y, text.c_str());
}

void CScoreBoard::DrawHighScores() const {
    if (!m_pFont) return;
    m_pFont->DrawString(255, 125, "HIGH SCORES");
    for (int i = 0; i < HISCORE_COUNT; ++i) {
        const int y = 160 + 35 * i;
        m_pFont->DrawString(230, y, m_table[i].strName.c_str());
        m_pFont->DrawString(330, y, m_table[i].strScore.c_str());
    }
}

int CScoreBoard::EnterName() {
    if (m_pFont) {
        char shown[HISCORE_NAME_MAX + 2];
        const size_t n = m_strName.size() < HISCORE_NAME_MAX ? m_strName.size() : HISCORE_NAME_MAX;
        std::memcpy(shown, m_strName.data(), n);
        size_t end = n;
        if (m_strName.size() < static_cast<size_t>(HISCORE_NAME_MAX)) shown[end++] = '_';  // the cursor
        shown[end] = '\0';
        m_pFont->DrawString(258, 200, "ENTER NAME");
        m_pFont->DrawString(277, 220, shown);
    }
    if (!m_pKeyboard) return 0;

    if (m_pKeyboard->IsKeyPressed(KEY_RETURN, kEntryRepeat)) {
        if (m_strName.empty()) return 0;
        if (m_nNewEntry >= 0 && m_nNewEntry < HISCORE_COUNT) m_table[m_nNewEntry].strName = m_strName;
        return 1;
    }
    // A name is typed with the keys as they are, whatever the player's key
    // table made of them; Return (or what stands for it) confirms.
    if (m_pKeyboard->IsRawKeyPressed(KEY_BACK, kEntryRepeat)) {
        if (!m_strName.empty()) m_strName.pop_back();
        return 0;
    }
    for (int key = KEY_0; key <= KEY_SPACE; ++key) {
        if (!m_pKeyboard->IsRawKeyPressed(key, kEntryRepeat)) continue;
        m_pKeyboard->IsKeyPressed(key, kEntryRepeat, &m_strKeyChar);
        if (m_strName.size() < static_cast<size_t>(HISCORE_NAME_MAX) && !m_strKeyChar.empty())
            m_strName += m_strKeyChar[0];
        return 0;
    }
    return 0;
}

const HISCORE& CScoreBoard::GetEntry(int row) const {
    if (row < 0) row = 0;
    if (row >= HISCORE_COUNT) row = HISCORE_COUNT - 1;
    return m_table[row];
}
