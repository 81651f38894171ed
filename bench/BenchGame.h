#pragma once
// The real game in this process on the headless platform: one CGame in static
// storage, run through its own main loop, with a hook that sees every pass,
// times it and sets the keys of the next one.
#include <cstdint>
#include <string>

class CGame;

// Copies the generated data/ of the build's run directory into a fresh
// scratch directory and makes that the current directory, so runs never
// touch the player's high-score file. False (with a reason) when there is
// no data.
bool Bench_UseScratchRunDir(std::string* error);
const std::string& Bench_ScratchDir();

// A fresh game object (the old one destroyed) on a reset headless platform,
// after CGame::Init. Returns the seconds Init took.
double Bench_StartGame();
CGame& Bench_Game();
// Release and destruction of the current game.
void Bench_FinishGame();

// One pass as the hook saw it.
struct BenchPass {
    int32_t before;   // state when the pass began
    int32_t after;    // state when it ended
    int32_t frame;    // frame count after the pass
    double seconds;   // CPU time of the whole pass, conversion included
};
// Called at the end of every pass; false ends the run after this pass.
using BenchVisitor = bool (*)(const BenchPass& pass, void* context);

// Runs the main loop of the current game until the visitor says stop. Each
// pass ends with the palette conversion the SDL backend does at present, so
// the timed pass is the whole of a real frame's work; `convert` false: the
// headless pass alone, as vornix-headless runs it.
void Bench_Run(BenchVisitor visit, void* context, bool convert = true);

// Keys for the next pass. A tap is down for one pass and up on the next.
void Bench_Tap(const char* keyName);
void Bench_Hold(const char* keyName, bool down);
// Plays on by itself: starts games, steers the player through the maze
// (a fixed turn pattern), skips game over and name entry, leaves pauses.
void Bench_AutoPlay(const BenchPass& pass);

// The SDL present's conversion of the last presented 8-bit frame into
// 32-bit pixels through a 256-entry table (rebuilt when the palette
// changes). Returns a checksum so the work cannot be optimised away.
uint32_t Bench_ConvertFrame();

// The maze of the generated data drawn alone, as a play frame draws it
// (CLevel::Draw: ghost box, composed background, pills, bonus) onto a
// headless back buffer of its own: the mean CPU seconds of one draw, with
// every pill present or every pill eaten. The difference is the pills.
double Bench_MazeDrawSeconds(bool pills, int draws);
// One read of the clock the passes are timed on (each timed pass holds
// about one read's worth of it).
int64_t Bench_ReadPassClock();
// The mean CPU seconds of one headless present (CDisplay::Flip).
double Bench_PresentSeconds(int presents);

// The script vornix-headless is timed on: starts a game, steers, restarts
// after game over, for `passes` passes. False when it cannot be written.
bool Bench_WriteThroughputScript(const char* path, int passes);
// One whole vornix-headless process in the scratch directory on that
// script, with its trace on, as the scenario tests run it. Gives the wall
// time; false (with a reason) unless it ran all the passes and exited 0.
bool Bench_RunHeadless(int passes, double* seconds, std::string* error);
