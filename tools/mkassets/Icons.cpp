// The desktop icon, drawn from the game's own art: our creature on a rounded
// tile of maze stone, made at 32 x 32 and enlarged by whole multiples so
// every size stays sharp. Written as RGBA PNG files for the desktop, and as
// a C array for the window icon the SDL program sets itself.
#include <algorithm>
#include <cstdio>
#include <string>

#include "Assets.h"

namespace {

Canvas BaseIcon(const AssetSet& set) {
    Canvas cv(32, 32);
    // The tile: floor colour inside a two-pixel wall rim, corners rounded.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int dx = x < 4 ? 4 - x : (x > 27 ? x - 27 : 0);
            const int dy = y < 4 ? 4 - y : (y > 27 ? y - 27 : 0);
            if (dx * dx + dy * dy > 16) continue;
            const bool rim = x < 2 || y < 2 || x > 29 || y > 29 || dx * dx + dy * dy > 6;
            cv.Put(x, y, rim ? PAL_WALL + 11 : PAL_FLOOR + 2);
        }
    // The creature facing right with its mouth open (row 2, frame 1 of the
    // player's sheet), and a pill ahead of it.
    if (const Canvas* player = set.Image("player")) {
        Canvas frame(20, 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) frame.Put(x, y, player->At(20 + x, 40 + y));
        cv.Blit(frame, 3, 6);
    }
    cv.Fill(24, 15, 3, 3, PAL_PILL + 14);
    return cv;
}

// RGBA pixels of the icon enlarged `zoom` times; index 0 is see-through.
std::vector<uint8_t> Rgba(const Canvas& cv, int zoom) {
    const PaletteTable& pal = GamePalette();
    std::vector<uint8_t> px;
    px.reserve(size_t(cv.w) * cv.h * zoom * zoom * 4);
    for (int y = 0; y < cv.h * zoom; ++y)
        for (int x = 0; x < cv.w * zoom; ++x) {
            const uint8_t c = cv.At(x / zoom, y / zoom);
            px.insert(px.end(), {pal[c].r, pal[c].g, pal[c].b, uint8_t(c ? 255 : 0)});
        }
    return px;
}

}  // namespace

std::vector<std::pair<std::string, Bytes>> MakeIcons(const AssetSet& set) {
    const Canvas base = BaseIcon(set);
    std::vector<std::pair<std::string, Bytes>> files;
    for (int zoom : {1, 2, 4, 8}) {
        const int size = 32 * zoom;
        files.emplace_back("vornix-" + std::to_string(size) + ".png", EncodePngBytes(size, size, 4, Rgba(base, zoom)));
    }
    // The window icon, 64 x 64, as bytes for the SDL program to build in.
    const std::vector<uint8_t> px = Rgba(base, 2);
    std::string text = "// Made by mkassets --icons: the 64 x 64 RGBA window icon.\n";
    char cell[8];
    for (size_t i = 0; i < px.size(); ++i) {
        std::snprintf(cell, sizeof cell, "%u,%s", unsigned(px[i]), i % 32 == 31 ? "\n" : "");
        text += cell;
    }
    files.emplace_back("window_icon.inc", Bytes(text.begin(), text.end()));
    return files;
}
