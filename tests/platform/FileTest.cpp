// The file layer: game paths, the text-mode line reader, memory files and
// injected write failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/FileTestHooks.h"
#include "platform/Settings.h"
#include "support/TempDir.h"

namespace {
// Memory files and the write budget are set through free functions, not through a PFile, so they
// would outlive the test that set them. TearDown drops the files and lifts the budget with -1,
// even after a failed ASSERT.
class FileTest : public ::testing::Test {
protected:
    void TearDown() override {
        File_ClearMemoryFiles();
        File_FailWritesAfter(-1);
    }
    // The lines ReadLine gives for `bytes` with a buffer of `size`.
    static std::vector<std::string> ReadLines(const std::string& bytes, int size) {
        // Passing pointer and length keeps the text exactly as given. The name is the same on each
        // call, so every call relies on the new bytes replacing the old ones.
        File_SetMemoryFile("mem\\lines.txt", bytes.data(), bytes.size());
        PFile f;
        std::vector<std::string> out;
        // An ASSERT cannot stand here, since it returns without a value and this function has a
        // result.
        if (!f.Open("mem\\lines.txt", "r")) return out;
        // `size` is the whole buffer with its terminator: 5 leaves room for four characters.
        std::vector<char> buf(static_cast<size_t>(size));
        while (f.ReadLine(buf.data(), size)) out.emplace_back(buf.data());
        return out;
    }
    // GoogleTest builds a new fixture for each test, so no test finds another's TempDir object
    // here.
    TempDir m_dir;
};
using LineList = std::vector<std::string>;
}  // namespace

TEST_F(FileTest, GamePathsUseTheNativeSeparator) {
    ASSERT_FALSE(m_dir.Path().empty());
    TempDir::Write(m_dir.File("title.bmp"), "BM");
    // The path is mixed on purpose of the check: a native directory, then a backslash before the
    // name. The file was written through its native path, so finding it proves the backslash was
    // translated.
    const std::string gamePath = m_dir.Path() + "\\title.bmp";
    EXPECT_TRUE(File_Exists(gamePath.c_str()));
    EXPECT_FALSE(File_Exists((m_dir.Path() + "\\missing.bmp").c_str()));
    EXPECT_FALSE(File_Exists(m_dir.Path().c_str())) << "a directory is not a data file";

    PFile out;
    ASSERT_TRUE(out.Open((m_dir.Path() + "\\scores.tmp").c_str(), "wb"));
    EXPECT_EQ(out.Write("x\ty\n", 4), 4u);
    EXPECT_TRUE(out.Flush());
    // The bytes are read back by other means than this PFile, so it is closed first.
    out.Close();
    EXPECT_EQ(TempDir::Read(m_dir.File("scores.tmp")), "x\ty\n");
    // Both names are in game form, so the rename has to translate its target as well as its
    // source.
    ASSERT_TRUE(File_Rename((m_dir.Path() + "\\scores.tmp").c_str(), (m_dir.Path() + "\\scores.dat").c_str()));
    EXPECT_EQ(TempDir::Read(m_dir.File("scores.dat")), "x\ty\n");
    EXPECT_TRUE(File_Remove((m_dir.Path() + "\\scores.dat").c_str()));
    EXPECT_FALSE(File_Exists((m_dir.Path() + "\\scores.dat").c_str()));
}

TEST_F(FileTest, TextLinesDropOnlyTheCarriageReturnBeforeALineFeed) {
    // A CR goes only when an LF follows directly: "a\r\rb\r\n" keeps its two inner CRs and loses
    // the third, and "end\r" keeps its CR because the file ends there. A last line without an LF
    // still counts, "\n\r\n" is two empty lines, and an empty file gives no line at all.
    const struct {
        const char* bytes;
        LineList want;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\rb\r\n", {"a\r\rb"}},
        {"end\r", {"end\r"}},
        {"\n\r\n", {"", ""}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadLines(c.bytes, 100), c.want) << c.bytes;
}

TEST_F(FileTest, ALongLineIsCutAndItsRestSkipped) {
    // Size 5 holds "abcd" and the terminator. The rest, "efgh\r\n", is thrown away, so the next
    // read starts at "xy" and not at "efgh".
    EXPECT_EQ(ReadLines("abcdefgh\r\nxy\n", 5), (LineList{"abcd", "xy"}));
    // The buffer is full before the LF is reached. The LF still belongs to this line; left unread,
    // it would come back as an extra empty line.
    EXPECT_EQ(ReadLines("abcd\n", 5), (LineList{"abcd"})) << "exactly size - 1 characters fit";
    PFile f;
    char buf[4];
    EXPECT_FALSE(f.ReadLine(buf, sizeof buf)) << "a closed file reads nothing";
}

TEST_F(FileTest, MemoryFilesServeReadsAndExistenceAndAreReplaced) {
    static const char kFirst[] = "one\r\ntwo";
    static const char kSecond[] = "\x01\x02\r\n";
    // sizeof counts the literal's terminator, so 1 is taken off: 3 letters, CR, LF and 3 letters
    // make the 8 bytes checked below.
    File_SetMemoryFile("nodisk\\level.dat", kFirst, sizeof kFirst - 1);
    EXPECT_TRUE(File_Exists("nodisk\\level.dat"));
    EXPECT_TRUE(File_Exists("nodisk/level.dat")) << "both separators name the same file";

    PFile f;
    ASSERT_TRUE(f.Open("nodisk\\level.dat", "rb"));
    EXPECT_EQ(f.Size(), 8);
    char raw[16] = {};
    // A read of 16 returns the 8 bytes there are, and the next one returns 0 at the end.
    EXPECT_EQ(f.Read(raw, sizeof raw), 8u);
    EXPECT_EQ(std::string(raw, 8), std::string(kFirst, 8)) << "binary reads keep the CR";
    EXPECT_EQ(f.Read(raw, sizeof raw), 0u);
    // Seeking works after the end was reached and counts from the start: "one\r\n" takes offsets 0
    // to 4, so 5 is the "t" of "two".
    ASSERT_TRUE(f.Seek(5));
    EXPECT_EQ(f.Tell(), 5);
    EXPECT_EQ(f.Read(raw, 2), 2u);
    EXPECT_EQ(std::string(raw, 2), "tw");

    File_SetMemoryFile("nodisk\\level.dat", kSecond, sizeof kSecond - 1);
    // f is still open on the first contents. Opening it again must serve the new ones, 4 bytes
    // instead of 8.
    ASSERT_TRUE(f.Open("nodisk\\level.dat", "rb"));
    EXPECT_EQ(f.Size(), 4);

    File_ClearMemoryFiles();
    EXPECT_FALSE(File_Exists("nodisk\\level.dat"));
}

TEST_F(FileTest, InjectedWriteFailuresShowInWriteAndFlush) {
    PFile f;
    ASSERT_TRUE(f.Open((m_dir.Path() + "\\out.dat").c_str(), "wb"));
    // The budget counts bytes, not calls: the first write uses 4 of the 6, the second gets the
    // last 2, the third gets none.
    File_FailWritesAfter(6);
    EXPECT_EQ(f.Write("abcd", 4), 4u);
    EXPECT_EQ(f.Write("efgh", 4), 2u) << "the budget ends inside this write";
    EXPECT_EQ(f.Write("ijkl", 4), 0u);
    // Flush fails because an earlier write fell short, yet the six accepted bytes still reach the
    // file.
    EXPECT_FALSE(f.Flush());
    f.Close();
    EXPECT_EQ(TempDir::Read(m_dir.File("out.dat")), "abcdef");

    File_FailWritesAfter(-1);
    // The same object is opened again after its failure. Flush must succeed now, so the old
    // failure may not stick to it, and "wb" starts the file afresh.
    ASSERT_TRUE(f.Open((m_dir.Path() + "\\out.dat").c_str(), "wb"));
    EXPECT_EQ(f.Write("ok", 2), 2u);
    EXPECT_TRUE(f.Flush());
}

TEST_F(FileTest, OpenRefusesUnknownModesAndMissingFiles) {
    PFile f;
    EXPECT_FALSE(f.Open((m_dir.Path() + "\\x").c_str(), "w+"));
    EXPECT_FALSE(f.Open((m_dir.Path() + "\\missing.dat").c_str(), "r"));
    EXPECT_FALSE(f.IsOpen());
    // After failed opens a write is harmless and reports 0 bytes.
    EXPECT_EQ(f.Write("a", 1), 0u);
}

// A demo being shown saves into a copy of the table, never into the player's.
TEST_F(FileTest, ScoresKeptApartLeaveThePlayersTableAsItWas) {
    ASSERT_FALSE(m_dir.Path().empty());
    ASSERT_EQ(mkdir(m_dir.File("data").c_str(), 0755), 0);
    const std::string table = m_dir.File("data/hiscores.dat");
    TempDir::Write(table, "MINE\t500\n");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The game path data\hiscores.dat is relative. Moving into the temporary directory makes it
    // lead to the table written above; the old directory is kept in cwd for the way back.
    ASSERT_EQ(chdir(m_dir.Path().c_str()), 0);

    ASSERT_TRUE(File_KeepScoresApart());
    // The native path is taken while the scores are apart, because afterwards the same game path
    // leads to the player's table again.
    const std::string copy = File_NativePath("data\\hiscores.dat");
    EXPECT_NE(copy.find("vornix-scores-"), std::string::npos) << copy;
    EXPECT_EQ(TempDir::Read(copy), "MINE\t500\n") << "the copy starts as the player's table";
    std::string reason;
    // 9 is the length of "DEMO\t900\n", with the tab and the LF. The save uses the ordinary game
    // path, and only the redirection keeps it off the player's table.
    EXPECT_TRUE(File_Replace("data\\hiscores.dat", "DEMO\t900\n", 9, &reason)) << reason;
    EXPECT_EQ(TempDir::Read(copy), "DEMO\t900\n");
    EXPECT_EQ(TempDir::Read(table), "MINE\t500\n");

    File_DropScoresApart();
    struct stat st;
    EXPECT_NE(stat(copy.c_str(), &st), 0) << "the copy is removed";
    EXPECT_EQ(File_NativePath("data\\hiscores.dat"), m_dir.File("data/hiscores.dat"))
        << "the table is the player's again";

    // A recording's table: the scratch table holds exactly its bytes, the
    // player's is neither read nor written, and afterwards it is back.
    const std::string recorded = "REC\t700\n\t\nX Y\t5\n";
    // The bytes passed in take the place of the player's table as the starting contents. They
    // include a line with an empty name and score, which must come through untouched.
    ASSERT_TRUE(File_KeepScoresApart(&recorded));
    const std::string scratch = File_NativePath("data\\hiscores.dat");
    EXPECT_NE(scratch.find("vornix-scores-"), std::string::npos) << scratch;
    EXPECT_EQ(TempDir::Read(scratch), recorded);
    EXPECT_TRUE(File_Replace("data\\hiscores.dat", "NEW\t1\n", 6, &reason)) << reason;
    EXPECT_EQ(TempDir::Read(table), "MINE\t500\n");
    File_DropScoresApart();
    EXPECT_NE(stat(scratch.c_str(), &st), 0) << "the scratch table is removed";
    EXPECT_EQ(File_NativePath("data\\hiscores.dat"), m_dir.File("data/hiscores.dat"));

    // No scratch directory to be had: nothing changes.
    const char* tmp = std::getenv("TMPDIR");
    // A later setenv may invalidate the pointer from getenv, so the value is copied now.
    // Afterwards tmp serves only to tell whether the variable was set.
    const std::string oldTmp = tmp ? tmp : "";
    // The directory does not exist, so no scratch table can be made. The call must report that and
    // leave the path on the player's table.
    setenv("TMPDIR", m_dir.File("no/such/dir").c_str(), 1);
    EXPECT_FALSE(File_KeepScoresApart(&recorded));
    if (tmp) setenv("TMPDIR", oldTmp.c_str(), 1); else unsetenv("TMPDIR");
    EXPECT_EQ(File_NativePath("data\\hiscores.dat"), m_dir.File("data/hiscores.dat"));
    // The layout and the current directory belong to the whole process, so both are put back for
    // the tests that follow.
    File_UsePortableLayout();
    ASSERT_EQ(chdir(cwd), 0);
}

// Where a program finds its data rests on where the program is, never on
// the current directory, which here holds a data/ of its own.
TEST_F(FileTest, TheLayoutFollowsTheProgramNotTheCurrentDirectory) {
    ASSERT_FALSE(m_dir.Path().empty());
    const std::string root = m_dir.Path() + "/";
    // Parents stand before their children, since mkdir makes one level at a time.
    for (const char* dir : {"cwd", "cwd/data", "zip", "zip/data", "usr", "usr/games", "usr/share", "usr/share/games",
                            "usr/share/games/vornix", "usr/share/games/vornix/data", "both", "both/games",
                            "both/games/data", "both/share", "both/share/games", "both/share/games/vornix",
                            "both/share/games/vornix/data", "build", "given", "given/data"})
        ASSERT_EQ(mkdir((root + dir).c_str(), 0755), 0) << dir;
    // Each palette holds the name of its own root, so the text read back tells which directory
    // served it.
    for (const char* data : {"cwd", "zip", "usr/share/games/vornix", "both/games", "both/share/games/vornix", "given"})
        TempDir::Write(root + data + "/data/palette.pal", data);
    TempDir::Write(root + "usr/share/games/vornix/data/hiscores.dat", "SHIPPED\t1\n");
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string oldXdg = xdg ? xdg : "";
    // The xdg directory is not made here. The player's own table ends up below it, so the first
    // copy has to make the directories on the way.
    setenv("XDG_DATA_HOME", (root + "xdg").c_str(), 1);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir((root + "cwd").c_str()), 0);

    const std::string players = root + "xdg/vornix/hiscores.dat";
    const std::string given = root + "given";
    // Data beside the program comes first, then ../share/games/vornix, then the current directory:
    // "both" has the first two and uses the one beside it, "build" has neither and falls back to
    // cwd. A given root wins over all of these. The program paths are only names; no such files
    // are made.
    const struct {
        const char* dataRoot;
        const char* program;
        FileLayout layout;
        const char* read;      // whose data/palette.pal is read
        std::string scores;    // where a save of the table goes
    } cases[] = {
        {nullptr, "zip/vornix", FILE_LAYOUT_BESIDE, "zip", root + "zip/data/hiscores.dat"},
        {nullptr, "usr/games/vornix", FILE_LAYOUT_INSTALLED, "usr/share/games/vornix", players},
        {nullptr, "both/games/vornix", FILE_LAYOUT_BESIDE, "both/games", root + "both/games/data/hiscores.dat"},
        {nullptr, "build/vornix", FILE_LAYOUT_WORKING, "cwd", root + "cwd/data/hiscores.dat"},
        {given.c_str(), "zip/vornix", FILE_LAYOUT_GIVEN, "given", players},
        {given.c_str(), "usr/games/vornix", FILE_LAYOUT_GIVEN, "given", players},
    };
    for (const auto& c : cases) {
        const std::string program = root + c.program;
        SCOPED_TRACE(std::string(c.program) + (c.dataRoot ? " --data" : ""));
        EXPECT_EQ(File_UseDesktopLayout(c.dataRoot, program.c_str()), c.layout);
        PFile f;
        ASSERT_TRUE(f.Open("data\\palette.pal", "rb"));
        char text[64] = {};
        f.Read(text, sizeof text - 1);
        EXPECT_STREQ(text, c.read);
        // Reading and saving can part here: the installed layout reads its palette under
        // usr/share/games/vornix but saves the table under xdg/vornix.
        EXPECT_EQ(File_NativePath("data\\hiscores.dat", true), c.scores);
    }
    // The installed game's first read of its table makes the player's own
    // from the shipped one; the installed tree is left as it was.
    const std::string program = root + "usr/games/vornix";
    // The last case left a given root in force, so the installed layout is chosen again.
    File_UseDesktopLayout(nullptr, program.c_str());
    PFile table;
    // Opening for reading is enough to make the player's copy; nothing has been saved yet.
    ASSERT_TRUE(table.Open("data\\hiscores.dat", "r"));
    EXPECT_EQ(TempDir::Read(players), "SHIPPED\t1\n");

    File_UsePortableLayout();
    ASSERT_EQ(chdir(cwd), 0);
    if (xdg) setenv("XDG_DATA_HOME", oldXdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

// The player's first copy of the shipped table and the settings' rewrite
// make their new file under a random name, exclusively: a link planted at
// the names they once used (hiscores.dat.new, vornix.cfg.tmpPID) is never
// followed.
TEST_F(FileTest, NewFilesNeverGoThroughALinkPlantedAtATemporaryName) {
    const std::string root = m_dir.Path() + "/";
    // Unlike in the layout test, xdg/vornix is made beforehand, so that a link can be planted in
    // it.
    for (const char* dir : {"given", "given/data", "xdg", "xdg/vornix", "cfg"})
        ASSERT_EQ(mkdir((root + dir).c_str(), 0755), 0) << dir;
    TempDir::Write(root + "given/data/hiscores.dat", "SHIPPED\t1\n");
    TempDir::Write(root + "victim.txt", "not yours\n");
    // Anything written through this link would land in victim.txt, whose text is checked at the
    // end.
    ASSERT_EQ(0, symlink((root + "victim.txt").c_str(), (root + "xdg/vornix/hiscores.dat.new").c_str()));
    const std::string settings = root + "cfg/vornix.cfg";
    // The name carries this process's own id because the save below runs in the same process.
    ASSERT_EQ(0, symlink((root + "victim.txt").c_str(), (settings + ".tmp" + std::to_string(getpid())).c_str()));

    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string oldXdg = xdg ? xdg : "";
    setenv("XDG_DATA_HOME", (root + "xdg").c_str(), 1);
    File_UseDesktopLayout((root + "given").c_str());
    PFile table;
    EXPECT_TRUE(table.Open("data\\hiscores.dat", "r"));
    table.Close();
    File_UsePortableLayout();
    if (xdg) setenv("XDG_DATA_HOME", oldXdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    // The copy has to succeed with the link still in place, not merely refuse to write.
    EXPECT_EQ(TempDir::Read(root + "xdg/vornix/hiscores.dat"), "SHIPPED\t1\n");

    PSettings s;
    s.musicVolume = 7;
    std::string warning;
    EXPECT_TRUE(Settings_Save(settings, s, &warning)) << warning;
    EXPECT_NE(TempDir::Read(settings).find("music_volume = 7\n"), std::string::npos);

    EXPECT_EQ(TempDir::Read(root + "victim.txt"), "not yours\n");
}
