#pragma once
// The headless driver's script: one input event per line, "PASS verb args".
// Parsed from memory; needs no backend.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bindings.h"

enum ScriptOp { SCRIPT_DOWN, SCRIPT_UP, SCRIPT_MOVE, SCRIPT_PRESS, SCRIPT_RELEASE, SCRIPT_SHOT, SCRIPT_CLOSE,
               SCRIPT_FOCUS };

constexpr int32_t SCRIPT_MAX_PASS = 1000000000;
constexpr int32_t SCRIPT_MAX_MOVE = 1000000;
constexpr size_t SCRIPT_MAX_NAME = 64;  // shot names, without ".png"

struct ScriptEvent {
    int32_t pass;
    ScriptOp op;
    int32_t a;  // scan code, dx, button, or 1 focus in / 0 focus out
    int32_t b;  // dy
    int32_t line;
    char name[SCRIPT_MAX_NAME + 1];  // shot name
};

// The game version a recording is made with and replayed by: another
// version's game may take another course from the same input.
constexpr const char* SCRIPT_GAME_VERSION = VX_VERSION;

// The high-score table a recorded game started with: it decides what the
// title pages show and whether a final score leads to name entry.
constexpr int SCRIPT_TABLE_ROWS = 5;
constexpr int32_t SCRIPT_TABLE_MAX_SCORE = 9999999;
// The longest line the game reads from its table file: a row must fit it
// again when the replay writes the table out.
constexpr size_t SCRIPT_TABLE_LINE_MAX = 99;
struct ScriptTableRow {
    std::string name;  // any bytes but a tab, a line feed and a NUL
    int32_t score = 0;
};

// Pass 0 holds the header of a recorded game, before any pass reads input:
// "0 version V" (the game that recorded it; another version is refused),
// "0 seed N" (the random seed the game drew, 0 to 4294967295, used in place
// of the tick count) and "0 hiscore ROW SCORE "NAME"" (a row of the
// high-score table, ROW 1 to 5, SCORE 0 to 9999999, the name in double
// quotes with \" \\ and \xHH for the bytes outside ' ' to '~') and
// "0 keys ACTION KEY KEY" (the player's keys of an action, as the settings
// file names them: the recorded keys are what the keyboard read, and the
// table makes them the game's). Each at most once, the table all five rows
// or none; all optional; actions without a keys line have their defaults.
struct ScriptHeader {
    bool hasSeed = false;
    uint32_t seed = 0;
    bool hasVersion = false;
    bool hasTable = false;
    ScriptTableRow table[SCRIPT_TABLE_ROWS];
    bool hasKeys = false;  // at least one keys line
    PBindings keys = Bind_Defaults();
};

// The header lines of the actions whose keys are not the defaults.
std::string Script_KeysLines(const PBindings& keys);

// The header line of table row `row` (1 to 5), with its line feed.
std::string Script_TableLine(int row, const std::string& name, int32_t score);
// The header's table as the game's high-score file holds it, which the game
// reads back as the same rows.
std::string Script_TableFile(const ScriptHeader& header);

// Parses a whole script. On success `out` holds the events sorted by pass,
// in file order within a pass, and `header` (when given) the header. On
// failure returns false and writes "line N: ..." into error.
bool Script_Parse(const char* text, size_t size, std::vector<ScriptEvent>* out, char* error, size_t errorSize,
                  ScriptHeader* header = nullptr);

// Reads a whole script file (at most SCRIPT_MAX_BYTES); false when it
// cannot be read or is not a regular file (a FIFO, a directory, a device
// are refused at once, never waited on), why then says what it is.
constexpr size_t SCRIPT_MAX_BYTES = 64u << 20;
bool Script_ReadFile(const char* path, std::vector<char>* out, std::string* why = nullptr);

// Letters, digits, '-', '_' and '.', not "." or "..", at most SCRIPT_MAX_NAME
// characters: safe as one path component.
bool Script_IsPlainFileName(const char* name, size_t length);
