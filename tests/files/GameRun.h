#pragma once
// The real game (vornix-headless) in a scratch directory that the test can
// fill with any kind of file, run the way a player would run it: as an
// ordinary user (when the test runs as root the game drops to `nobody`, so
// permissions mean what they mean for a player), with a deadline, an
// optional address-space limit, and its wall time and peak memory measured.
#include <cstdint>
#include <map>
#include <string>

namespace files {

struct RunOptions {
    std::string args = "--passes 5";  // the run ends after pass 5: the window closes, the table is saved
    double timeoutSeconds = 10;
    uint64_t addressLimit = 0;  // RLIMIT_AS in bytes; 0 for none
};

struct RunOutcome {
    int status = -1;    // exit status, or 128 + signal
    bool signaled = false;
    bool timedOut = false;  // killed at the deadline
    double seconds = 0;
    long peakKb = 0;  // the child's peak resident memory
    std::string err;
};

// A game started and not yet waited for.
struct Running {
    int pid = -1;
    std::string errName;  // its standard error goes here
    double startSeconds = 0;
    // Waits for the end (killing it at the deadline) and collects the outcome.
    RunOutcome Wait(double timeoutSeconds = 10);
};

class RunDir {
public:
    RunDir();  // a fresh directory with a copy of the generated data/ and an empty outside/
    ~RunDir();
    RunDir(const RunDir&) = delete;
    RunDir& operator=(const RunDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string Data(const std::string& name = "") const { return m_path + "/data" + (name.empty() ? "" : "/" + name); }
    std::string Outside(const std::string& name = "") const {
        return m_path + "/outside" + (name.empty() ? "" : "/" + name);
    }
    // Mounts a small tmpfs as data/ holding a copy of the data, filled up to
    // the last byte. False (and nothing changed) where no tmpfs can be mounted.
    bool MountFullData();

    RunOutcome Run(const RunOptions& options = RunOptions()) const;
    // The same run, started in the background.
    Running Start(const RunOptions& options = RunOptions()) const;

private:
    std::string m_path;
    bool m_mounted = false;
};

// The user the game runs as: `nobody` when the test is root, else the test's own.
bool RunsAsOtherUser();
uint32_t GameUid();

// Everything under a directory: path -> kind, permission bits and content
// (regular files), link target (links) or nothing (FIFOs, directories).
using Tree = std::map<std::string, std::string>;
Tree Snapshot(const std::string& dir);
// The first difference between two snapshots, or "" when equal.
std::string TreeDiff(const Tree& before, const Tree& after);

std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& bytes);
bool HaveGame();  // vornix-headless and its generated data exist

}  // namespace files
