/*
 * Builds the colour table by blending each ramp between three anchor colours, and shares the one
 * result. GamePalette runs Build on its first call and keeps the table in a static, so the
 * reference stays valid. Index 0 and those from 160 up lie in no ramp and stay black.
 */
#include "Palette.h"

#include <cmath>

namespace {

// Writes n shades from dark through mid (at 55 %) to light.
void Ramp(PaletteTable& p, int first, int n, RGB dark, RGB mid, RGB light) {
    for (int i = 0; i < n; ++i) {
        double t = n > 1 ? double(i) / (n - 1) : 0.0;
        RGB a = dark, b = mid;
        // With n = 8, shade 4 has t = 4/7 = 0.571, just past the middle, so it is mid with about 5
        // % of light mixed in.
        double u = t / 0.55;
        if (t > 0.55) {
            a = mid;
            b = light;
            u = (t - 0.55) / 0.45;
        }
        // The bytes widen to int before subtracting, so a channel may also fall along the ramp.
        auto mix = [u](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * u)); };
        p[size_t(first + i)] = {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
    }
}

PaletteTable Build() {
    PaletteTable p{};
    Ramp(p, PAL_GREY, 15, {14, 14, 20}, {120, 120, 132}, {255, 255, 255});
    Ramp(p, PAL_WALL, 16, {10, 8, 40}, {66, 60, 170}, {190, 196, 255});
    Ramp(p, PAL_PILL, 16, {70, 40, 10}, {226, 170, 70}, {255, 252, 228});
    Ramp(p, PAL_PLAYER, 16, {4, 38, 24}, {40, 190, 110}, {214, 255, 200});
    Ramp(p, PAL_RED, 8, {64, 6, 14}, {226, 44, 52}, {255, 190, 180});
    Ramp(p, PAL_MAGENTA, 8, {54, 6, 56}, {214, 60, 210}, {255, 200, 255});
    Ramp(p, PAL_CYAN, 8, {0, 40, 54}, {30, 190, 214}, {200, 255, 255});
    Ramp(p, PAL_PANEL, 8, {4, 4, 14}, {22, 18, 50}, {38, 32, 84});
    Ramp(p, PAL_ORANGE, 8, {66, 26, 0}, {238, 130, 20}, {255, 226, 160});
    Ramp(p, PAL_FRIGHT, 8, {10, 10, 70}, {50, 70, 230}, {170, 190, 255});
    Ramp(p, PAL_WARN, 8, {96, 96, 120}, {210, 210, 226}, {255, 255, 255});
    Ramp(p, PAL_TEXT, 16, {90, 40, 0}, {250, 180, 40}, {255, 255, 236});
    Ramp(p, PAL_GEM, 16, {34, 0, 56}, {160, 70, 230}, {246, 214, 255});
    Ramp(p, PAL_FLOOR, 8, {6, 6, 18}, {20, 20, 48}, {40, 40, 86});
    return p;
}

}  // namespace

const PaletteTable& GamePalette() {
    static const PaletteTable table = Build();
    return table;
}
