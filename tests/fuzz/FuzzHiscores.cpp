// The high-score file: loaded, shown, given a new score, saved and loaded
// again. Whatever the file held, the saved table must read back as itself.
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "FuzzCommon.h"
#include "gfx/BitmapFont.h"
#include "input/Keyboard.h"
#include "score/ScoreBoard.h"

namespace {

// The saved file read back by another board: true when it holds the rows
// the saving board holds.
bool ReadsBack(fuzz::FuzzScene& scene, CKeyboard& keyboard, CBitmapFont& font, const std::string& path,
               const CScoreBoard& saved) {
    CScoreBoard reread;
    reread.Load(&scene.timer, &keyboard, &font, &font, path.c_str());
    for (int row = 0; row < HISCORE_COUNT; ++row) {
        const HISCORE& a = saved.GetEntry(row);
        const HISCORE& b = reread.GetEntry(row);
        if (a.strName != b.strName || a.nScore != b.nScore) return false;
    }
    return true;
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
    CScoreBoard board;
    fuzz::RunGuarded([&] {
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
        // A table with no new row is not written: nothing to read back.
        const bool pending = board.HasUnsaved();
        saved = board.Save() == 1 && pending;
    });
    File_ClearMemoryFiles();
    // The saved file is on disk now; read it from there.
    if (saved && !fuzz::RunGuarded([&] {
            if (!ReadsBack(scene, keyboard, *font, path, board)) __builtin_trap();
        }))
        __builtin_trap();  // the game's own file was refused
    return 0;
}
