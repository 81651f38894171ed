// Font descriptors over a fixed glyph strip: every byte value drawn, long
// strings run off the screen.
#include "FuzzCommon.h"
#include "gfx/BitmapFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzScene& scene = fuzz::GetScene();
    static const std::string image = fuzz::Bmp(200, 16);
    static const std::string text = [] {
        std::string all;
        for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
        return all;
    }();
    fuzz::Serve("data\\font.bmp", image);
    File_SetMemoryFile("data\\font.dat", data, size);
    fuzz::RunGuarded([&] {
        CBitmapFont font;
        font.Load(&scene.display, "data\\font.bmp", "data\\font.dat");
        for (const POINT& at : fuzz::kDrawAt) font.DrawString(at.x, at.y, text.c_str());
        font.DrawString(0, 0, "");
        font.DrawString(0, 0, font.GetChars());
    });
    File_ClearMemoryFiles();
    return 0;
}
