// The platform boundary: game code includes no SDL or OS header. Only
// src/platform/ and the headless driver above the game talk to the OS, and
// only src/platform/sdl/ to SDL.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
struct Include {
    std::string file;
    int line;
    std::string header;
};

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

bool IsSdlHeader(const std::string& h) { return h.rfind("SDL", 0) == 0 || h.find("/SDL") != std::string::npos; }

bool IsOsHeader(const std::string& h) {
    static const char* const kOs[] = {"windows.h", "unistd.h", "fcntl.h", "dlfcn.h", "pthread.h", "signal.h",
                                      "termios.h", "X11/", "sys/", "linux/", "alsa/", "pulse/", "GL/"};
    for (const char* os : kOs)
        if (h.rfind(os, 0) == 0) return true;
    return false;
}

bool Under(const std::string& file, const std::string& dir) { return file.rfind(dir, 0) == 0; }
}  // namespace

TEST(Boundary, OnlyTheSdlBackendIncludesSdl) {
    const auto includes = IncludesUnder(fs::path(VX_SOURCE_DIR) / "src");
    ASSERT_FALSE(includes.empty());
    for (const Include& inc : includes) {
        if (Under(inc.file, "platform/sdl/")) continue;
        EXPECT_FALSE(IsSdlHeader(inc.header)) << inc.file << ":" << inc.line << " includes " << inc.header;
    }
}

TEST(Boundary, OnlyThePlatformLayerIncludesOsHeaders) {
    for (const Include& inc : IncludesUnder(fs::path(VX_SOURCE_DIR) / "src")) {
        if (Under(inc.file, "platform/") || Under(inc.file, "driver/")) continue;
        EXPECT_FALSE(IsOsHeader(inc.header)) << inc.file << ":" << inc.line << " includes " << inc.header;
    }
}

TEST(Boundary, ToolsAndTestsOfTheGameDoNotLinkSdl) {
    // The game libraries get no SDL include path or link: only the SDL backend
    // target names the SDL package.
    std::ifstream in(fs::path(VX_SOURCE_DIR) / "CMakeLists.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    const std::regex sdlUse(R"(target_link_libraries\((\S+)[^)]*SDL2)");
    int uses = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), sdlUse), end; it != end; ++it) {
        ++uses;
        EXPECT_EQ((*it)[1].str(), "vx_platform_sdl");
    }
    EXPECT_EQ(uses, 1);
}
