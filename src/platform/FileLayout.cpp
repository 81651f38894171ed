// Where the game's paths lead: data/ beside the program, the installed tree,
// --data's directory or the current one, and the player's scores in the
// player's data directory (XDG's on POSIX, %APPDATA%\Vornix on Windows).
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/File.h"
#include "platform/FileInternal.h"
#include "platform/FileSystem.h"

namespace {
// The default has an empty root: paths are relative to the current
// directory and the scores sit in data/ as the game writes them; data/
// beside the program keeps them there too. An installed run reads from the
// installed tree and keeps the scores in the player's data directory.
struct Layout {
    std::string root;       // prefix of every game path, ending in '/', or empty
    std::string scoresDir;  // where data/hiscores.dat* live, ending in '/', or empty
};
Layout g_layout;
std::string g_scratchScores;  // File_KeepScoresApart's directory, or empty
FileHandle g_scratchOwner = kNoFileHandle;  // its owner lock
std::string g_scoresDirBefore;  // the layout's scores directory before it

constexpr const char* kScoresPrefix = "data/hiscores.dat";  // the table and its temporary files

bool IsScoresPath(const std::string& slashPath) {
    return slashPath.compare(0, std::strlen(kScoresPrefix), kScoresPrefix) == 0 &&
           slashPath.find('/', 5) == std::string::npos;
}

std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// The directory of programPath (the running program when null), ending in
// '/'; empty when unknown.
std::string ProgramDir(const char* programPath) {
    if (!programPath) return FileSys_ProgramDir();
    const std::string path = FileSys_FromNative(programPath);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The shipped table becomes the player's own on the first run. Written
// beside and renamed, so a run that stops half-way leaves no half a table.
constexpr size_t kSeedMax = 1 << 20;

void SeedPlayerScores(const std::string& shipped, const std::string& dir) {
    const std::string target = dir + "hiscores.dat";
    if (FileSys_IsRegularFile(target) || !FileSys_IsRegularFile(shipped) || !FileSys_MakeDirectories(dir)) return;
    FILE* in = FileSys_Open(shipped, "rb");
    if (!in) return;
    std::string bytes;
    char block[4096];
    size_t n;
    // A table is a few lines; what is larger is not copied (the game then
    // reads the shipped one and says it is too large).
    while ((n = std::fread(block, 1, sizeof block, in)) > 0 && bytes.size() <= kSeedMax) bytes.append(block, n);
    const bool ok = !std::ferror(in) && bytes.size() <= kSeedMax;
    std::fclose(in);
    // The table's own safe replace: a random name made exclusively, never a
    // fixed one a link could be planted at.
    if (ok) File_ReplaceNative(target, bytes.data(), bytes.size(), nullptr);
}
}  // namespace

// The player's scores are read from the shipped table until the player has
// a copy of their own.
std::string File_LayoutPath(const char* gamePath, bool forWriting) {
    const std::string p = File_SlashPath(gamePath);
    if (p.empty() || FileSys_IsAbsolute(p)) return p;
    // No home to keep scores in: they cannot be saved (never into the root).
    if (forWriting && !g_layout.root.empty() && g_layout.scoresDir.empty() && IsScoresPath(p)) return "";
    if (!g_layout.scoresDir.empty() && IsScoresPath(p)) {
        const std::string own = g_layout.scoresDir + p.substr(5);
        // The first read of a player's table makes it, from the shipped one.
        if (!forWriting && p == kScoresPrefix && !FileSys_IsRegularFile(own))
            SeedPlayerScores(g_layout.root + p, g_layout.scoresDir);
        if (forWriting || FileSys_IsRegularFile(own) || !FileSys_IsRegularFile(g_layout.root + p)) return own;
    }
    return g_layout.root + p;
}

FileLayout File_UseDesktopLayout(const char* dataRoot, const char* programPath) {
    g_layout = Layout();
    const std::string programDir = ProgramDir(programPath);
    FileLayout chosen = FILE_LAYOUT_INSTALLED;
    std::string root;
    if (dataRoot && dataRoot[0]) {
        chosen = FILE_LAYOUT_GIVEN;
        root = WithSlash(FileSys_FromNative(dataRoot));
    } else if (FileSys_ScoresBesideProgram() && !programDir.empty() && FileSys_IsDirectory(programDir + "data")) {
        g_layout.root = programDir;
        g_layout.scoresDir = programDir + "data/";
        return FILE_LAYOUT_BESIDE;
    } else {
        root = FileSys_InstalledRoot(programDir);
        if (programDir.empty() || !FileSys_IsDirectory(root + "data")) return FILE_LAYOUT_WORKING;
    }
    g_layout.root = root;
    // Without a home the scores are read from the shipped table and cannot
    // be saved; the installed tree is never written.
    g_layout.scoresDir = FileSys_PlayerDataDir();
    return chosen;
}

void File_UsePortableLayout() { g_layout = Layout(); }

bool File_KeepScoresApart(const std::string* table) {
    File_DropScoresApart();
    File_SweepScratch();
    const std::string dir = FileSys_MakeScratchDir("vornix-scores-");
    if (dir.empty()) return false;
    const FileHandle owner = FileSys_OwnScratch(dir);
    if (owner == kNoFileHandle) {
        FileSys_DropScratch(owner, dir);
        return false;
    }
    if (table) {
        const std::string path = dir + "hiscores.dat";
        FILE* out = FileSys_Open(path, "wb");
        bool ok = out && std::fwrite(table->data(), 1, table->size(), out) == table->size();
        if (out) ok = std::fclose(out) == 0 && ok;
        if (!ok) {
            FileSys_DropScratch(owner, dir);
            return false;
        }
    } else {
        // A relative path (a portable run) is the current directory's.
        SeedPlayerScores(File_LayoutPath(kScoresPrefix), dir);
    }
    g_scoresDirBefore = g_layout.scoresDir;
    g_layout.scoresDir = dir;
    g_scratchScores = dir;
    g_scratchOwner = owner;
    return true;
}

void File_DropScoresApart() {
    if (g_scratchScores.empty()) return;
    FileSys_DropScratch(g_scratchOwner, g_scratchScores);
    g_scratchOwner = kNoFileHandle;
    if (g_layout.scoresDir == g_scratchScores) g_layout.scoresDir = g_scoresDirBefore;
    g_scratchScores.clear();
}

uint64_t File_Stamp(const std::string& nativePath) { return FileSys_Stamp(nativePath); }

std::string File_Describe(const char* gamePath) {
    const std::string native = File_NativePath(gamePath);
    if (File_FindMemoryFile(gamePath)) return native + ": a file in memory";
    return native + ": " + FileSys_Describe(native);
}

std::string File_NativePath(const char* gamePath, bool forWriting) {
    return FileSys_AbsolutePath(File_LayoutPath(gamePath, forWriting));
}
