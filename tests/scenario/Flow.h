#pragma once
// Shared pieces of the screen-by-screen scenarios: script lines, trace
// queries, the standard games and the high-score tables they start from.
//
// A run is deterministic, so a test first plays a game to learn when
// something happens (a death, game over) and then replays the same script
// with its own events placed relative to that pass: the prefix is the same,
// so the game is too.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "audio/SoundSet.h"
#include "game/GameState.h"
#include "support/DriverRun.h"

#ifndef REQUIRE_DATA
#define REQUIRE_DATA() \
    if (!Scenario::HaveData()) GTEST_SKIP() << "generated data/ missing: build the data target first"
#endif

namespace flow {

// Script lines -----------------------------------------------------------------

inline std::string Line(int pass, const std::string& what) { return std::to_string(pass) + " " + what + "\n"; }
inline std::string Down(int pass, const char* key) { return Line(pass, std::string("down ") + key); }
inline std::string Up(int pass, const char* key) { return Line(pass, std::string("up ") + key); }
// Down in this pass, up in the next: one press.
inline std::string Tap(int pass, const char* key) { return Down(pass, key) + Up(pass + 1, key); }
inline std::string Move(int pass, int dx, int dy) {
    return Line(pass, "move " + std::to_string(dx) + " " + std::to_string(dy));
}
inline std::string Click(int pass) { return Line(pass, "press 0") + Line(pass + 1, "release 0"); }
inline std::string Snap(int pass, const char* name) { return Line(pass, std::string("shot ") + name); }
inline std::string Passes(int n) { return "--passes " + std::to_string(n); }

// The pointer starts in the middle of the screen.
constexpr int kPointerX = 320, kPointerY = 240;

// Standard games ---------------------------------------------------------------

// Return in pass 2 starts a game: state 3 in pass 2, 4 in pass 3, get-ready
// from pass 4 to 153, play from pass 154.
constexpr int kStartPass = 2;
constexpr int kFirstGetReadyPass = 4;
constexpr int kFirstPlayPass = 154;
inline std::string StartGame() { return Tap(kStartPass, "RETURN"); }

// A short game: the player walks left from the start, eats the two pills
// there (20 points), stands in the dead end and is caught three times.
constexpr int kWalkPass = 160;
constexpr int kWalkScore = 20;
// The short game is over and waiting for a name long before this pass; name
// entry has no time limit, so the typing can start here.
constexpr int kTypePass = 2450;
inline std::string WalkLeftGame() { return StartGame() + Down(kWalkPass, "LEFT"); }

// Tables (in CR LF layout, which a save rewrites with LF line ends; a game
// that adds no row writes nothing).
// Every row beats the short game:
inline const char* HighTable() { return "ANNA\t5000\r\nBEN\t4000\r\nCARL\t3000\r\nDORA\t2000\r\nEMIL\t1000\r\n"; }
// The short game's 20 points tie row 2 and go below it:
inline const char* LowTable() { return "AAA\t50\r\nBBB\t40\r\nCCC\t20\r\nDDD\t10\r\nEEE\t5\r\n"; }
// Trace queries ------------------------------------------------------------------

// The line of a pass (passes count from 1); throws when the run was shorter,
// which the test reports as a failure.
inline const TraceLine& At(const RunResult& r, int pass) { return r.trace.at(static_cast<size_t>(pass - 1)); }

// The first pass at or after `from` whose line shows the state; -1 if none.
inline int FirstPass(const RunResult& r, int state, int from = 1) {
    for (size_t i = from > 0 ? static_cast<size_t>(from - 1) : 0; i < r.trace.size(); ++i)
        if (r.trace[i].state == state) return r.trace[i].pass;
    return -1;
}

// How many consecutive lines from `pass` on show the same state as it.
inline int Span(const RunResult& r, int pass) {
    const int state = At(r, pass).state;
    int n = 0;
    for (size_t i = static_cast<size_t>(pass - 1); i < r.trace.size() && r.trace[i].state == state; ++i) ++n;
    return n;
}

// The first pass in [from, to] whose sounds hold the event; -1 if none.
inline int SoundPass(const RunResult& r, int index, const char* what, int from = 1, int to = std::numeric_limits<int>::max()) {
    for (const TraceLine& t : r.trace)
        if (t.pass >= from && t.pass <= to && t.HasSound(index, what)) return t.pass;
    return -1;
}

// Shots ----------------------------------------------------------------------------

// Pixels that differ between two shots inside a rectangle.
inline int DiffCount(const Shot& a, const Shot& b, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}

}  // namespace flow
