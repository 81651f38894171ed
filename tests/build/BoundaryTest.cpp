// The platform boundary: game code includes no SDL or OS header. Only
// src/platform/ and the headless driver above the game talk to the OS, only
// src/platform/sdl/ to SDL and only src/platform/web/ to Emscripten. And
// the folders: every include goes down the build's table of layers.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// One include directive: the file relative to the scanned root, its line counted from 1, and the
// header exactly as written between the delimiters.
struct Include {
    std::string file;
    int line;
    std::string header;
};

// Reads the text without a preprocessor, so a directive in an inactive #if branch counts too,
// while one behind // does not match. A root that does not exist makes the directory iterator
// throw, which fails the test. Paths come back relative to the root, which is what lets the tests
// compare prefixes such as "platform/sdl/".
std::vector<Include> IncludesUnder(const fs::path& root) {
    std::vector<Include> found;
    const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        std::string text;
        int line = 0;
        while (std::getline(in, text)) {
            ++line;
            std::smatch m;
            if (std::regex_search(text, m, include))
                found.push_back({fs::relative(entry.path(), root).string(), line, m[1].str()});
        }
    }
    return found;
}

// rfind(x, 0) can only match at position 0, so it is a prefix test. The second half catches an SDL
// header reached through another folder.
bool IsSdlHeader(const std::string& h) { return h.rfind("SDL", 0) == 0 || h.find("/SDL") != std::string::npos; }

bool IsEmscriptenHeader(const std::string& h) { return h.rfind("emscripten", 0) == 0; }

// Entries ending in a slash stand for a whole directory: "sys/wait.h" matches "sys/".
bool IsOsHeader(const std::string& h) {
    static const char* const kOs[] = {"windows.h", "unistd.h", "fcntl.h", "dlfcn.h", "pthread.h", "signal.h",
                                      "termios.h", "X11/", "sys/", "linux/", "alsa/", "pulse/", "GL/"};
    for (const char* os : kOs)
        if (h.rfind(os, 0) == 0) return true;
    return false;
}

// A plain prefix test: without a closing slash, dir also matches longer names that begin the same
// way.
bool Under(const std::string& file, const std::string& dir) { return file.rfind(dir, 0) == 0; }
}  // namespace

TEST(Boundary, OnlyTheSdlBackendIncludesSdl) {
    const auto includes = IncludesUnder(fs::path(VX_SOURCE_DIR) / "src");
    // With nothing scanned, the loop below would pass without checking a thing.
    ASSERT_FALSE(includes.empty());
    for (const Include& inc : includes) {
        if (Under(inc.file, "platform/sdl/")) continue;
        EXPECT_FALSE(IsSdlHeader(inc.header)) << inc.file << ":" << inc.line << " includes " << inc.header;
    }
}

TEST(Boundary, OnlyTheWebBackendIncludesEmscripten) {
    const auto includes = IncludesUnder(fs::path(VX_SOURCE_DIR) / "src");
    ASSERT_FALSE(includes.empty());
    for (const Include& inc : includes) {
        if (Under(inc.file, "platform/web/")) continue;
        EXPECT_FALSE(IsEmscriptenHeader(inc.header)) << inc.file << ":" << inc.line << " includes " << inc.header;
    }
}

TEST(Boundary, OnlyTheWindowsBackendIncludesWindowsHeaders) {
    // Not even the rest of the platform layer: its files are shared with
    // the other systems.
    static const char* const kWindows[] = {"windows.h", "winver.h", "mmsystem.h", "xinput.h", "shellapi.h",
                                           "io.h", "winuser.h", "wingdi.h", "objbase.h"};
    for (const Include& inc : IncludesUnder(fs::path(VX_SOURCE_DIR) / "src")) {
        if (Under(inc.file, "platform/win32/")) continue;
        // Windows file names ignore case, so "Windows.h" has to be caught as "windows.h". The
        // whole name is compared here, not a prefix.
        std::string lower = inc.header;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const char* h : kWindows)
            EXPECT_NE(lower, h) << inc.file << ":" << inc.line << " includes " << inc.header;
    }
}

TEST(Boundary, OnlyTheSystemFoldersOfThePlatformIncludeOsHeaders) {
    // platform/posix/, platform/win32/ and the backends: a port replaces
    // those folders, never a file of the platform layer itself.
    for (const Include& inc : IncludesUnder(fs::path(VX_SOURCE_DIR) / "src")) {
        // "platform/" is 9 characters long, so the search from 9 looks for a second slash.
        // "platform/posix/x.cpp" has one and is skipped; "platform/x.cpp" has none and is checked.
        if (Under(inc.file, "platform/") && inc.file.find('/', 9) != std::string::npos) continue;
        EXPECT_FALSE(IsOsHeader(inc.header)) << inc.file << ":" << inc.line << " includes " << inc.header;
    }
}

// The build's table of the folders (cmake/layers.txt), read as the build
// reads it: "folder: the folders right below it", bottom up.
struct Layers {
    // Folders in table order, used to check that each row still has its directory.
    std::vector<std::string> order;
    std::map<std::string, std::set<std::string>> under;  // every folder below each
    // Problems are collected instead of stopping at the first, so one run can report them all.
    std::vector<std::string> faults;
};

// One pass is enough because a row may name only folders from rows above it, whose sets are
// already complete. With rows "a:", "b: a" and "c: b", c gets b plus all that is under b, so {a,
// b}. The same rule makes a cycle impossible: it would need a row that is not there yet.
Layers ReadLayers(const fs::path& table) {
    Layers layers;
    std::ifstream in(table);
    if (!in) layers.faults.push_back(table.string() + " cannot be read");
    const std::regex row(R"(^([a-z0-9/]+):(.*)$)");
    const std::regex word(R"([a-z0-9/]+)");
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#') continue;
        std::smatch m;
        if (!std::regex_match(text, m, row)) {
            layers.faults.push_back("cannot read the line '" + text + "'");
            continue;
        }
        // rest has to be a named string: the regex iterator below keeps pointing into it.
        const std::string folder = m[1].str(), rest = m[2].str();
        std::set<std::string> under;
        for (std::sregex_iterator dep(rest.begin(), rest.end(), word), end; dep != end; ++dep) {
            const std::string below = dep->str();
            // Tested before the lookup by [] below, which would otherwise create an empty row for
            // an unknown folder. A folder naming itself fails here too, as its own row is stored
            // only after the loop.
            if (!layers.under.count(below)) {
                layers.faults.push_back(folder + " builds on " + below + ", which is not a row above it");
                continue;
            }
            under.insert(below);
            under.insert(layers.under[below].begin(), layers.under[below].end());
        }
        // The later row replaces the earlier one, but rows in between keep what they copied from
        // the first.
        if (layers.under.count(folder)) layers.faults.push_back(folder + " has two rows");
        layers.under[folder] = under;
        layers.order.push_back(folder);
    }
    return layers;
}

// "a/b/c.h" gives "a/b". A file directly in the root gives "", which no row of the table can name.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Checks both directions: a folder whose files include anything needs a row, and a row needs an
// existing folder.
TEST(Boundary, TheBuildsLayerTableRunsBottomUpOverEveryFolder) {
    const fs::path src = fs::path(VX_SOURCE_DIR) / "src";
    const Layers layers = ReadLayers(fs::path(VX_SOURCE_DIR) / "cmake" / "layers.txt");
    for (const std::string& fault : layers.faults) ADD_FAILURE() << "cmake/layers.txt: " << fault;
    std::set<std::string> folders;
    for (const Include& inc : IncludesUnder(src)) folders.insert(FolderOf(inc.file));
    for (const std::string& folder : folders)
        EXPECT_TRUE(layers.under.count(folder)) << "src/" << folder << " has no row in cmake/layers.txt";
    for (const std::string& folder : layers.order)
        EXPECT_TRUE(fs::is_directory(src / folder)) << "cmake/layers.txt names src/" << folder << ", which is gone";
    EXPECT_GT(layers.order.size(), 10u) << "the table was not found";
}

TEST(Boundary, EveryIncludeBetweenFoldersGoesDownTheBuildsLayers) {
    const fs::path src = fs::path(VX_SOURCE_DIR) / "src";
    const Layers layers = ReadLayers(fs::path(VX_SOURCE_DIR) / "cmake" / "layers.txt");
    // The message is evaluated only on failure, so front() is never called on an empty list.
    ASSERT_TRUE(layers.faults.empty()) << layers.faults.front();
    int between = 0;
    for (const Include& inc : IncludesUnder(src)) {
        // The header is looked up from src/, the way the table names its folders.
        if (!fs::is_regular_file(src / inc.header)) continue;  // not one of ours
        const std::string from = FolderOf(inc.file), to = FolderOf(inc.header);
        if (from == to) continue;
        ++between;
        // The set holds indirect layers as well, so an include may skip levels downwards. A folder
        // without a row counts as a failure.
        const auto row = layers.under.find(from);
        EXPECT_TRUE(row != layers.under.end() && row->second.count(to))
            << inc.file << ":" << inc.line << " includes " << inc.header << ", but cmake/layers.txt does not put "
            << to << " below " << from;
    }
    EXPECT_GT(between, 100) << "the includes between folders were not found";
}

TEST(Boundary, OnlyTheHeadlessProgramRunsTheDriverOrTheHeadlessMachine) {
    // main/ may build on the driver (cmake/layers.txt), but the desktop
    // game's recording and trace and the page's scripted run use only its
    // formats (memory-only readers and writers), never its run on the
    // headless machine.
    int includes = 0;
    for (const Include& inc : IncludesUnder(fs::path(VX_SOURCE_DIR) / "src")) {
        if (!Under(inc.file, "main/") || inc.file == "main/vornix-headless.cpp") continue;
        ++includes;
        // The driver is barred by one exact header, so its other headers stay allowed; the
        // headless machine is barred as a whole folder.
        EXPECT_FALSE(inc.header == "driver/Driver.h" || Under(inc.header, "platform/headless/"))
            << inc.file << ":" << inc.line << " includes " << inc.header;
    }
    EXPECT_GT(includes, 10) << "the programs' entries were not found";
}

TEST(Boundary, NoSourceCallsOrDefinesTheCLibrarysRandomNumbers) {
    // A seed must play the same game on every C library: every draw comes
    // from core/Random.h.
    const fs::path src = fs::path(VX_SOURCE_DIR) / "src";
    // The character before the name must not belong to an identifier: "std::rand(" and "srand ("
    // match, "operand(" does not. Declarations match as well as calls.
    const std::regex use(R"((^|[^A-Za-z0-9_])(s?rand(_r)?|s?random|[dejlmn]rand48)\s*\()");
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        ++files;
        std::ifstream in(entry.path());
        std::string text;
        for (int line = 1; std::getline(in, text); ++line) {
            // Drops a trailing // comment, so prose may mention these functions. Without one, find
            // returns npos and the whole line is kept.
            text = text.substr(0, text.find("//"));
            EXPECT_FALSE(std::regex_search(text, use))
                << fs::relative(entry.path(), src).string() << ":" << line << ": " << text;
        }
    }
    EXPECT_GT(files, 100) << "the sources were not found";
}

TEST(Boundary, OnlyTheSdlBackendLinksSdlInAnyBuildFile) {
    // Every CMake file of the tree (the root, tools, tests, benchmarks): the
    // game libraries, tools and tests get SDL only through vx_platform_sdl.
    const fs::path root(VX_SOURCE_DIR);
    // [^)]* also runs across line ends, so a call spread over several lines is matched up to its
    // closing bracket. Group 1 is the target being linked.
    const std::regex sdlUse(R"(target_link_libraries\((\S+)[^)]*SDL2)");
    int cmakeFiles = 0, uses = 0;
    // An explicit iterator, because a range-for gives no access to disable_recursion_pending.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::directory_entry& entry = *it;
        const std::string rel = fs::relative(entry.path(), root).string();
        // Without a slash, "build" also covers names such as "build-x" at the root. A nested
        // tests/build is still scanned, since its relative path starts with "tests".
        if (Under(rel, "build") || Under(rel, ".git")) {
            // Has to happen before the loop's ++it, which would otherwise descend into the
            // directory.
            if (entry.is_directory()) it.disable_recursion_pending();
            continue;
        }
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || (name != "CMakeLists.txt" && entry.path().extension() != ".cmake")) continue;
        ++cmakeFiles;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator use(text.begin(), text.end(), sdlUse), end; use != end; ++use) {
            ++uses;
            EXPECT_EQ((*use)[1].str(), "vx_platform_sdl") << rel;
        }
    }
    EXPECT_GE(cmakeFiles, 5) << "the build files were not found";
    // Exactly one call: zero would mean the pattern no longer finds the link, and a second would
    // fail even for the permitted target.
    EXPECT_EQ(uses, 1);
}
