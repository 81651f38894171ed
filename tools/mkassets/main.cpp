// mkassets OUTDIR          writes every data file of the game into OUTDIR
// mkassets --preview FILE  writes a contact sheet of all the art as PNG
// mkassets --icons DIR     writes the desktop icons and the window icon
//
// The output depends on nothing but this program, so every run writes the
// same bytes. An existing hiscores.dat is the players' and is kept.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Assets.h"

Bytes PreviewPng(const AssetSet& set);
std::vector<std::pair<std::string, Bytes>> MakeIcons(const AssetSet& set);

namespace {

bool WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ifstream old(path, std::ios::binary);
    if (old) {
        Bytes have((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
        if (have == bytes) return true;  // unchanged: leave the file's time alone
    }
    old.close();
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

AssetSet MakeAll() {
    AssetSet set;
    MakeArt(set);
    MakeMaze(set);
    MakeSounds(set);
    MakeHighScores(set);
    return set;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--preview") {
        if (!WriteFile(argv[2], PreviewPng(MakeAll()))) {
            std::fprintf(stderr, "mkassets: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--icons") {
        const std::filesystem::path dir = argv[2];
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        AssetSet art;
        MakeArt(art);
        for (const auto& [name, bytes] : MakeIcons(art)) {
            if (!WriteFile(dir / name, bytes)) {
                std::fprintf(stderr, "mkassets: cannot write %s\n", (dir / name).string().c_str());
                return 1;
            }
        }
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: mkassets OUTDIR | mkassets --preview FILE.png | mkassets --icons DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "mkassets: cannot create %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    for (const auto& [name, bytes] : MakeAll().files) {
        const std::filesystem::path path = dir / name;
        if (name == "hiscores.dat" && std::filesystem::exists(path)) continue;
        if (!WriteFile(path, bytes)) {
            std::fprintf(stderr, "mkassets: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
