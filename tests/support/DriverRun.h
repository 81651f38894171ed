#pragma once
// Whole games through the vornix-headless process: a scratch run directory
// with a copy of the generated data, a script, and the parsed trace.
#include <array>
#include <string>
#include <utility>
#include <vector>

struct TraceLine {
    int pass = 0, frame = 0, state = 0, level = 0, levelIndex = 0, score = 0, lives = 0, pillsLeft = 0, bonus = 0;
    std::array<int, 4> player{};
    std::array<std::array<int, 6>, 4> ghosts{};
    std::array<int, 2> mouse{};
    std::vector<std::pair<int, std::string>> sounds;
    bool HasSound(int index, const char* what) const;
};

struct RunResult {
    int exitCode = -1;
    std::string err;  // standard error
    std::vector<TraceLine> trace;
    std::string dir;  // the run directory (data/ inside)
};

class Scenario {
public:
    // A fresh run directory with a copy of the generated data/.
    Scenario();
    ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    const std::string& Dir() const { return m_dir; }
    std::string DataPath(const char* name) const { return m_dir + "/data/" + name; }
    void WriteData(const char* name, const std::string& bytes) const;
    void RemoveData(const char* name) const;
    std::string ReadData(const char* name) const;

    // Runs the driver with the script; extra arguments are appended.
    RunResult Run(const std::string& script, const std::string& extraArgs = "") const;
    std::string ShotPath(const char* name) const { return m_dir + "/shots/" + name + ".png"; }

    // True when the generated data exists (else the scenario skips).
    static bool HaveData();

private:
    std::string m_dir;
};

// Parses one trace line; false on a malformed line.
bool ParseTraceLine(const std::string& text, TraceLine& out);

// Pixels of a PNG written by the driver (8-bit indexed, stored deflate).
struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> index;  // width * height palette indices
    std::vector<unsigned char> rgb;    // 256 * 3
    bool ok = false;
    int At(int x, int y) const { return index[static_cast<size_t>(y) * width + x]; }
};
Shot ReadShot(const std::string& path);
