#pragma once
// The headless driver's script: one input event per line, "PASS verb args".
// Parsed from memory; needs no backend.
#include <cstddef>
#include <cstdint>
#include <vector>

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

// Pass 0 holds the header of a recorded game, before any pass reads input:
// "0 version V" (the game that recorded it; another version is refused) and
// "0 seed N" (the random seed the game drew, 0 to 4294967295, used in place
// of the tick count). Each at most once; both optional.
struct ScriptHeader {
    bool hasSeed = false;
    uint32_t seed = 0;
    bool hasVersion = false;
};

// Parses a whole script. On success `out` holds the events sorted by pass,
// in file order within a pass, and `header` (when given) the header. On
// failure returns false and writes "line N: ..." into error.
bool Script_Parse(const char* text, size_t size, std::vector<ScriptEvent>* out, char* error, size_t errorSize,
                  ScriptHeader* header = nullptr);

// Reads a whole script file (at most SCRIPT_MAX_BYTES); false when it
// cannot be read or is larger.
constexpr size_t SCRIPT_MAX_BYTES = 64u << 20;
bool Script_ReadFile(const char* path, std::vector<char>* out);

// Letters, digits, '-', '_' and '.', not "." or "..", at most SCRIPT_MAX_NAME
// characters: safe as one path component.
bool Script_IsPlainFileName(const char* name, size_t length);
