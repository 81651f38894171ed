// The contact sheet: every image at double size with its frames outlined,
// and the title and play screens laid out the way the game draws them.
#include <algorithm>

#include "Assets.h"
#include "Palette.h"

namespace {

// A true-colour picture to compose on. Its pixels lie row by row without padding, which is the
// order EncodePng expects.
struct Sheet {
    int w, h;
    std::vector<RGB> px;
    Sheet(int width, int height) : w(width), h(height), px(size_t(width) * height) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool dark = ((x / 8) + (y / 8)) % 2;  // checks show what is transparent
                px[size_t(y) * w + x] = dark ? RGB{52, 52, 58} : RGB{64, 64, 70};
            }
    }
    // Drops pixels outside the sheet; Draw and Box lean on this and do no clipping of their own.
    void Put(int x, int y, RGB c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = c;
    }
    // Walks the target pixels and divides back to the source, so at zoom 2 target columns 6 and 7
    // both read source column 3. Index 0 leaves the sheet showing through unless opaque is set,
    // and then it is painted as black.
    void Draw(const Canvas& cv, int x, int y, int zoom, bool opaque = false) {
        const PaletteTable& pal = GamePalette();
        for (int j = 0; j < cv.h * zoom; ++j)
            for (int i = 0; i < cv.w * zoom; ++i) {
                uint8_t c = cv.At(i / zoom, j / zoom);
                if (c || opaque) Put(x + i, y + j, pal[c]);
            }
    }
    void Box(int x, int y, int bw, int bh, RGB c) {
        for (int i = 0; i < bw; ++i) {
            Put(x + i, y, c);
            Put(x + i, y + bh - 1, c);
        }
        for (int j = 0; j < bh; ++j) {
            Put(x, y + j, c);
            Put(x + bw - 1, y + j, c);
        }
    }
};

// Game-style drawing onto an 8-bit screen, keyed on index 0.
void Piece(Canvas& screen, const Canvas& src, int sx, int sy, int w, int h, int x, int y) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (uint8_t c = src.At(sx + i, sy + j)) screen.Put(x + i, y + j, c);
}

// A character's position in FontChars is also its cell in the font image, so the two must keep the
// same order. The font must already be in the set, as the pointer is used without a test.
void Text(Canvas& screen, const AssetSet& set, int x, int y, const std::string& s) {
    const Canvas& font = *set.Image("font");
    const std::string& chars = FontChars();
    for (char c : s) {
        size_t g = chars.find(c);
        // Characters the font lacks are drawn with its last cell.
        if (g == std::string::npos) g = chars.size() - 1;
        Piece(screen, font, int(g) * 11, 0, 11, 16, x, y);
        x += 11;
    }
}

}  // namespace

// Paints in the order of the calls, later pieces over earlier ones, and returns a 640 x 480 screen
// of palette indices. The images it names must already be in the set.
Canvas MockScreen(const AssetSet& set, bool title) {
    Canvas screen(640, 480);
    const Canvas& tiles = *set.Image("tiles");
    const std::vector<std::string>& maze = MazeCodes();
    // A fixed seed gives the same walls on each run. The first step yields 1103527590, whose upper
    // half is 16838; modulo 4 that is 2, so the first wall uses tile 3.
    uint32_t rnd = 1;
    auto wall = [&rnd] {
        rnd = rnd * 1103515245u + 12345u;
        return 1 + int((rnd >> 16) % 4);
    };
    if (!title) Piece(screen, *set.Image("ghostbox"), 0, 0, 60, 60, 290, 200);
    for (int r = 0; r < 23; ++r)
        for (int c = 0; c < 27; ++c) {
            int code = maze[size_t(r)][size_t(c)] - '0';
            // Walls draw one of tiles 1 to 4; the other codes are tile numbers themselves. The
            // draw comes before the skip below, so the outer ring gets the same wall tiles on both
            // screens.
            int tile = code == 1 ? wall() : code;
            bool ring = r == 0 || r == 22 || c == 0 || c == 26;
            // The ghost box cells were painted above as one 60 x 60 picture, and the title screen
            // keeps only the outer ring.
            if (code == 7 || (title && !ring)) continue;
            // 27 columns of 20 pixels make 540, which leaves 50 on either side of the 640.
            int x = 50 + 20 * c, y = 20 * r;
            Piece(screen, tiles, tile * 20, 0, 20, 20, x, y);
            if (code == 0) Piece(screen, *set.Image("pill"), 20 * ((r + c) % 4), 0, 20, 20, x, y);
            if (code == 6) Piece(screen, *set.Image("super_pill"), 0, 0, 20, 20, x, y);
        }
    if (title) {
        screen.Fill(70, 20, 500, 420, PAL_PANEL_FILL);
        Piece(screen, *set.Image("title"), 0, 0, 320, 55, 160, 25);
        Text(screen, set, 135, 85, "EXTRA LIFE EVERY 100,000 POINTS");
        Text(screen, set, 210, 120, "ITEM");
        Text(screen, set, 207, 122, "____");
        Text(screen, set, 340, 120, "POINTS");
        Text(screen, set, 337, 122, "______");
        const char* points[7] = {"  10 X LEVEL", " 100 X LEVEL", " 100 X LEVEL", " 200 X LEVEL", " 400 X LEVEL", " 800 X LEVEL", "1000 X LEVEL"};
        for (int i = 0; i < 7; ++i) {
            // The ghost rows start 25 pixels further left to make room for their "X 1" to "X 4".
            int fx = (i >= 2 && i <= 5) ? 195 : 220, fy = 155 + 35 * i;
            Piece(screen, *set.Image("menu_obj_rect"), 0, 0, 24, 24, fx, fy);
            const Canvas& icon = i == 0 ? *set.Image("pill") : i == 1 ? *set.Image("super_pill") : i == 6 ? *set.Image("bonus_pill") : *set.Image("ghost01");
            Piece(screen, icon, 0, i >= 2 && i <= 5 ? 120 : 0, 20, 20, fx + 2, fy + 2);
            if (i >= 2 && i <= 5) Text(screen, set, 230, fy + 2, "X " + std::to_string(i - 1));
            Text(screen, set, 290, fy + 2, "=");
            Text(screen, set, 315, fy + 2, points[i]);
        }
        Piece(screen, *set.Image("play_butt"), 100, 0, 100, 30, 210, 400);
        Piece(screen, *set.Image("exit_butt"), 0, 0, 100, 30, 330, 400);
        Piece(screen, *set.Image("pointer"), 0, 0, 16, 16, 250, 412);
        return screen;
    }
    Piece(screen, *set.Image("bonus_pill"), 0, 0, 20, 20, 310, 180);
    Piece(screen, *set.Image("player"), 20, 0, 20, 20, 310, 380);
    Piece(screen, *set.Image("ghost01"), 0, 60, 20, 20, 150, 140);
    Piece(screen, *set.Image("ghost02"), 20, 100, 20, 20, 470, 100);
    Piece(screen, *set.Image("ghost03"), 0, 120, 20, 20, 230, 300);
    Piece(screen, *set.Image("ghost04"), 40, 140, 20, 20, 390, 340);
    Piece(screen, *set.Image("ghost04"), 0, 0, 20, 20, 310, 240);
    Text(screen, set, 52, 0, "0012340");
    Text(screen, set, 270, 0, "LEVEL 07");
    Text(screen, set, 500, 0, "LIVES: ");
    Text(screen, set, 575, 0, "3");
    const Canvas& bonus = *set.Image("bonus_font");
    int x = 233;
    for (char c : std::string("400")) {
        // Digits sit in cells of 7 pixels from 0 up, so '4' is read from x = 28.
        Piece(screen, bonus, (c - '0') * 7, 0, 7, 9, x, 315);
        x += 7;
    }
    Piece(screen, *set.Image("extra_life"), 0, 90, 150, 30, 245, 200);
    // The two buttons fall inside this dialog's rectangle and so must be drawn after it.
    Piece(screen, *set.Image("pause_dlg"), 0, 0, 210, 120, 215, 170);
    Piece(screen, *set.Image("yes_butt"), 60, 0, 60, 24, 240, 250);
    Piece(screen, *set.Image("no_butt"), 0, 0, 60, 24, 340, 250);
    return screen;
}

// Works in two passes, because the sheet's height is known only once the images are placed. Placed
// points into set.images, which must not change in between.
Bytes PreviewPng(const AssetSet& set) {
    const int width = 1320, zoom = 2;
    // shelf packing of the zoomed images, each under its name
    struct Placed {
        const PreviewImage* img;
        int x, y;
    };
    std::vector<Placed> placed;
    int x = 10, y = 10, shelf = 0;
    for (const PreviewImage& img : set.images) {
        // The extra 20 pixels hold the 16-pixel name and a gap of 2 above and below the image.
        int w = img.cv.w * zoom, h = img.cv.h * zoom + 20;
        if (x + w > width - 10) {
            x = 10;
            y += shelf + 12;
            shelf = 0;
        }
        placed.push_back({&img, x, y});
        // Advances by the wider of image and name, so that a long name over a narrow image does
        // not run into its neighbour: six letters need 66 pixels.
        x += std::max(w, int(img.name.size()) * 11) + 16;
        shelf = std::max(shelf, h);
    }
    const int mockY = y + shelf + 20;
    Sheet sheet(width, mockY + 480 + 10);
    Canvas label(width, 16);
    for (const Placed& p : placed) {
        Canvas name(int(p.img->name.size()) * 11, 16);
        // Shows the name in capitals: 'p' (112) becomes 'P' (80), while digits and underscores
        // pass unchanged.
        Text(name, set, 0, 0, [&] {
            std::string up;
            for (char c : p.img->name) up += char(c >= 'a' && c <= 'z' ? c - 32 : c);
            return up;
        }());
        sheet.Draw(name, p.x, p.y, 1);
        sheet.Draw(p.img->cv, p.x, p.y + 18, zoom);
        // Frames are in image pixels, so they take the same zoom and the same 18-pixel offset as
        // the image.
        for (const Frame& f : p.img->frames)
            sheet.Box(p.x + f.x * zoom, p.y + 18 + f.y * zoom, f.w * zoom, f.h * zoom, RGB{110, 110, 40});
    }
    // Drawn opaque because index 0 is black on a game screen. Side by side the two fill the width
    // exactly: 10 + 640 + 20 + 640 + 10 = 1320.
    sheet.Draw(MockScreen(set, true), 10, mockY, 1, true);
    sheet.Draw(MockScreen(set, false), 670, mockY, 1, true);
    return EncodePng(sheet.w, sheet.h, sheet.px);
}
