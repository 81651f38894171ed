// The high-score file: loaded, shown, given a new score, saved and loaded
// again. Whatever the file held, the saved table must read back as itself:
// a second save writes the same bytes as the first.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "FuzzCommon.h"
#include "gfx/BitmapFont.h"
#include "input/Keyboard.h"
#include "score/ScoreBoard.h"

namespace {

std::string ReadDisk(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two rounds through the file; true when the second changed nothing.
bool SaveTwice(fuzz::FuzzScene& scene, CKeyboard& keyboard, CBitmapFont& font, const std::string& path) {
    CScoreBoard reread;
    reread.Load(&scene.timer, &keyboard, &font, &font, path.c_str());
    const std::string first = ReadDisk(path.c_str());
    if (!reread.Save()) return true;  // a full disk is not the reader's fault
    return ReadDisk(path.c_str()) == first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzScene& scene = fuzz::GetScene();
    static const std::string glyphs = fuzz::Bmp(400, 16);
    static const std::string glyphDat = fuzz::FrameDat(40, 10, 16) + "Chars=0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ :_?\n";
    static CBitmapFont* font = [&] {
        static CBitmapFont f;
        fuzz::Serve("data\\font.bmp", glyphs);
        fuzz::Serve("data\\font.dat", glyphDat);
        f.Load(&scene.display, "data\\font.bmp", "data\\font.dat");
        File_ClearMemoryFiles();
        return &f;
    }();
    static CKeyboard keyboard;  // only held: name entry is not run here
    // Saved in a scratch directory of this process, never the current one
    // (libFuzzer reads its corpus relative to it). The fuzzed bytes are
    // served from memory under the same path, so the first load reads them.
    static const std::string path = [] {
        static char dir[] = "/tmp/vornix-fuzz-XXXXXX";
        if (!mkdtemp(dir)) __builtin_trap();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        return std::string(dir) + "/hiscores.dat";
    }();

    File_SetMemoryFile(path.c_str(), data, size);
    const int newScore = size >= 4 ? static_cast<int>(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24) : 0;
    bool saved = false;
    fuzz::RunGuarded([&] {
        CScoreBoard board;
        board.Load(&scene.timer, &keyboard, font, font, path.c_str());
        board.DrawHighScores();
        for (int row = -1; row <= HISCORE_COUNT; ++row)
            if (board.GetEntry(row).strScore.size() != 7) __builtin_trap();
        board.ResetScore();
        board.DrawScore(newScore);
        board.DrawLives(newScore);
        board.CheckExtraLife();
        board.InsertScore();
        board.DrawHighScores();
        saved = board.Save() == 1;
    });
    File_ClearMemoryFiles();
    // The saved file is on disk now; read it from there.
    if (saved && !fuzz::RunGuarded([&] {
            if (!SaveTwice(scene, keyboard, *font, path)) __builtin_trap();
        }))
        __builtin_trap();  // the game's own file was refused
    return 0;
}
