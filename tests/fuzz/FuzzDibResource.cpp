// The bitmap loader's resource form: an info header, masks, colour table and
// pixels in memory, without a file header. The game itself never loads one,
// but the loader offers it, so it must be as safe as the file form.
#include "FuzzCommon.h"
#include "gfx/Dib.h"
#include "platform/Video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::GetScene();
    CDib dib;
    if (dib.Load(data, static_cast<uint32_t>(size))) {
        // What a loaded image claims must hold: its rows lie in its bits.
        PSurface* target = Surf_Create(64, 48);
        for (const POINT& at : fuzz::kDrawAt) dib.Draw(target, at.x / 10, at.y / 10);
        Surf_Destroy(target);
        dib.GetImageSize();
        dib.GetBytesPerLine();
    }
    return 0;
}
