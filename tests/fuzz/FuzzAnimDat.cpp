// Animation descriptors over a fixed image: every animation played past its
// end on the frame clock, and drawn across the screen edges.
#include "FuzzCommon.h"
#include "gfx/AnimSprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzScene& scene = fuzz::GetScene();
    static const std::string image = fuzz::Bmp(200, 100);
    fuzz::Serve("data\\sprite.bmp", image);
    File_SetMemoryFile("data\\sprite.dat", data, size);
    fuzz::RunGuarded([&] {
        CAnimSprite sprite;
        sprite.Load(&scene.timer, &scene.display, "data\\sprite.bmp", "data\\sprite.dat");
        // One animation more than declared: out-of-range requests must be safe too.
        for (int anim = 0; anim <= sprite.GetAnimationCount(); ++anim) {
            sprite.SetAnimation(anim, 0);
            int frame = 0;
            for (int pass = 0; pass < 12; ++pass) {
                const POINT& at = fuzz::kDrawAt[pass % (sizeof fuzz::kDrawAt / sizeof fuzz::kDrawAt[0])];
                sprite.Draw(at.x, at.y, fuzz::kScreen);
                sprite.DrawAnimation(at.x, at.y, fuzz::kScreen, anim, frame);
                scene.Tick();
            }
            sprite.SetAnimation(anim, sprite.GetFrameCount(anim) + 3);
            sprite.Draw(10, 10, fuzz::kScreen);
        }
        sprite.Restart();
        sprite.UpdateSteps();
    });
    File_ClearMemoryFiles();
    return 0;
}
