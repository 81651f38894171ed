// The palette file: three ignored lines, then 256 lines of red green blue.
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzScene& scene = fuzz::GetScene();
    File_SetMemoryFile("data\\palette.pal", data, size);
    fuzz::RunGuarded([&] {
        scene.display.LoadPalette("data\\palette.pal");
        scene.display.Clear(0);
        scene.display.Flip();
    });
    File_ClearMemoryFiles();
    return 0;
}
