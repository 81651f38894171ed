#pragma once
// The high-score table and its file, plus the running game's HUD: score,
// lives, extra lives, score pop-ups, the high-score page and name entry.
#include <cstdint>
#include <string>

class CFrameTimer;
class CKeyboard;
class CBitmapFont;
class PFile;

constexpr int HISCORE_COUNT = 5;
constexpr int32_t SCORE_MAX = 9999999;     // the most seven digits can show
constexpr int32_t EXTRA_LIFE_STEP = 100000;
constexpr int HISCORE_NAME_MAX = 7;                // characters of a typed name

struct HISCORE {
    std::string strName;
    int32_t nScore;
    std::string strScore;  // exactly 7 characters, zero-filled
};

class CScoreBoard {
public:
    CScoreBoard();
    virtual ~CScoreBoard();
    CScoreBoard(const CScoreBoard&) = delete;
    CScoreBoard& operator=(const CScoreBoard&) = delete;

    // Fatal on a missing collaborator or a missing file.
    void Load(CFrameTimer* timer, CKeyboard* keyboard, CBitmapFont* font, CBitmapFont* bonusFont,
              const char* path);
    // Saves the rows this game added and has not saved yet, in one step
    // (File_Replace): under the table's lock the file is read again, and
    // when another game changed it meanwhile, the rows are put into that
    // table by the insertion rule, which the board then shows. A game that
    // added nothing writes nothing. A failed save leaves the old file byte
    // for byte and keeps the rows for the next try. 1 on success (or nothing
    // to save), 0 on failure; GetSaveError then says what to tell the player.
    int Save();
    bool HasUnsaved() const;
    // Takes what another game saved into the file since it was last read
    // (this game's unsaved rows stay, by the insertion rule); nothing when
    // the file is as it was. Allocates nothing then: called as the
    // high-score page comes up.
    void Refresh();
    const std::string& GetSaveError() const { return m_strSaveError; }
    // 1 when the current score went into the table (name entry follows).
    int InsertScore();
    void Release();

    void ResetScore();
    void DrawScore(int score);
    void DrawLives(int lives);
    int CheckExtraLife();
    void DrawScorePopup(int x, int y, const std::string& text, int endFrame) const;
    void DrawHighScores() const;
    // One frame of name entry; 1 in the frame the name is confirmed.
    int EnterName();

    const HISCORE& GetEntry(int row) const;  // row clamped to 0..4
    int GetNewEntry() const { return m_nNewEntry; }
    const std::string& GetName() const { return m_strName; }
    int32_t GetScore() const { return m_nScore; }
    const std::string& GetScoreText() const { return m_strScore; }
    int32_t GetLives() const { return m_nLives; }
    const std::string& GetLivesText() const { return m_strLives; }
    int32_t GetNextLife() const { return m_nNextLife; }

    // The seven-character text of a score clamped into 0..SCORE_MAX: its
    // digits right-aligned over "0000000". text must be 7 characters long.
    static void FormatScore(int64_t score, std::string& text);

private:
    static void ReadRows(PFile& in, HISCORE* table);
    void MergeInto(const HISCORE* disk);

    CFrameTimer* m_pTimer;
    CKeyboard* m_pKeyboard;
    CBitmapFont* m_pFont;
    CBitmapFont* m_pBonusFont;
    HISCORE m_table[HISCORE_COUNT];
    int32_t m_nNewEntry;
    std::string m_strName;
    std::string m_strKeyChar;  // the character of the key just typed
    std::string m_strPath;
    std::string m_strSaveError;
    // Beside m_table, row for row: 0 for a row the file holds, else the
    // order in which this game inserted the row (it is not saved yet).
    int32_t m_nUnsaved[HISCORE_COUNT];
    int32_t m_nInserted;  // insertions so far
    HISCORE m_onDisk[HISCORE_COUNT];  // the file as last read or written
    std::string m_strNativePath;      // where m_strPath leads
    uint64_t m_nStamp;                // File_Stamp of the file then

    int32_t m_nScore;
    std::string m_strScore;
    int32_t m_nLives;
    std::string m_strLives;
    int32_t m_nNextLife;
};
