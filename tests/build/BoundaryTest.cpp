// The platform boundary: game code includes no SDL or OS header. Only
// src/platform/ and the headless driver above the game talk to the OS, only
// src/platform/sdl/ to SDL and only src/platform/web/ to Emscripten.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// One include directive as found on disk. The file is a path relative to the scanned root, so it
// can be tested against prefixes such as "platform/sdl/"; the line counts from 1; the header is
// the text between the brackets or quotes.
struct Include {
    std::string file;
    int line;
    std::string header;
};

// Reads the sources as plain text, without preprocessing, so an include inside an #if branch for
// another platform is found too. Only .cpp and .h files count.
std::vector<Include> IncludesUnder(const fs::path& root) {
    std::vector<Include> found;
    // The match is anchored at the line start, so a directive behind // is not taken. Spaces
    // around the # are allowed: "#  include <SDL2/SDL.h>" yields "SDL2/SDL.h" as group 1.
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

// Calling rfind with position 0 is a prefix test. "SDL2/SDL.h" matches by prefix, "x/SDL.h" by the
// second test; case matters, so a path through "platform/sdl/" does not match.
bool IsSdlHeader(const std::string& h) { return h.rfind("SDL", 0) == 0 || h.find("/SDL") != std::string::npos; }

bool IsEmscriptenHeader(const std::string& h) { return h.rfind("emscripten", 0) == 0; }

// Entries ending in a slash cover a whole directory ("sys/" matches "sys/stat.h"), the others a
// single header. Only the start of the path is compared.
bool IsOsHeader(const std::string& h) {
    static const char* const kOs[] = {"windows.h", "unistd.h", "fcntl.h", "dlfcn.h", "pthread.h", "signal.h",
                                      "termios.h", "X11/", "sys/", "linux/", "alsa/", "pulse/", "GL/"};
    for (const char* os : kOs)
        if (h.rfind(os, 0) == 0) return true;
    return false;
}

// A plain prefix test for file paths and header names alike. Give the directory its trailing
// slash, or "game" would also match "gamepad/x.h".
bool Under(const std::string& file, const std::string& dir) { return file.rfind(dir, 0) == 0; }
}  // namespace

TEST(Boundary, OnlyTheSdlBackendIncludesSdl) {
    const auto includes = IncludesUnder(fs::path(VX_SOURCE_DIR) / "src");
    // An empty scan would let the loop below pass without checking a thing.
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

TEST(Boundary, OnlyThePlatformLayerIncludesOsHeaders) {
    for (const Include& inc : IncludesUnder(fs::path(VX_SOURCE_DIR) / "src")) {
        // All of platform/ is exempt here, the SDL and web backends included.
        if (Under(inc.file, "platform/") || Under(inc.file, "driver/")) continue;
        EXPECT_FALSE(IsOsHeader(inc.header)) << inc.file << ":" << inc.line << " includes " << inc.header;
    }
}

TEST(Boundary, TheLayersBelowTheGameIncludeNoGameHeaderButTheFrameClock) {
    // The frame clock lives in src/game/ (the game hands it down through
    // Load), but nothing else of the game may be seen from below it.
    const char* const kBelow[] = {"gfx/", "input/", "audio/", "score/", "world/", "platform/"};
    // Counts include directives, not distinct files: a source with five includes adds five.
    int files = 0;
    for (const Include& inc : IncludesUnder(fs::path(VX_SOURCE_DIR) / "src")) {
        bool below = false;
        for (const char* dir : kBelow) below = below || Under(inc.file, dir);
        if (!below) continue;
        ++files;
        if (Under(inc.header, "game/")) {
            EXPECT_EQ(inc.header, "game/FrameTimer.h") << inc.file << ":" << inc.line << " includes " << inc.header;
        }
        EXPECT_FALSE(Under(inc.header, "app/") || Under(inc.header, "driver/") || Under(inc.header, "main/"))
            << inc.file << ":" << inc.line << " includes " << inc.header;
    }
    // Guards against a moved or renamed directory, which would leave the loop with nothing to
    // check.
    EXPECT_GT(files, 100) << "the layers were not found";
}

TEST(Boundary, NoGameFileIncludesTheHeadlessMachineOrTheDriver) {
    const char* const kGame[] = {"app/", "game/", "world/", "gfx/", "input/", "audio/", "score/", "main/"};
    int files = 0;
    for (const Include& inc : IncludesUnder(fs::path(VX_SOURCE_DIR) / "src")) {
        bool game = false;
        for (const char* dir : kGame) game = game || Under(inc.file, dir);
        if (!game) continue;
        ++files;
        // The desktop program's recording and trace are written in the
        // driver's formats (its memory-only readers and writers), never
        // through the driver's run.
        const bool formats = Under(inc.file, "main/") && Under(inc.header, "driver/") && inc.header != "driver/Driver.h";
        // For example, main/ may include "driver/Png.h" but not "driver/Driver.h", while game/ may
        // include neither.
        EXPECT_FALSE(Under(inc.header, "platform/headless/") || Under(inc.header, "platform/sdl/") ||
                     (Under(inc.header, "driver/") && !formats))
            << inc.file << ":" << inc.line << " includes " << inc.header;
    }
    EXPECT_GT(files, 100) << "the game code was not found";
}

TEST(Boundary, OnlyTheSdlBackendLinksSdlInAnyBuildFile) {
    // Every CMake file of the tree (the root, tools, tests, benchmarks): the
    // game libraries, tools and tests get SDL only through vx_platform_sdl.
    const fs::path root(VX_SOURCE_DIR);
    // Group 1 is the target name. [^)]* also crosses line breaks but stops at the closing bracket,
    // so one call is one match even if it names SDL2 twice.
    const std::regex sdlUse(R"(target_link_libraries\((\S+)[^)]*SDL2)");
    int cmakeFiles = 0, uses = 0;
    // The iterator is kept by hand because skipping a directory needs a call on the iterator
    // itself.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::directory_entry& entry = *it;
        const std::string rel = fs::relative(entry.path(), root).string();
        // The missing slash is deliberate in effect: "build-debug" is skipped like "build". Only
        // names at the root match, so "tools/build" is still searched.
        if (Under(rel, "build") || Under(rel, ".git")) {
            // Must happen before the loop's increment, which would otherwise descend into the
            // directory.
            if (entry.is_directory()) it.disable_recursion_pending();
            continue;
        }
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || (name != "CMakeLists.txt" && entry.path().extension() != ".cmake")) continue;
        ++cmakeFiles;
        std::ifstream in(entry.path());
        // The whole file is read at once because a link call may span several lines.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator use(text.begin(), text.end(), sdlUse), end; use != end; ++use) {
            ++uses;
            EXPECT_EQ((*use)[1].str(), "vx_platform_sdl") << rel;
        }
    }
    EXPECT_GE(cmakeFiles, 5) << "the build files were not found";
    // Exactly one: a second link call fails, and so does losing the only one, which would leave
    // the check above with nothing to compare.
    EXPECT_EQ(uses, 1);
}
