// Start-up with one data file replaced by something that is not a file, that
// cannot be read, or that claims far more than it holds: the game ends at
// once with the file's message and status 1, never hangs, never dies of a
// signal, and never takes much more memory than a normal start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/GameRun.h"
#include "support/Sanitized.h"

namespace {
using files::RunDir;

using support::kSanitized;

// Every file start-up reads (the generated data/ is exactly that).
std::vector<std::string> DataFiles() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(std::string(VX_RUN_DIR) + "/data", ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool IsWave(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0; }

std::string Missing(const std::string& name) {
    return IsWave(name) ? "0: Wave file is bad!" : "data\\" + name + " cannot be found!";
}

void ExpectQuickFatal(const files::RunOutcome& run, const std::string& message) {
    ASSERT_FALSE(run.timedOut) << "start-up hung";
    EXPECT_FALSE(run.signaled) << run.err;
    EXPECT_EQ(1, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.err.find(message)) << "expected: " << message << "\ngot: " << run.err;
    if (!kSanitized) {
        EXPECT_LT(run.seconds, 2.0);
    }
}

enum Thing { FIFO, DIRECTORY, DEV_ZERO };
const char* const kThingNames[] = {"Fifo", "Directory", "DevZeroLink"};

struct NotAFile {
    std::string file;
    Thing thing;
};

void PrintTo(const NotAFile& c, std::ostream* os) { *os << c.file << ", " << kThingNames[c.thing]; }

std::vector<NotAFile> NotAFileCases() {
    std::vector<NotAFile> cases;
    for (const std::string& f : DataFiles())
        for (Thing t : {FIFO, DIRECTORY, DEV_ZERO}) cases.push_back({f, t});
    return cases;
}

std::string CaseName(const std::string& file, const char* suffix) {
    std::string name = file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + suffix;
}

class NotAFileTest : public ::testing::TestWithParam<NotAFile> {};

TEST_P(NotAFileTest, EndsAtOnceWithTheFilesMessage) {
    if (!files::HaveGame()) GTEST_SKIP() << "vornix-headless or the generated data missing";
    const NotAFile& c = GetParam();
    RunDir dir;
    const std::string path = dir.Data(c.file);
    ASSERT_EQ(0, unlink(path.c_str()));
    switch (c.thing) {
        case FIFO: ASSERT_EQ(0, mkfifo(path.c_str(), 0666)); break;
        case DIRECTORY: ASSERT_EQ(0, mkdir(path.c_str(), 0755)); break;
        case DEV_ZERO: ASSERT_EQ(0, symlink("/dev/zero", path.c_str())); break;
    }
    // Best effort, as in SaveTest.cpp's Own().
    if (lchown(path.c_str(), files::GameUid(), files::GameUid()) != 0) {}
    ExpectQuickFatal(dir.Run(), Missing(c.file));
}

INSTANTIATE_TEST_SUITE_P(EveryDataFile, NotAFileTest, ::testing::ValuesIn(NotAFileCases()),
                         [](const ::testing::TestParamInfo<NotAFile>& info) {
                             return CaseName(info.param.file, kThingNames[info.param.thing]);
                         });

class UnreadableTest : public ::testing::TestWithParam<std::string> {};

TEST_P(UnreadableTest, SaysItCannotBeRead) {
    if (!files::HaveGame()) GTEST_SKIP() << "vornix-headless or the generated data missing";
    if (geteuid() == 0 && !files::RunsAsOtherUser()) GTEST_SKIP() << "root reads everything";
    RunDir dir;
    ASSERT_EQ(0, chmod(dir.Data(GetParam()).c_str(), 0));
    ExpectQuickFatal(dir.Run(), "data\\" + GetParam() + " cannot be read!");
}

INSTANTIATE_TEST_SUITE_P(EveryDataFile, UnreadableTest, ::testing::ValuesIn(DataFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return CaseName(info.param, "Unreadable");
                         });

// Sparse fixtures: a small header, then a hole up to the claimed size.
void Put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

std::string Wave(uint32_t rate, uint32_t dataBytes) {
    std::string w(44, '\0');
    std::memcpy(&w[0], "RIFF", 4);
    Put32(w, 4, 36 + dataBytes);
    std::memcpy(&w[8], "WAVEfmt ", 8);
    Put32(w, 16, 16);
    Put32(w, 20, 1 | (1u << 16));  // PCM, mono
    Put32(w, 24, rate);
    Put32(w, 28, rate * 2);
    Put32(w, 32, 2 | (16u << 16));  // block 2, 16 bits
    std::memcpy(&w[36], "data", 4);
    Put32(w, 40, dataBytes);
    return w;
}

std::string Bmp(int32_t width, int32_t height, uint32_t claimedBits) {
    std::string b(1078, '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, 1078 + claimedBits);
    Put32(b, 10, 1078);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    Put32(b, 22, static_cast<uint32_t>(height));
    Put32(b, 26, 1 | (8u << 16));  // one plane, 8 bits
    return b;
}

struct Oversized {
    const char* name;
    const char* file;
    std::string head;
    uint64_t size;        // the file's size, the rest a hole
    const char* message;  // null: the game starts and ends normally
};

void PrintTo(const Oversized& c, std::ostream* os) { *os << c.name; }

const uint64_t kGiB = 1ull << 30;
const Oversized kOversized[] = {
    {"WaveOf4GB", "music1.wav", Wave(22050, 0xFFFFFF00u), 0xFFFFFF00ull + 44, "Could not create sound buffer!"},
    {"WaveAt11Hz", "materialize.wav", Wave(11, 65536), 65536 + 44, "Could not create sound buffer!"},
    {"WaveOfFourMinutes", "music2.wav", Wave(22050, 22050 * 2 * 240), 22050ull * 2 * 240 + 44,
     "Could not create sound buffer!"},
    {"BmpClaiming16384Squared", "title.bmp", Bmp(16384, 16384, 16384u * 16384u), 1078,
     "Unable to create DirectDraw surface!"},
    {"BmpOf4096SquaredAllThere", "tiles.bmp", Bmp(4096, 4096, 4096u * 4096u), 1078 + 4096ull * 4096,
     "Unable to create DirectDraw surface!"},
    {"BmpOf2048SquaredFiveTimes", "ghost01.bmp", Bmp(2048, 2048, 2048u * 2048u), 1078 + 2048ull * 2048, nullptr},
    {"LevelOf2GB", "level.dat", "1\t", 2 * kGiB, "data\\level.dat is too large!"},
    {"DescriptorOf2GB", "ghost.dat", "Animations=", 2 * kGiB, "data\\ghost.dat is too large!"},
    {"PaletteOf2GB", "palette.pal", "JASC", 2 * kGiB, "data\\palette.pal is too large!"},
    {"HighScoresOf2GB", "hiscores.dat", "A\t", 2 * kGiB, "data\\hiscores.dat is too large!"},
};

class OversizedTest : public ::testing::TestWithParam<Oversized> {};

// The game's own start, for the memory figure: measured once.
long NormalPeakKb() {
    static long peak = [] {
        RunDir dir;
        return dir.Run().peakKb;
    }();
    return peak;
}

TEST_P(OversizedTest, RefusedAtOnceWithinMemory) {
    if (!files::HaveGame()) GTEST_SKIP() << "vornix-headless or the generated data missing";
    const Oversized& c = GetParam();
    RunDir dir;
    const std::string path = dir.Data(c.file);
    files::WriteAll(path, c.head);
    ASSERT_EQ(0, truncate(path.c_str(), static_cast<off_t>(c.size)));
    files::RunOptions options;
    // Far below what today's claims would take, far above a normal start.
    if (!kSanitized) options.addressLimit = 1ull << 30;
    const files::RunOutcome run = dir.Run(options);
    if (c.message) {
        ExpectQuickFatal(run, c.message);
    } else {
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(0, run.status) << run.err;
        if (!kSanitized) {
        EXPECT_LT(run.seconds, 2.0);
    }
    }
    if (!kSanitized) {
        const long normal = NormalPeakKb();
        std::printf("%s: peak %ld KB, normal start %ld KB, %.2f s\n", c.name, run.peakKb, normal, run.seconds);
        EXPECT_LT(run.peakKb, normal + 64 * 1024);
    }
}

// Each sound within its own limit, all of them together far beyond what the
// game can use: the sum is refused once it passes its cap.
TEST(OversizedSounds, TheirSumHasACap) {
    if (!files::HaveGame()) GTEST_SKIP() << "vornix-headless or the generated data missing";
    RunDir dir;
    const uint32_t bytes = 22050 * 2 * 170;  // 2 min 50 s each
    for (const std::string& name : DataFiles()) {
        if (!IsWave(name)) continue;
        files::WriteAll(dir.Data(name), Wave(22050, bytes));
        ASSERT_EQ(0, truncate(dir.Data(name).c_str(), bytes + 44));
    }
    files::RunOptions options;
    if (!kSanitized) options.addressLimit = 1ull << 30;
    const files::RunOutcome run = dir.Run(options);
    ExpectQuickFatal(run, "Could not create sound buffer!");
    if (!kSanitized) {
        std::printf("every sound 2 min 50 s: peak %ld KB, normal start %ld KB\n", run.peakKb, NormalPeakKb());
        EXPECT_LT(run.peakKb, NormalPeakKb() + 64 * 1024);
    }
}

// Start-up with too little memory, at every limit from where the program
// cannot even be loaded to where the game runs: out of memory while loading
// is a message and status 1, never an abort.
TEST(OutOfMemory, EveryLimitEndsWithAMessageOrAGame) {
    if (!files::HaveGame()) GTEST_SKIP() << "vornix-headless or the generated data missing";
    if (kSanitized) GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than any limit here";
    RunDir dir;
    int fatal = 0, ran = 0;
    for (uint64_t kb = 4096; kb <= 32768; kb += 256) {
        files::RunOptions options;
        options.addressLimit = kb * 1024;
        const files::RunOutcome run = dir.Run(options);
        if (run.status == 127) continue;  // the dynamic loader could not map the program: not the game's
        SCOPED_TRACE(std::to_string(kb) + " KB");
        ASSERT_FALSE(run.timedOut);
        EXPECT_FALSE(run.signaled) << run.err;
        EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << " " << run.err;
        if (run.status == 1) {
            EXPECT_NE(std::string::npos, run.err.find("Vornix: ")) << run.err;
            ++fatal;
        } else if (run.status == 0) {
            ++ran;
        }
    }
    // The sweep covered both sides: limits too small to load, and enough.
    EXPECT_GT(fatal, 0);
    EXPECT_GT(ran, 0);
}

INSTANTIATE_TEST_SUITE_P(ClaimsBeyondUse, OversizedTest, ::testing::ValuesIn(kOversized),
                         [](const ::testing::TestParamInfo<Oversized>& info) { return std::string(info.param.name); });

}  // namespace
