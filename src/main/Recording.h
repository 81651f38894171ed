#pragma once
// The desktop game's recording, trace and demo replay: a recording is a
// headless driver script written as the game runs (its header holds the
// game's version and the seed the game took), the trace is the driver's JSON
// lines, and a demo is a script played back in the window. All three put
// the game on the steady clock (platform/Replay.h), so the headless
// replay of a recording gives the same trace.

// Exit status for a bad command line or a recording that cannot be used.
constexpr int RECORDING_EXIT_USAGE = 2;
// A demo whose game did not end after its window closed.
constexpr int RECORDING_EXIT_WATCHDOG = 3;
// A trace or recording that could not be written during the run.
constexpr int RECORDING_EXIT_OUTPUT = 4;

#include <string>

struct RecordingOptions {
    const char* recordPath = nullptr;
    const char* tracePath = nullptr;
    const char* demoPath = nullptr;
    std::string settingsPath;  // never to be written as a recording or a trace
    // Shows why the run cannot start where standard error reaches nobody (a
    // Windows game started without a console); false when it could not.
    bool (*report)(const char* text, bool error) = nullptr;
};

// Before Sys_Startup: opens the files, reads the demo and sets the machine's
// hooks. Returns -1 to go on, or the exit status to end with at once (the
// reason went to `report`, else to standard error).
int Recording_Start(const RecordingOptions& options);
// After the game ended with `status`: finishes the files and removes a demo's
// scratch table; the run's status.
int Recording_Finish(int status);
