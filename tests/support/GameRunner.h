#pragma once
// The real game in this process on the headless machine, as every in-process
// test and the benchmarks run it: a copy of the generated data/ in a scratch
// directory (the current directory while the runner lives), FatalError
// trapped (it throws FatalTrapped), and one CGame in static storage (it is
// several megabytes) run through its own main loop. After every pass a step
// sees what the pass showed and sets the input of the next one through the
// Headless_ controls.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/GameProbe.h"
#include "support/PassWatch.h"

class CGame;

enum { SOUND_START = 0, SOUND_RESUME = 1, SOUND_STOP = 2 };

// One pass as the runner recorded it.
struct PassRecord {
    PassProbe probe;
    std::vector<PassSound> sounds;  // what the sounds did, in order
    uint32_t ticks = 0;             // the virtual clock at the end of the pass
    // The game's "now" during the pass: the probe is filled after the frame
    // was counted.
    int Now() const { return probe.frame - 1; }
    bool Has(int index, int event) const { return Count(index, event) > 0; }
    int Count(int index, int event) const;
};

class GameRunner {
public:
    // Called after pass `pass` (from 1) with what it showed.
    using Step = std::function<void(int pass, const PassProbe& probe)>;

    // Resets the machine and makes the scratch directory; throws
    // std::runtime_error when the build has no generated data/.
    GameRunner();
    ~GameRunner();
    GameRunner(const GameRunner&) = delete;
    GameRunner& operator=(const GameRunner&) = delete;

    static bool HaveData();
    const std::string& Dir() const { return m_dir; }
    std::string ReadData(const char* name) const;
    void WriteData(const char* name, const std::string& bytes) const;

    // Init, MainLoop and Release of a fresh game: the window closes after
    // maxPasses (0: never) unless the game ended first or a step called
    // Stop. Device settings (sound available or not) are made before.
    void Run(int maxPasses, const Step& step);
    // The same in three parts, for a caller that times Init or keeps the
    // game between loops.
    void Start();
    void Loop(int maxPasses, const Step& step);
    void Finish();

    CGame& Game();  // between Start and Finish
    bool Live() const { return m_game != nullptr; }
    void Stop() { m_stop = true; }  // from a step: the window closes after this pass
    // Passes are recorded (from Loop's start) unless switched off; off, a
    // pass costs the runner no allocation.
    void SetRecording(bool on) { m_recording = on; }
    const std::vector<PassRecord>& Passes() const { return m_passes; }
    int PassCount() const { return m_passCount; }
    int LastState() const { return m_lastState; }

private:
    static void OnPass(const PassProbe& probe, const PassSound* sounds, int count, void* context);

    std::string m_dir, m_oldDir;
    CGame* m_game = nullptr;
    Step m_step;
    int m_maxPasses = 0;
    int m_passCount = 0;
    int m_lastState = -1;
    bool m_stop = false;
    bool m_recording = true;
    std::vector<PassRecord> m_passes;
};
