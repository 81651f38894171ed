// BMP files: the bitmap loader and a surface made from the file, drawn
// across the screen edges.
#include "FuzzCommon.h"
#include "gfx/Dib.h"
#include "gfx/Surface.h"
#include "platform/Video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzScene& scene = fuzz::GetScene();
    File_SetMemoryFile("data\\fuzz.bmp", data, size);

    {
        // Load reports a refused file by returning false, so this block runs without RunGuarded.
        CDib dib;
        if (dib.Load("data\\fuzz.bmp")) {
            PSurface* target = Surf_Create(64, 48);
            // A tenth of the 640x480 positions suits the 64x48 target: (630, 470) becomes (63,
            // 47), its last pixel, and (-15, -15) truncates to (-1, -1).
            for (const POINT& at : fuzz::kDrawAt) dib.Draw(target, at.x / 10, at.y / 10);
            Surf_Destroy(target);
        }
    }
    fuzz::RunGuarded([&] {
        CSurface surface;
        surface.Load(&scene.display, "data\\fuzz.bmp");
        const RECT image = surface.GetRect();
        // Five pixels past the image on each side, so the source rectangle needs clipping as well
        // as the destination.
        const RECT beyond = {image.left - 5, image.top - 5, image.right + 5, image.bottom + 5};
        for (const POINT& at : fuzz::kDrawAt) {
            surface.Draw(at.x, at.y, image, fuzz::kScreen);
            surface.Draw(at.x, at.y, beyond, fuzz::kScreen);
        }
    });
    // The served bytes belong to the caller and must not stay registered after this call returns.
    File_ClearMemoryFiles();
    return 0;
}
