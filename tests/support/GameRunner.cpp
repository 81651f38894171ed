/*
 * Builds one CGame in static storage, drives its main loop and keeps a record of each pass. Run is
 * Start, Loop and Finish in that order; while MainLoop runs, every finished pass comes back
 * through PassWatch to OnPass, which records it, calls the step and asks for the close. The
 * storage, the watch, the current directory and the fatal hook are shared by the whole process, so
 * two runners must not overlap.
 */
#include "support/GameRunner.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "game/Game.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "support/FatalTrap.h"

namespace fs = std::filesystem;

namespace {
// Raw bytes: Start constructs the game here with placement new, and it ends by an explicit
// destructor call, never by delete.
alignas(CGame) unsigned char g_gameStorage[sizeof(CGame)];
}  // namespace

int PassRecord::Count(int index, int event) const {
    int n = 0;
    for (const PassSound& s : sounds)
        if (s.index == index && s.event == event) ++n;
    return n;
}

bool GameRunner::HaveData() { return fs::exists(fs::path(VX_RUN_DIR) / "data" / "level.dat"); }

GameRunner::GameRunner() {
    if (!HaveData()) throw std::runtime_error("generated data/ missing: build the data target first");
    char pattern[] = "/tmp/vornix-game-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a scratch directory");
    m_dir = pattern;
    fs::copy(fs::path(VX_RUN_DIR) / "data", fs::path(m_dir) / "data", fs::copy_options::recursive);
    m_oldDir = fs::current_path().string();
    fs::current_path(m_dir);
    Headless_Reset();
    Sys_SetFatalHook(ThrowFatal);
}

GameRunner::~GameRunner() {
    if (m_game) Finish();
    Headless_Reset();
    Sys_SetFatalHook(nullptr);
    // The directory is left before it is removed, and the error_code overloads keep a failure from
    // throwing out of the destructor.
    std::error_code ec;
    fs::current_path(m_oldDir, ec);
    fs::remove_all(m_dir, ec);
}

std::string GameRunner::ReadData(const char* name) const {
    std::string bytes;
    if (FILE* f = std::fopen((m_dir + "/data/" + name).c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    }
    return bytes;
}

void GameRunner::WriteData(const char* name, const std::string& bytes) const {
    if (FILE* f = std::fopen((m_dir + "/data/" + name).c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

CGame& GameRunner::Game() {
    if (!m_game) throw std::logic_error("no game: call Start first");
    return *m_game;
}

void GameRunner::Start() {
    if (m_game) Finish();
    m_game = new (g_gameStorage) CGame;
    // From before Init, so the first pass lists what start-up played.
    PassWatch_Start(m_game, &OnPass, this);
    try {
        m_game->Init();
    } catch (...) {
        PassWatch_Stop();
        m_game->~CGame();
        m_game = nullptr;
        throw;
    }
}

void GameRunner::Loop(int maxPasses, const Step& step) {
    CGame& game = Game();
    m_step = step;
    m_maxPasses = maxPasses;
    m_passCount = 0;
    m_stop = false;
    m_passes.clear();
    // One entry to spare, so 60 passes reserve 61 and recording them moves no earlier record; 0
    // sets no limit to size for.
    if (m_recording && maxPasses > 0) m_passes.reserve(static_cast<size_t>(maxPasses) + 1);
    Headless_ClearQuit();
    try {
        game.MainLoop();
    } catch (...) {
        // Dropped on both ways out, as the step may hold references to the caller's locals.
        m_step = nullptr;
        throw;
    }
    m_step = nullptr;
    m_lastState = game.GetState();
}

void GameRunner::Finish() {
    if (!m_game) return;
    PassWatch_Stop();
    m_game->Release();
    m_game->~CGame();
    m_game = nullptr;
}

void GameRunner::Run(int maxPasses, const Step& step) {
    Start();
    try {
        Loop(maxPasses, step);
    } catch (...) {
        // Release is not called on this path; the watch goes first because it points at the game.
        PassWatch_Stop();
        m_game->~CGame();
        m_game = nullptr;
        throw;
    }
    Finish();
}

void GameRunner::OnPass(const PassProbe& probe, const PassSound* sounds, int count, void* context) {
    GameRunner& self = *static_cast<GameRunner*>(context);
    const int pass = ++self.m_passCount;
    if (self.m_recording) {
        PassRecord rec;
        rec.probe = probe;
        // Copied, since the watch reuses its array for the next pass.
        rec.sounds.assign(sounds, sounds + count);
        rec.ticks = Headless_PeekTicks();
        self.m_passes.push_back(std::move(rec));
    }
    // Runs after the record is stored and before the close check, so a Stop made in the step
    // counts for this very pass. With maxPasses 3, the close is requested as pass 3 ends.
    if (self.m_step) self.m_step(pass, probe);
    if (self.m_stop || (self.m_maxPasses > 0 && pass >= self.m_maxPasses)) Headless_RequestClose();
}
