#pragma once
// A whole game inside the test process, on the headless backend without a
// script: the test sees every pass through the pass hook and sets the input
// of the next one. For what the trace cannot show (the clock, devices that
// are missing).
#include "common/FatalTrap.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/Game.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "support/PassWatch.h"

namespace flow {

struct PassRecord {
    PassProbe probe;
    std::vector<PassSound> sounds;
    uint32_t ticks = 0;  // the virtual clock at the end of the pass
};

class InProcessGame {
public:
    // Called after pass `pass` (from 1) with what it showed; sets the input of
    // the next pass through the Headless_ controls.
    using Step = std::function<void(int pass, const PassProbe& probe)>;

    InProcessGame() {
        Headless_Reset();
        Sys_SetFatalHook(&ThrowFatal);
        char tmpl[] = "/tmp/vornix-inprocess-XXXXXX";
        const char* made = mkdtemp(tmpl);
        m_dir = made ? made : "/tmp/vornix-inprocess";
        std::filesystem::copy(std::filesystem::path(VX_RUN_DIR) / "data", std::filesystem::path(m_dir) / "data",
                              std::filesystem::copy_options::recursive);
        m_oldDir = std::filesystem::current_path().string();
        std::filesystem::current_path(m_dir);
    }

    ~InProcessGame() {
        Headless_Reset();
        Sys_SetFatalHook(nullptr);
        std::error_code ec;
        std::filesystem::current_path(m_oldDir, ec);
        std::filesystem::remove_all(m_dir, ec);
    }

    InProcessGame(const InProcessGame&) = delete;
    InProcessGame& operator=(const InProcessGame&) = delete;

    // Init and MainLoop of a fresh game; the window is closed after
    // maxPasses unless the game ended before. Device settings (sound
    // available or not) must be made before.
    void Run(int maxPasses, Step step) {
        m_maxPasses = maxPasses;
        m_step = std::move(step);
        passes.clear();
        CGame* game = new (Storage()) CGame;
        PassWatch_Start(game, &OnPass, this);
        try {
            game->Init();
            game->MainLoop();
        } catch (...) {
            PassWatch_Stop();
            game->~CGame();
            throw;
        }
        m_lastState = game->GetState();
        game->Release();
        PassWatch_Stop();
        game->~CGame();
    }

    std::string ReadData(const char* name) const {
        std::string bytes;
        if (FILE* f = std::fopen((m_dir + "/data/" + name).c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
            std::fclose(f);
        }
        return bytes;
    }
    void WriteData(const char* name, const std::string& bytes) const {
        if (FILE* f = std::fopen((m_dir + "/data/" + name).c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }

    int LastState() const { return m_lastState; }
    std::vector<PassRecord> passes;

private:
    // The game object is several megabytes: static storage, one at a time.
    static void* Storage() {
        alignas(CGame) static unsigned char buf[sizeof(CGame)];
        return buf;
    }
    static void OnPass(const PassProbe& probe, const PassSound* sounds, int count, void* context) {
        auto* self = static_cast<InProcessGame*>(context);
        PassRecord rec;
        rec.probe = probe;
        rec.sounds.assign(sounds, sounds + count);
        rec.ticks = Headless_PeekTicks();
        self->passes.push_back(rec);
        const int pass = static_cast<int>(self->passes.size());
        if (self->m_step) self->m_step(pass, probe);
        if (pass >= self->m_maxPasses) Headless_RequestClose();
    }

    std::string m_dir, m_oldDir;
    int m_maxPasses = 0;
    int m_lastState = -1;
    Step m_step;
};

}  // namespace flow
