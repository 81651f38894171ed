// Frame descriptors (tiles, buttons) over a fixed image: every frame index,
// including ones past the count, drawn across the screen edges.
#include "FuzzCommon.h"
#include "gfx/FrameSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzScene& scene = fuzz::GetScene();
    static const std::string image = fuzz::Bmp(120, 30);
    fuzz::Serve("data\\sheet.bmp", image);
    File_SetMemoryFile("data\\sheet.dat", data, size);
    fuzz::RunGuarded([&] {
        CFrameSheet sheet;
        sheet.Load(&scene.display, "data\\sheet.bmp", "data\\sheet.dat");
        for (int i = -1; i <= sheet.GetFrameCount() + 1; ++i)
            for (const POINT& at : fuzz::kDrawAt) sheet.DrawFrame(i, at.x, at.y, fuzz::kScreen);
    });
    File_ClearMemoryFiles();
    return 0;
}
