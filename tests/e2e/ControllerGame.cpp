// vornix-controller-game: the desktop game in its real window, played from
// the title to game over and back by a virtual game controller that lives
// in this process (SDL_JoystickAttachVirtual): nothing but its buttons and
// its stick. Built like the desktop program from the same game, SDL backend
// and recorder; only this entry is the test's. Each pass the pad looks at
// what the game shows (its probe) and decides what to hold next, so the plan
// runs at the game's pace whatever the machine's. The game is recorded and
// traced as `vornix --record FILE --trace FILE` does it; what the pad did
// goes to --pad-log ("PASS what", one line each). controller_game.py checks
// them.
//
//   vornix-controller-game --record FILE --trace FILE --pad-log FILE [--seed N]
//
// Run from a directory holding data/; the window must be given the focus
// (a window without it reads no input, controllers included). Exit status:
// the game's, or 1 when a step of the plan was not reached in time.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/GameApp.h"
#include "game/GameProbe.h"
#include "game/GameState.h"
#include "main/Recording.h"
#include "platform/DesktopReplay.h"
#include "platform/File.h"
#include "platform/Platform.h"
#include "platform/Replay.h"
#include "platform/WindowMode.h"
#include "platform/sdl/SdlBackend.h"

namespace {
// What the pad does and waits for, one step after the other.
enum Step {
    kWaitForFocus,   // the window has the focus, the title shows
    kStart,          // A on the title
    kWaitForPlay,    // the get-ready screen is over
    kPause,          // B pauses (while the ghosts are still at home)
    kResume,         // X resumes
    kDpadLeft,       // the d-pad steers left
    kStickRight,     // the stick steers right
    kLoseLives,      // the ghosts take all three lives
    kSkipGameOver,   // A leaves the game-over screen early
    kTypeName,       // Y types Y, X types N, A confirms
    kQuit,           // B on the title's high-score page ends the game
    kDone,
};

struct Pad {
    FILE* log = nullptr;
    SysPassHooks recorder;  // the hooks of the recording and the trace
    SDL_Joystick* joystick = nullptr;
    int joystickIndex = -1;
    Step step = kWaitForFocus;
    int32_t stepPass = 0;  // the pass the step began in
    int32_t pass = 0;
    const char* failed = nullptr;  // the step that timed out
};
Pad g_pad;

void Log(const char* what) {
    std::fprintf(g_pad.log, "%d %s\n", static_cast<int>(g_pad.pass), what);
    std::fflush(g_pad.log);
}

void Button(SDL_GameControllerButton button, bool down, const char* name) {
    SDL_JoystickSetVirtualButton(g_pad.joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
    char line[64];
    std::snprintf(line, sizeof line, "%s %s", down ? "press" : "release", name);
    Log(line);
}

void Stick(int x, int y) {
    SDL_JoystickSetVirtualAxis(g_pad.joystick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
    SDL_JoystickSetVirtualAxis(g_pad.joystick, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
    char line[64];
    std::snprintf(line, sizeof line, "stick %d %d", x, y);
    Log(line);
}

// The step begins with the next pass.
void Next(Step step) {
    g_pad.step = step;
    g_pad.stepPass = g_pad.pass + 1;
}

// Passes since the step began.
int32_t Since() { return g_pad.pass - g_pad.stepPass; }

// A press as a player makes it: down for a few passes, then up.
// True once it is over.
bool Tap(SDL_GameControllerButton button, const char* name, int32_t at = 0) {
    if (Since() == at) Button(button, true, name);
    if (Since() == at + 4) {
        Button(button, false, name);
        return true;
    }
    return false;
}

bool Waited(int32_t limit, const char* what) {
    if (Since() < limit) return false;
    g_pad.failed = what;
    std::fprintf(stderr, "vornix-controller-game: after %d passes still waiting for %s\n", static_cast<int>(limit),
                 what);
    Log("gave up");
    Sdl_State().quitRequested = true;
    Next(kDone);
    return true;
}

bool IsTitle(int32_t state) { return state >= STATE_TITLE_CREDITS && state <= STATE_TITLE_HISCORES; }

// The pad's move for this pass, from what the last pass showed.
void Drive(const PassProbe& game) {
    const int32_t state = game.state;
    switch (g_pad.step) {
        case kWaitForFocus:
            // A controller plugged in while the game runs.
            if (g_pad.pass == 1) {
                g_pad.joystickIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                                                SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
                g_pad.joystick = SDL_JoystickOpen(g_pad.joystickIndex);
                if (!g_pad.joystick) {
                    std::fprintf(stderr, "vornix-controller-game: no virtual joystick: %s\n", SDL_GetError());
                    g_pad.failed = "a virtual joystick";
                    Sdl_State().quitRequested = true;
                    Next(kDone);
                    return;
                }
                Log("plugged in");
            }
            if (Sdl_HasFocus() && IsTitle(state)) {
                Log("focus");
                Next(kStart);
            } else {
                Waited(2000, "the focus on the title");
            }
            return;
        case kStart:
            // Some passes into the focus: the keyboard reads settle first.
            if (Tap(SDL_CONTROLLER_BUTTON_A, "a", 20)) Next(kWaitForPlay);
            return;
        case kWaitForPlay:
            if (state == STATE_PLAYING) Next(kPause);
            else Waited(400, "play after A on the title");
            return;
        case kPause:
            if (Since() <= 14) Tap(SDL_CONTROLLER_BUTTON_B, "b", 10);
            else if (state == STATE_PAUSED && Since() >= 60) Next(kResume);
            else Waited(200, "the pause dialog after B");
            return;
        case kResume:
            if (Since() <= 4) Tap(SDL_CONTROLLER_BUTTON_X, "x");
            else if (state == STATE_PLAYING) Next(kDpadLeft);
            else Waited(100, "play again after X");
            return;
        case kDpadLeft:
            if (Since() == 0) Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, "dpad-left");
            if (Since() == 40) {
                Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false, "dpad-left");
                Next(kStickRight);
            }
            return;
        case kStickRight:
            if (Since() == 0) Stick(30000, -2000);
            if (Since() == 60) {
                Stick(0, 0);
                Next(kLoseLives);
                // Nothing to press for the next 25 s of game: the passes
                // need not wait for real time meanwhile.
                Desktop_HoldSteadyClock(false);
            }
            return;
        case kLoseLives:
            // Standing still: the ghosts come.
            if (state == STATE_GAME_OVER) {
                Desktop_HoldSteadyClock(true);
                Next(kSkipGameOver);
            } else {
                Waited(4000, "game over");
            }
            return;
        case kSkipGameOver:
            if (Since() <= 34) Tap(SDL_CONTROLLER_BUTTON_A, "a", 30);
            else if (state == STATE_NAME_ENTRY) Next(kTypeName);
            else Waited(60, "name entry after A on the game-over screen");
            return;
        case kTypeName:
            Tap(SDL_CONTROLLER_BUTTON_Y, "y", 20);
            Tap(SDL_CONTROLLER_BUTTON_X, "x", 40);
            if (Since() <= 64) Tap(SDL_CONTROLLER_BUTTON_A, "a", 60);
            else if (state == STATE_TITLE_HISCORES) Next(kQuit);
            else Waited(100, "the high-score page after the name");
            return;
        case kQuit:
            Tap(SDL_CONTROLLER_BUTTON_B, "b", 60);
            Waited(300, "the end after B on the title");
            return;
        case kDone: return;
    }
}

void OnPassOpen(int32_t pass) {
    g_pad.pass = pass;
    PassProbe game;
    theApp.GetGame().FillProbe(game);
    Drive(game);
    if (g_pad.recorder.open) g_pad.recorder.open(pass);
}

void OnPassEnd(int32_t pass) {
    if (g_pad.recorder.end) g_pad.recorder.end(pass);
}

int Usage() {
    std::fputs("usage: vornix-controller-game --record FILE --trace FILE --pad-log FILE [--seed N]\n", stderr);
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    RecordingOptions recording;
    const char* logPath = nullptr;
    uint32_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--record") == 0) recording.recordPath = argv[i + 1];
        else if (std::strcmp(argv[i], "--trace") == 0) recording.tracePath = argv[i + 1];
        else if (std::strcmp(argv[i], "--pad-log") == 0) logPath = argv[i + 1];
        else if (std::strcmp(argv[i], "--seed") == 0) seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        else return Usage();
    }
    if (!recording.recordPath || !recording.tracePath || !logPath || argc % 2 == 0) return Usage();
    g_pad.log = std::fopen(logPath, "w");
    if (!g_pad.log) {
        std::perror(logPath);
        return 2;
    }
    File_UseDesktopLayout(nullptr);
    Sys_SetWindowMode(false, 1);
    // The same ghosts every run.
    Sys_SetRandomSeed(seed);
    const int early = Recording_Start(recording);
    if (early >= 0) return early;
    g_pad.recorder = Sys_GetPassHooks();
    SysPassHooks hooks;
    hooks.open = OnPassOpen;
    hooks.end = OnPassEnd;
    Sys_SetPassHooks(hooks);

    if (!Sys_Startup()) return Recording_Finish(1);
    theApp.InitInstance();
    const int code = theApp.Run();
    if (g_pad.joystick) SDL_JoystickClose(g_pad.joystick);
    if (g_pad.joystickIndex >= 0) SDL_JoystickDetachVirtual(g_pad.joystickIndex);
    Sys_Shutdown();
    const int status = Recording_Finish(code);
    std::fclose(g_pad.log);
    return g_pad.failed ? 1 : status;
}
