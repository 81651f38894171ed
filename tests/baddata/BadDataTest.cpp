// The game started on a damaged data directory: each file start-up reads is
// in turn missing, empty, cut at half its size, or replaced by random bytes
// (seeded, so every run damages it the same way). Whatever the damage, the
// game either ends through FatalError (status 1) with a message naming the
// file or the device, or starts and ends normally (status 0); never a signal,
// never a sanitizer report, and the high-score table is never lost.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "baddata/Checks.h"
#include "support/DriverRun.h"

namespace {

enum Kind { BMP, WAV, PALETTE, HISCORES, LEVEL, DAT_STRICT, DAT_LENIENT };

struct DataFile {
    const char* name;
    Kind kind;
    int step;  // the step of start-up that first reads it
};

// Every file start-up reads, by the start-up step that first reads it.
// Strict descriptors are those whose content the game needs (tile frames 0
// to 8, the animations the actors and the maze use, a font's characters):
// an empty one is refused. The maze step reads its files in an order of its
// own (and the pills in the order the maze's cells need them), so files of
// one step are not ordered against each other.
const DataFile kFiles[] = {
    {"palette.pal", PALETTE, 2},
    {"font.bmp", BMP, 3},
    {"font.dat", DAT_STRICT, 3},
    {"bonus_font.bmp", BMP, 4},
    {"bonus_font.dat", DAT_STRICT, 4},
    {"pointer.bmp", BMP, 5},
    {"title.bmp", BMP, 6},
    {"materialize.wav", WAV, 11},
    {"super_warning.wav", WAV, 11},
    {"ghost_die.wav", WAV, 11},
    {"player_die.wav", WAV, 11},
    {"reg_pill.wav", WAV, 11},
    {"super_pill.wav", WAV, 11},
    {"winlevel.wav", WAV, 11},
    {"1up.wav", WAV, 11},
    {"bonus_start.wav", WAV, 11},
    {"bonus_end.wav", WAV, 11},
    {"bonus_eat.wav", WAV, 11},
    {"music1.wav", WAV, 11},
    {"music2.wav", WAV, 11},
    {"play_butt.bmp", BMP, 12},
    {"play_butt.dat", DAT_LENIENT, 12},
    {"exit_butt.bmp", BMP, 13},
    {"pause_dlg.bmp", BMP, 14},
    {"yes_butt.bmp", BMP, 15},
    {"yes_butt.dat", DAT_LENIENT, 15},
    {"no_butt.bmp", BMP, 16},
    {"hiscores.dat", HISCORES, 17},
    {"tiles.bmp", BMP, 18},
    {"tiles.dat", DAT_STRICT, 18},
    {"pill.bmp", BMP, 18},
    {"pill.dat", DAT_STRICT, 18},
    {"super_pill.bmp", BMP, 18},
    {"super_pill.dat", DAT_STRICT, 18},
    {"bonus_pill.bmp", BMP, 18},
    {"bonus_pill.dat", DAT_STRICT, 18},
    {"level.dat", LEVEL, 18},
    {"ghostbox.bmp", BMP, 18},
    {"ghostbox.dat", DAT_STRICT, 18},
    {"player.bmp", BMP, 19},
    {"player.dat", DAT_STRICT, 19},
    {"ghost01.bmp", BMP, 20},
    {"ghost.dat", DAT_STRICT, 20},
    {"ghost02.bmp", BMP, 21},
    {"ghost03.bmp", BMP, 22},
    {"ghost04.bmp", BMP, 23},
    {"menu_obj_rect.bmp", BMP, 24},
    {"extra_life.bmp", BMP, 29},
    {"extra_life.dat", DAT_LENIENT, 29},
};

enum Damage { MISSING, EMPTY, HALF, RANDOM };
const char* const kDamageNames[] = {"Missing", "Empty", "Half", "Random"};

// What the game must do with a damaged file.
enum Outcome {
    FATAL_EXACT,   // status 1 with exactly this message
    FATAL_NAMING,  // status 1 with a message naming the file
    RUNS,          // starts and ends normally
    EITHER,        // FATAL_NAMING or RUNS: the damage may leave usable values
};

struct Expectation {
    Outcome outcome;
    std::string message;  // FATAL_EXACT only
};

std::string GamePath(const char* name) { return std::string("data\\") + name; }

Expectation Expect(const DataFile& f, Damage d) {
    if (d == MISSING) {
        // Sounds are opened without a look-up first, so their message is the
        // bad-file one.
        if (f.kind == WAV) return {FATAL_EXACT, "0: Wave file is bad!"};
        return {FATAL_EXACT, GamePath(f.name) + " cannot be found!"};
    }
    switch (f.kind) {
        case BMP:
            // Half a file holds less than half of its rows (the header and
            // colour table come first): an image mostly missing is refused,
            // like a file without a valid header.
            return {FATAL_EXACT, "Unable to create DirectDraw surface!"};
        case WAV:
            // A sound cut in half plays the half it has; an empty or random
            // file is no RIFF WAVE at all.
            if (d == HALF) return {RUNS, ""};
            return {FATAL_EXACT, "0: Wave file is bad!"};
        case PALETTE:
            // Entries that cannot be read are black.
            return {RUNS, ""};
        case HISCORES:
            // Rows that cannot be read are empty, with score 0.
            return {RUNS, ""};
        case LEVEL:
            // A maze without its 23 lines of 27 fields is refused.
            return {FATAL_NAMING, ""};
        case DAT_STRICT:
            return {d == EMPTY ? FATAL_NAMING : EITHER, ""};
        case DAT_LENIENT:
            return {EITHER, ""};
    }
    return {EITHER, ""};
}

std::string RandomBytes(const std::string& seedText, size_t size) {
    std::seed_seq seed(seedText.begin(), seedText.end());
    std::mt19937 gen(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(gen() & 0xFF);
    return bytes;
}

void Damage_(const Scenario& s, const char* name, Damage d) {
    const std::string original = s.ReadData(name);
    switch (d) {
        case MISSING:
            s.RemoveData(name);
            break;
        case EMPTY:
            s.WriteData(name, "");
            break;
        case HALF:
            s.WriteData(name, original.substr(0, original.size() / 2));
            break;
        case RANDOM:
            s.WriteData(name, RandomBytes(name, original.size()));
            break;
    }
}

// A short run: the title screen for a few passes, then the window closes
// (which saves the high-score table).
const char* kRunArgs = "--passes 20";

// What every run must show, whatever the data.
void CheckSane(const RunResult& r) {
    EXPECT_LT(r.exitCode, 128) << "ended by signal " << r.exitCode - 128 << "\n" << r.err;
    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << "status " << r.exitCode << "\n" << r.err;
    EXPECT_FALSE(baddata::HasSanitizerReport(r.err)) << r.err;
}

bool Fatal(const RunResult& r) { return r.exitCode == 1; }

struct Case {
    const DataFile* file;
    Damage damage;
};

// Readable parameters in the test log (the name already says it all).
void PrintTo(const Case& c, std::ostream* os) { *os << c.file->name << ", " << kDamageNames[c.damage]; }
void PrintTo(const DataFile* f, std::ostream* os) { *os << f->name; }

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.file->name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + kDamageNames[info.param.damage];
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const DataFile& f : kFiles)
        for (Damage d : {MISSING, EMPTY, HALF, RANDOM}) cases.push_back({&f, d});
    return cases;
}

class BadDataTest : public ::testing::TestWithParam<Case> {};

TEST_P(BadDataTest, EndsWithMessageOrRuns) {
    if (!Scenario::HaveData()) GTEST_SKIP() << "generated data/ missing: build the data target first";
    const DataFile& f = *GetParam().file;
    const Damage d = GetParam().damage;
    Scenario s;
    const std::string table = s.ReadData("hiscores.dat");
    ASSERT_EQ("", baddata::TableProblem(table)) << "the generated table itself";
    Damage_(s, f.name, d);
    const std::string damaged = s.ReadData("hiscores.dat");

    const RunResult r = s.Run("", kRunArgs);
    CheckSane(r);
    const Expectation e = Expect(f, d);
    const std::string message = r.err;
    switch (e.outcome) {
        case FATAL_EXACT:
            EXPECT_EQ(1, r.exitCode) << message;
            EXPECT_NE(std::string::npos, message.find(e.message)) << "expected: " << e.message << "\ngot: " << message;
            break;
        case FATAL_NAMING:
            EXPECT_EQ(1, r.exitCode) << message;
            EXPECT_NE(std::string::npos, message.find(GamePath(f.name))) << message;
            break;
        case RUNS:
            EXPECT_EQ(0, r.exitCode) << message;
            break;
        case EITHER:
            if (Fatal(r)) {
                EXPECT_NE(std::string::npos, message.find(GamePath(f.name))) << message;
            }
            break;
    }
    if (Fatal(r)) {
        // One message, and no trace of a started game.
        EXPECT_TRUE(r.trace.empty()) << r.trace.size() << " passes ran";
        // The table is only written when the loop ends: untouched.
        if (f.kind != HISCORES) {
            EXPECT_EQ(table, s.ReadData("hiscores.dat"));
        }
    } else if (r.exitCode == 0) {
        EXPECT_EQ(20u, r.trace.size());
        // The run added no row, so whatever the table held stays as it was.
        if (f.kind != HISCORES) {
            EXPECT_EQ(table, s.ReadData("hiscores.dat"));
        } else {
            EXPECT_EQ(damaged, s.ReadData("hiscores.dat"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, BadDataTest, ::testing::ValuesIn(AllCases()), CaseName);

// The first failing step ends start-up: a missing file is reported even when
// every file of a later step is damaged too.
class FirstFailureTest : public ::testing::TestWithParam<const DataFile*> {};

TEST_P(FirstFailureTest, EarlierMissingFileWins) {
    if (!Scenario::HaveData()) GTEST_SKIP() << "generated data/ missing: build the data target first";
    const DataFile& missing = *GetParam();
    Scenario s;
    s.RemoveData(missing.name);
    int damaged = 0;
    for (const DataFile& later : kFiles)
        if (later.step > missing.step) {
            Damage_(s, later.name, RANDOM);
            ++damaged;
        }
    const RunResult r = s.Run("", kRunArgs);
    CheckSane(r);
    EXPECT_EQ(1, r.exitCode) << r.err;
    const Expectation e = Expect(missing, MISSING);
    EXPECT_NE(std::string::npos, r.err.find(e.message)) << "expected: " << e.message << "\ngot: " << r.err;
    // Nothing about any later file.
    for (const DataFile& later : kFiles) {
        if (later.step > missing.step) {
            EXPECT_EQ(std::string::npos, r.err.find(GamePath(later.name))) << r.err;
        }
    }
    if (missing.step < kFiles[sizeof kFiles / sizeof kFiles[0] - 1].step) {
        EXPECT_GT(damaged, 0);
    }
}

std::string FileName(const ::testing::TestParamInfo<const DataFile*>& info) {
    std::string name = info.param->name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

std::vector<const DataFile*> FilesOnePerStep() {
    // Within a step the order is the loader's own: one file per step is
    // enough to show which step wins. The first file of each step.
    std::vector<const DataFile*> files;
    int step = -1;
    for (const DataFile& f : kFiles)
        if (f.step != step) {
            files.push_back(&f);
            step = f.step;
        }
    return files;
}

INSTANTIATE_TEST_SUITE_P(EveryStep, FirstFailureTest, ::testing::ValuesIn(FilesOnePerStep()), FileName);

// Damage to two steps at once: the earlier damaged file is reported, in the
// message of its own kind of damage.
TEST(BadDataOrder, EarlierDamageWinsOverLaterMissingFile) {
    if (!Scenario::HaveData()) GTEST_SKIP() << "generated data/ missing: build the data target first";
    Scenario s;
    s.WriteData("level.dat", "1\t1\n");  // step 18, cut short: refused
    s.RemoveData("ghost.dat");           // step 20
    s.RemoveData("extra_life.dat");      // step 29
    const RunResult r = s.Run("", kRunArgs);
    CheckSane(r);
    EXPECT_EQ(1, r.exitCode);
    EXPECT_NE(std::string::npos, r.err.find("data\\level.dat")) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("ghost.dat")) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("extra_life.dat")) << r.err;
}

// The table above names exactly the files the generated data holds: a new
// data file without bad-data cases, or a renamed one, shows here.
TEST(BadDataOrder, TableMatchesTheGeneratedData) {
    if (!Scenario::HaveData()) GTEST_SKIP() << "generated data/ missing: build the data target first";
    Scenario s;
    std::set<std::string> listed, generated;
    for (const DataFile& f : kFiles) listed.insert(f.name);
    for (const auto& entry : std::filesystem::directory_iterator(s.Dir() + "/data"))
        generated.insert(entry.path().filename().string());
    EXPECT_EQ(generated, listed);
}

}  // namespace
