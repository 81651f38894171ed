// The palette file: three ignored lines, then 256 lines of red green blue.
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Rig& rig = fuzz::GetRig();
    fuzz::Serve("data\\palette.pal", data, size);
    fuzz::RunGuarded([&] {
        rig.display.LoadPalette("data\\palette.pal");
        rig.display.Clear(0);
        rig.display.Flip();
    });
    fuzz::ClearFiles();
    return 0;
}
