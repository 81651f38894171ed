// The desktop icon, drawn from the game's own art: our creature on a rounded
// tile of maze stone, made at 32 x 32 and enlarged by whole multiples so
// every size stays sharp; the small sizes (16, and 24 for 24 and 48) are
// drawn on their own grid, as a shrunk 32 would blur. Written as RGBA PNG
// files for the desktop, the 32 x 32 pixels as a scalable SVG, and as a C
// array for the window icon the SDL program sets itself.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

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

// The tile on an n x n grid with a creature and its pill: for 16 and 24,
// where the player's 20 x 20 frame does not fit.
Canvas SmallIcon(int n) {
    Canvas cv(n, n);
    const int corner = n / 8, rim = n >= 24 ? 2 : 1;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int dx = x < corner ? corner - x : (x > n - 1 - corner ? x - (n - 1 - corner) : 0);
            const int dy = y < corner ? corner - y : (y > n - 1 - corner ? y - (n - 1 - corner) : 0);
            if (dx * dx + dy * dy > corner * corner) continue;
            const bool edge = x < rim || y < rim || x >= n - rim || y >= n - rim || dx * dx + dy * dy > (corner - 1) * (corner - 1);
            cv.Put(x, y, edge ? PAL_WALL + 11 : PAL_FLOOR + 2);
        }
    // A round body lit from the top left, two eyes looking ahead.
    const float cx = n * 0.40f, cy = n * 0.52f, r = n * 0.27f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float fx = x + 0.5f - cx, fy = y + 0.5f - cy;
            if (fx * fx + fy * fy > r * r) continue;
            const float light = (fx + fy) / (2 * r);  // -1 top left .. 1 bottom right
            cv.Put(x, y, PAL_PLAYER + (light < -0.35f ? 12 : light < 0.25f ? 9 : 6));
        }
    const int eyeY = int(cy - r * 0.35f), eye = n >= 24 ? 2 : 1;
    for (int e = 0; e < 2; ++e) {
        const int ex = int(cx + r * (e ? 0.45f : -0.1f));
        cv.Fill(ex, eyeY, eye + 1, eye + 1, PAL_GREY + 14);
        cv.Fill(ex + eye, eyeY + eye - 1, 1, 2, PAL_GREY);  // the pupil, looking right
    }
    const int pill = n >= 24 ? 3 : 2;
    cv.Fill(int(n * 0.78f), int(cy) - pill / 2, pill, pill, PAL_PILL + 14);
    return cv;
}

// The icon's pixels as SVG squares, one rectangle per run of a colour in a
// row, on a grid of the canvas's size: any size shows the same picture.
std::string Svg(const Canvas& cv) {
    const PaletteTable& pal = GamePalette();
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(cv.w) + "\" height=\"" +
            std::to_string(cv.h) + "\" viewBox=\"0 0 " + std::to_string(cv.w) + " " + std::to_string(cv.h) +
            "\" shape-rendering=\"crispEdges\">\n";
    char rect[128];
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w;) {
            const uint8_t c = cv.At(x, y);
            int run = 1;
            while (x + run < cv.w && cv.At(x + run, y) == c) ++run;
            if (c) {
                std::snprintf(rect, sizeof rect, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%02x%02x%02x\"/>\n", x,
                              y, run, pal[c].r, pal[c].g, pal[c].b);
                text += rect;
            }
            x += run;
        }
    text += "</svg>\n";
    return text;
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
    const Canvas small16 = SmallIcon(16), small24 = SmallIcon(24);
    const std::pair<const Canvas*, int> sizes[] = {{&small16, 1}, {&small24, 1}, {&base, 1}, {&small24, 2},
                                                   {&base, 2},    {&base, 4},    {&base, 8}};
    // The Windows program's icon: the same pictures in one .ico, each stored
    // as its PNG (a directory of 16-byte entries, then the images).
    std::vector<std::pair<int, Bytes>> images;
    for (const auto& [canvas, zoom] : sizes) {
        const int size = canvas->w * zoom;
        Bytes png = EncodePngBytes(size, size, 4, Rgba(*canvas, zoom));
        files.emplace_back("vornix-" + std::to_string(size) + ".png", png);
        images.emplace_back(size, std::move(png));
    }
    const std::string svg = Svg(base);
    files.emplace_back("vornix.svg", Bytes(svg.begin(), svg.end()));
    Bytes ico = {0, 0, 1, 0, uint8_t(images.size()), 0};
    uint32_t offset = 6 + 16 * uint32_t(images.size());
    for (const auto& [size, png] : images) {
        const uint32_t bytes = uint32_t(png.size());
        const uint8_t side = uint8_t(size >= 256 ? 0 : size);  // 0 stands for 256
        ico.insert(ico.end(), {side, side, 0, 0, 1, 0, 32, 0});
        for (uint32_t v : {bytes, offset})
            ico.insert(ico.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
        offset += bytes;
    }
    for (const auto& image : images) ico.insert(ico.end(), image.second.begin(), image.second.end());
    files.emplace_back("vornix.ico", ico);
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
