#pragma once
// The run of vornix-headless around the game: the command line, the script
// replayed into the headless machine's devices, the trace, shots, the audio
// file and the watchdog. The game is driven only through the machine's pass
// hooks; the trace asks the game through `probe`.
#include "game/GameProbe.h"

// Fills the record of the pass that just ended.
using DriverProbe = void (*)(PassProbe& probe);

// Exit statuses besides the game's own (0 normal end, 1 fatal error).
constexpr int DRIVER_EXIT_USAGE = 2;      // a bad command line or script
constexpr int DRIVER_EXIT_WATCHDOG = 3;   // the game did not end after the quit request
constexpr int DRIVER_EXIT_OUTPUT = 4;     // the trace or the audio file could not be written

// Reads the command line, opens the files and sets the machine's hooks.
// Returns -1 to go on, or the exit status to end with at once. With
// scoresApart the run plays against a scratch copy of the table it would
// read and never saves into that table (the installed tool reads the
// player's own).
int Driver_Start(int argc, char** argv, DriverProbe probe, bool scoresApart = false);
// After the game ended with `status`: finishes the trace and the audio file
// and returns the status of the run.
int Driver_Finish(int status);
