// All pictures of the game, drawn by code: shapes are built from simple
// geometry and shaded from one light direction (top left) so that every
// sprite looks lit the same way.
#include <algorithm>
#include <cmath>

#include "Assets.h"
#include "Glyphs.h"
#include "Palette.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// 4 x 4 ordered dither: fades and materialising effects.
const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
// The + 0.5 centres the 16 thresholds between 1/32 and 31/32, so level 0 draws nothing, level 1
// draws every pixel, and 0.5 picks exactly the eight cells with values 0 to 7, a checkerboard.
bool DitherOn(int x, int y, double level) { return (kBayer[y & 3][x & 3] + 0.5) / 16.0 < level; }

// Picks one of n shades starting at ramp. t is clamped first, so the result stays within ramp ..
// ramp + n - 1 whatever the light sum gives. With n = 12 and t = 0.5, 5.5 rounds to 6.
int Shade(int ramp, int n, double t) {
    int s = int(std::lround(std::clamp(t, 0.0, 1.0) * (n - 1)));
    return ramp + s;
}

// Light falling from the top left on a round body around (cx, cy).
double Light(double dx, double dy, double r) {
    // dx and dy grow to the right and down, so both darken. At r = 7.4 the left edge gives 1.04,
    // clamped to 1, the right edge 0.20 and the bottom about 0.12. r must not be 0.
    double l = 0.62 - 0.42 * (dx + dy * 1.2) / r;
    return std::clamp(l, 0.0, 1.0);
}

// ----------------------------------------------------------------- text
const int kFontCols[5] = {2, 1, 2, 1, 2};
// FontText steps by this advance and MainFont cuts cells of this size. Button and PauseDialog also
// centre their text with it, so a change moves all of them together.
constexpr int kFontAdvance = 11, kFontHeight = 16;

// Main-font lettering: gold to white from the top, dark rim.
void FontText(Canvas& cv, int x, int y, const std::string& s, int topShade = 15) {
    // The text goes on an empty layer of the same size first, because Outline rings every drawn
    // pixel; run on cv itself it would also ring the picture already there. Blit then skips index
    // 0 and leaves the background between the letters.
    Canvas layer(cv.w, cv.h);
    for (char c : s) {
        const char* const* g = GlyphMap(c);
        if (!g) g = BoxGlyph();
        // max keeps low rows on the first text shade when topShade is small: with topShade 6, r =
        // 7 would give -1 and slip into the colours below PAL_TEXT.
        PaintGlyph(layer, g, x + 1, y + 1, kFontCols, 2, [topShade](int r) { return PAL_TEXT + std::max(0, topShade - r); });
        x += kFontAdvance;
    }
    layer.Outline(PAL_GREY);
    cv.Blit(layer, 0, 0);
}

// -------------------------------------------------------------- tiles
void Floor(Canvas& cv, int ox, int base) {
    cv.Fill(ox, 0, 20, 20, base);
    cv.Put(ox + 0, 0, base + 1);  // faint seams where floor plates meet
    // The callers pass PAL_FLOOR + 1, so this corner takes PAL_FLOOR. The test keeps a base of
    // PAL_FLOOR itself from stepping below the start of the ramp.
    cv.Put(ox + 19, 19, base - 1 < PAL_FLOOR ? base : base - 1);
}

// Paints the plain bevelled block first and then the variant's marks over it; a variant outside 1
// to 4 leaves the block plain.
void WallBlock(Canvas& cv, int ox, int variant) {
    const int face = PAL_WALL + 6, hi = PAL_WALL + 9, lo = PAL_WALL + 2, deep = PAL_WALL + 1;
    cv.Fill(ox, 0, 20, 20, face);
    // Order decides the shared corners. At i = 19 the light writes come after the dark ones made
    // at i = 0, so the top right and bottom left corners end up light and only the bottom right
    // one is dark.
    for (int i = 0; i < 20; ++i) {
        cv.Put(ox + i, 0, hi);
        cv.Put(ox, i, hi);
        cv.Put(ox + i, 19, deep);
        cv.Put(ox + 19, i, deep);
    }
    for (int i = 1; i < 19; ++i) {
        cv.Put(ox + i, 1, PAL_WALL + 8);
        cv.Put(ox + 18, i, lo);
        cv.Put(ox + i, 18, lo);
    }
    switch (variant) {
        case 1:  // plain stone with a chip of light
            cv.Fill(ox + 4, 4, 2, 2, PAL_WALL + 8);
            break;
        case 2:  // two bricks
            for (int i = 2; i < 18; ++i) {
                cv.Put(ox + i, 9, deep);
                cv.Put(ox + i, 10, PAL_WALL + 8);
            }
            // The upper joint is at column 9 and the lower one at column 6, so the two courses are
            // staggered like real brickwork.
            cv.Fill(ox + 9, 2, 1, 7, deep);
            cv.Fill(ox + 6, 11, 1, 7, deep);
            break;
        case 3:  // four rivets
            for (int p : {5, 13}) {
                for (int q : {5, 13}) {
                    cv.Fill(ox + p, q, 2, 2, PAL_WALL + 10);
                    cv.Put(ox + p + 1, q + 1, lo);
                }
            }
            break;
        case 4:  // a crack
            // Runs down to the right with a jog of one pixel at every third step: i = 4 gives x =
            // 9 and y = 5 + 3 + 1 = 9, while i = 8 gives x = 13 and y = 5 + 6 = 11.
            for (int i = 0; i < 9; ++i) cv.Put(ox + 5 + i, 5 + (i * 7) / 9 + (i % 3 == 1), lo);
            cv.Put(ox + 11, 13, lo);
            cv.Put(ox + 12, 14, lo);
            break;
    }
}

// The position in the sheet is the tile number, so frames are pushed for all ten cells, the empty
// one included. Frames are appended, so the caller passes an empty list.
Canvas Tiles(std::vector<Frame>& frames) {
    Canvas cv(200, 20);
    for (int i = 0; i < 10; ++i) frames.push_back({i * 20, 0, 20, 20, 0});
    Floor(cv, 0, PAL_FLOOR + 1);
    for (int v = 1; v <= 4; ++v) WallBlock(cv, v * 20, v);
    // 5: plain floor (no pill), with a faint grate
    Floor(cv, 100, PAL_FLOOR + 1);
    for (int i = 6; i <= 13; i += 3) cv.Fill(100 + i, 6, 1, 8, PAL_FLOOR + 2);
    // 6: super-pill floor: a soft halo under the orb
    Floor(cv, 120, PAL_FLOOR + 1);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // 9.5 is the middle of pixels 0 to 19. The ring starts at 6.5, just outside the
            // largest orb radius of 6.1 in SuperPill, so the orb does not hide it.
            double d = std::hypot(x - 9.5, y - 9.5);
            if (d < 9.5 && d > 6.5 && DitherOn(x, y, 0.5)) cv.Put(120 + x, y, PAL_FLOOR + 3);
        }
    // 7 stays fully transparent.
    // 8: the bright floor of the level-clear flash
    cv.Fill(160, 0, 20, 20, PAL_WALL + 12);
    // The diagonal stripes repeat every 5 pixels, which divides the tile size of 20, so they run
    // on unbroken from one tile to the next.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if ((x + y) % 5 == 0) cv.Put(160 + x, y, PAL_WALL + 14);
    // 9: floor with a small rune
    Floor(cv, 180, PAL_FLOOR + 1);
    for (int i = 0; i < 7; ++i) {
        cv.Put(180 + 7 + i, 10, PAL_FLOOR + 3);
        cv.Put(180 + 10, 7 + i, PAL_FLOOR + 3);
    }
    return cv;
}

// ------------------------------------------------------ pills and bonus
std::vector<Anim> RowAnim(const std::string& name, bool loop, int row, int count, int delay, int size = 20) {
    // Frames lie side by side in one row of the sheet. The single animation is returned in a
    // vector because FramesOf and AnimDat take a list.
    Anim a{name, loop, {}};
    for (int i = 0; i < count; ++i) a.frames.push_back({i * size, row * size, size, size, delay});
    return {a};
}

Canvas Pill() {
    Canvas cv(80, 20);
    for (int f = 0; f < 4; ++f) {
        int ox = f * 20;
        // A 3 x 5 and a 5 x 3 block overlap into a 5 x 5 disc without corners, centred on (10,
        // 10). Frame 0 gets no glint; MakeArt gives it a longer delay as the resting picture.
        cv.Fill(ox + 9, 8, 3, 5, PAL_PILL + 11);
        cv.Fill(ox + 8, 9, 5, 3, PAL_PILL + 11);
        cv.Fill(ox + 9, 9, 3, 3, PAL_PILL + 13);
        cv.Put(ox + 9, 9, PAL_PILL + 15);
        cv.Put(ox + 11, 11, PAL_PILL + 8);
        if (f == 1) cv.Put(ox + 10, 7, PAL_PILL + 15);   // a glint runs round
        if (f == 2) cv.Put(ox + 13, 10, PAL_PILL + 14);
        if (f == 3) cv.Put(ox + 10, 13, PAL_PILL + 12);
    }
    return cv;
}

Canvas SuperPill() {
    Canvas cv(120, 20);
    // The radii climb to 6.1 and come back the same way, so the step from the last frame (5.2) to
    // the first (4.6) is no bigger than the others.
    const double radius[6] = {4.6, 5.2, 5.8, 6.1, 5.8, 5.2};
    for (int f = 0; f < 6; ++f) {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                double dx = x - 9.5, dy = y - 9.5, d = std::hypot(dx, dy), r = radius[f];
                if (d <= r) cv.Put(f * 20 + x, y, Shade(PAL_PILL + 4, 12, Light(dx, dy, r) + 0.15));
                else if (d <= r + 2.0 && DitherOn(x + f, y, 0.35)) cv.Put(f * 20 + x, y, PAL_PILL + 6);
            }
        cv.Fill(f * 20 + 7, 7, 2, 2, PAL_PILL + 15);
    }
    return cv;
}

// The bonus item: a violet crystal that glints, and bursts when taken.
void Crystal(Canvas& cv, int ox, int oy, int glint) {
    for (int y = 0; y < 16; ++y) {
        // Half the width of each row: 2 to 6 over the crown (rows 0 to 4), 7 at row 5, then
        // narrowing to a point. Row 10 gives 7 - 35 / 10 = 4 and row 15 gives 0.
        int half = y < 5 ? 2 + y : std::max(0, 7 - (y - 5) * 7 / 10);
        for (int x = -half; x <= half; ++x) {
            // Flat facets instead of round light: the left side and the crown are brighter, and
            // each row down loses a little. The top left gives 0.90, or shade PAL_GEM + 14; the
            // lower tip gives 0.125, or PAL_GEM + 4.
            double t = 0.45 + (x < 0 ? 0.25 : -0.1) + (y < 5 ? 0.2 : 0.0) - y * 0.015;
            cv.Put(ox + 10 + x, oy + 2 + y, Shade(PAL_GEM + 2, 14, t));
        }
    }
    for (int x = -6; x <= 6; ++x) cv.Put(ox + 10 + x, oy + 7, PAL_GEM + 12);  // the girdle
    // glint indexes these tables and must be 0 to 3: four places where the sparkle sits, from
    // upper left to lower right.
    const int gx[4] = {6, 9, 12, 14}, gy[4] = {5, 4, 6, 9};
    cv.Put(ox + gx[glint], oy + gy[glint], PAL_GREY + 14);
    cv.Put(ox + gx[glint] + 1, oy + gy[glint], PAL_GEM + 15);
    cv.Put(ox + gx[glint], oy + gy[glint] + 1, PAL_GEM + 15);
}

Canvas Bonus(std::vector<Anim>& anims) {
    Canvas cv(120, 40);
    Anim shown{"shown", true, {}}, gone{"gone", false, {}};
    for (int f = 0; f < 4; ++f) {
        Crystal(cv, f * 20, 0, f);
        // The first frame is held for 24 and the others for 7, so the crystal rests between two
        // runs of the glint.
        shown.frames.push_back({f * 20, 0, 20, 20, f == 0 ? 24 : 7});
    }
    // Burst: shards fly out and fade; the last frame is empty.
    for (int f = 0; f < 6; ++f) {
        int ox = f * 20, oy = 20;
        if (f < 5) {
            // The radius grows 2, 4, 6, 8, 10 while the eight shards turn by 0.2 radians per
            // frame. At radius 10 they just fit the cell: the rightmost lands at 19.499, which
            // rounds to 19. A larger radius or another turn can spill into the neighbouring cell.
            double r = 2.0 + f * 2.0;
            for (int k = 0; k < 8; ++k) {
                double a = k * kPi / 4 + f * 0.2;
                int x = int(std::lround(9.5 + r * std::cos(a))), y = int(std::lround(9.5 + r * std::sin(a)));
                int c = f < 2 ? PAL_GEM + 14 : (f < 4 ? PAL_GEM + 10 : PAL_GEM + 6);
                cv.Put(ox + x, oy + y, c);
                if (f < 3) cv.Put(ox + x + 1, oy + y, c - 2);
            }
            if (f == 0) cv.Fill(ox + 8, oy + 8, 4, 4, PAL_GREY + 14);
        }
        gone.frames.push_back({ox, oy, 20, 20, 4});
    }
    // Replaces whatever the caller's list held, unlike Player, which appends to it.
    anims = {shown, gone};
    return cv;
}

// ------------------------------------------------------------- player
// Our creature, a round sprout: a green ball with big eyes and a leaf on
// top, waddling on two feet. dir: 0 left, 1 up, 2 right, 3 down.
void Creature(Canvas& cv, int ox, int oy, int dir, int step, double scale = 1.0, double spin = 0.0) {
    // Odd steps raise the body by one pixel. They are also the steps on which one foot lifts: the
    // left on step 1, the right on step 3.
    const double bob = (step % 2) ? -1.0 : 0.0;
    const double cx = 9.5, cy = 10.5 + bob, r = 7.4 * scale;
    // feet first, the body overlaps them
    if (scale >= 0.99) {
        int lift = step == 1 ? 1 : 0, lift2 = step == 3 ? 1 : 0;
        cv.Fill(ox + 5, oy + 17 - lift, 4, 2, PAL_PLAYER + 3);
        cv.Fill(ox + 11, oy + 17 - lift2, 4, 2, PAL_PLAYER + 3);
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            double dx = x - cx, dy = (y - cy) * 1.05;
            if (std::hypot(dx, dy) <= r) cv.Put(ox + x, oy + y, Shade(PAL_PLAYER + 3, 12, Light(dx, dy, r)));
        }
    if (scale < 0.99) {
        // dying: a spiral of darker swirl instead of a face
        for (int k = 0; k < 14; ++k) {
            // Fourteen points spiral out from the centre, half a radian apart, to 13/14 of the
            // radius, so the swirl stays inside the ball as it shrinks.
            double a = spin + k * 0.5, rr = k * r / 14.0;
            cv.Put(ox + int(std::lround(cx + rr * std::cos(a))), oy + int(std::lround(cy + rr * std::sin(a))), PAL_PLAYER + 4);
        }
        return;
    }
    // leaf sprout, swaying with the step
    int sway = (step == 1) ? -1 : (step == 3 ? 1 : 0);
    cv.Put(ox + 10, oy + int(cy - r), PAL_PLAYER + 6);
    cv.Fill(ox + 10 + sway, oy + int(cy - r) - 2, 3, 2, PAL_PLAYER + 12);
    cv.Put(ox + 12 + sway, oy + int(cy - r) - 3, PAL_PLAYER + 14);
    // eyes look the way we go
    const int ex[4] = {-2, 0, 2, 0}, ey[4] = {0, -2, 0, 1};
    const int px[4] = {-1, 0, 1, 0}, py[4] = {0, -1, 0, 1};
    for (int side : {-1, 1}) {
        // cx lies between columns 9 and 10 and int() drops the half, so the right eye needs one
        // more column to mirror the left: looking down they cover columns 5 to 7 and 12 to 14.
        int x0 = int(cx) + side * 3 + ex[dir] - 1 + (side > 0), y0 = int(cy) - 3 + ey[dir];
        cv.Fill(ox + x0, oy + y0, 3, 4, PAL_GREY + 14);
        // The pupil's column offset inside the eye works out as 0 looking left, 1 looking up or
        // down, and 2 looking right.
        cv.Fill(ox + x0 + 1 + px[dir] * (px[dir] > 0 ? 1 : 0) - (px[dir] < 0 ? 1 : 0), oy + y0 + 1 + py[dir], 2, 2, PAL_GREY);
    }
    // a small smile under the eyes, away from the front when seen from behind
    if (dir != 1) {
        int mx = int(cx) + ex[dir] * 2 - 2 + 1, my = int(cy) + 3 + ey[dir];
        cv.Fill(ox + mx, oy + my, 3, 1, PAL_PLAYER + 1);
    }
}

// Each row of the sheet is one animation. The four names must stay in the dir order of Creature,
// since d picks both the name and the pose; row 4 holds the dying frames.
Canvas Player(std::vector<Anim>& anims) {
    Canvas cv(160, 100);
    const char* names[4] = {"left", "up", "right", "down"};
    for (int d = 0; d < 4; ++d) {
        Anim a{names[d], true, {}};
        for (int f = 0; f < 4; ++f) {
            Creature(cv, f * 20, d * 20, d, f);
            a.frames.push_back({f * 20, d * 20, 20, 20, 5});
        }
        anims.push_back(a);
    }
    Anim die{"dying", false, {}};
    for (int f = 0; f < 8; ++f) {
        // Scale starts at 0.98, just under the 0.99 limit, so even the first dying frame has lost
        // its face. It falls by 0.15 a frame to 0.23, while spin turns the swirl.
        if (f < 6) Creature(cv, f * 20, 80, 3, 0, 0.98 - f * 0.15, f * 0.9);
        // Six sparks at angles of 0 to 5 radians replace the body. Frame 7 draws nothing and is
        // held for 30, an empty pause at the end.
        if (f == 6)
            for (int k = 0; k < 6; ++k) cv.Put(f * 20 + 10 + int(std::lround(6 * std::cos(k))), 80 + 10 + int(std::lround(6 * std::sin(k))), PAL_PLAYER + 13);
        die.frames.push_back({f * 20, 80, 20, 20, f == 7 ? 30 : 11});
    }
    anims.push_back(die);
    return cv;
}

// -------------------------------------------------------------- ghosts
// A spirit: a round head running down into a flickering flame tail.
// mode: 0 normal, 1 frightened, 2 warning white. look: -1 none, else dir
// 0 left 1 up 2 right 3 down. reveal < 1 dithers the body in or out.
void Spirit(Canvas& cv, int ox, int oy, int ramp, int mode, int look, int phase, double reveal = 1.0, double lift = 0.0) {
    const double cx = 9.5, cy = 7.5 + lift;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            double dx = x - cx, dy = y - cy;
            bool in = std::hypot(dx, dy) <= 7.2;
            if (!in && dy > 0) {
                double t = dy / 12.0;  // 0 at the head's middle .. 1 at the tip
                // At t = 0 the half width equals the head radius, so the tail joins without a
                // step; halfway down it is about 4.3. max matters when lift is negative: at lift
                // -3 the bottom row has t above 1, and pow of a negative base with power 0.75 is
                // not a number.
                double half = 7.2 * std::pow(std::max(0.0, 1.0 - t), 0.75);
                // The sway grows towards the tip, and a quarter turn per phase brings it back to
                // its start after four frames, so four-frame loops join up.
                double sway = 2.2 * t * std::sin(t * 5.0 + phase * kPi / 2);
                double tongue = (t > 0.45) ? 1.6 * std::sin(dx * 1.3 + phase * 1.7) * (t - 0.45) : 0.0;
                in = std::fabs(dx - sway) <= half + tongue;
            }
            if (!in || !DitherOn(x, y, reveal)) continue;
            // dy is capped at 7 so that the long tail does not sink into the darkest shade at
            // once; from 6 on it loses just 0.04 more per row.
            double l = Light(dx, std::min(dy, 7.0), 8.0) - std::max(0.0, dy - 6.0) * 0.04;
            // Frightened spirits are pale ice blue from the two lightest
            // shades only: every part of the body stands out from the dark
            // stone and floor (contrast over 4 : 1), and no ghost is blue.
            const int shade = mode == 1 ? (l > 0.45 ? PAL_FRIGHT + 7 : PAL_FRIGHT + 6) : Shade(ramp + 1, 7, l);
            cv.Put(ox + x, oy + y, shade);
        }
    // Eyes on a body of a few scattered dots would look detached. The first materialising frame
    // (1/6) and the last drawn eaten frame (0.2) therefore have no face, while the second
    // materialising frame (1/3) already has one.
    if (reveal < 0.3 || look == -2) return;
    if (mode == 0) {
        const int ex[4] = {-1, 0, 1, 0}, ey[4] = {0, -1, 0, 1};
        int lx = look >= 0 ? ex[look] : 0, ly = look >= 0 ? ey[look] : 0;
        for (int side : {-1, 1}) {
            int x0 = int(cx) + (side < 0 ? -4 : 2) + lx, y0 = int(cy) - 2 + ly;
            cv.Fill(ox + x0, oy + y0, 3, 4, PAL_GREY + 14);
            cv.Fill(ox + x0 + (lx > 0 ? 1 : (lx < 0 ? 0 : 1)) - (lx < 0 ? 0 : 0), oy + y0 + 1 + ly, 2, 2, PAL_FRIGHT);
            // a slanted brow gives the spirits their stern look
            cv.Put(ox + x0 + (side < 0 ? 0 : 2), oy + y0 - 1, ramp + 1);
            cv.Put(ox + x0 + 1, oy + y0 - 1, ramp + 1);
        }
    } else {
        // A dark frightened face on the pale body; a red one on the white flash.
        int eye = mode == 1 ? PAL_FRIGHT + 0 : PAL_RED + 3;
        cv.Fill(ox + int(cx) - 3, oy + int(cy) - 1, 2, 2, eye);
        cv.Fill(ox + int(cx) + 2, oy + int(cy) - 1, 2, 2, eye);
        // A zigzag mouth: neighbouring columns alternate between two rows, and phase swaps the
        // rows each frame, so it trembles.
        for (int i = 0; i < 9; ++i) cv.Put(ox + int(cx) - 4 + i, oy + int(cy) + 4 - ((i + phase) % 2), eye);
    }
}

// Draws one colour of ghost. Each row of the sheet is one animation, and the row number equals its
// position in the list. anims may be null when only the picture is wanted.
Canvas Ghost(int ramp, std::vector<Anim>* anims) {
    Canvas cv(120, 180);
    std::vector<Anim> a;
    auto frame = [](int col, int row, int delay) { return Frame{col * 20, row * 20, 20, 20, delay}; };
    // 0 waiting: bobbing, eyes up towards the way out
    Anim wait{"waiting", true, {}};
    for (int f = 0; f < 4; ++f) {
        Spirit(cv, f * 20, 0, ramp, 0, 1, f, 1.0, (f == 1 || f == 2) ? -1.0 : 0.0);
        wait.frames.push_back(frame(f, 0, 10));
    }
    // 1 materialising, about half a second: dithered in from nothing
    Anim mat{"materialising", false, {}};
    for (int f = 0; f < 6; ++f) {
        Spirit(cv, f * 20, 20, ramp, 0, 1, f, (f + 1) / 6.0);
        mat.frames.push_back(frame(f, 1, 6));
    }
    // 2 up, 3 left, 4 down, 5 right
    const int look[4] = {1, 0, 3, 2};
    const char* names[4] = {"up", "left", "down", "right"};
    for (int d = 0; d < 4; ++d) {
        Anim walk{names[d], true, {}};
        for (int f = 0; f < 4; ++f) {
            Spirit(cv, f * 20, (2 + d) * 20, ramp, 0, look[d], f);
            walk.frames.push_back(frame(f, 2 + d, 6));
        }
        a.push_back(walk);
    }
    // 6 frightened, 7 flashing (frightened look blinking white)
    Anim fright{"frightened", true, {}}, flash{"flashing", true, {}};
    for (int f = 0; f < 4; ++f) {
        Spirit(cv, f * 20, 120, PAL_FRIGHT, 1, -1, f);
        fright.frames.push_back(frame(f, 6, 6));
        // Two frames in ice blue, then two in white: with a delay of 7 each, the blink changes
        // every 14.
        bool white = f >= 2;
        Spirit(cv, f * 20, 140, white ? PAL_WARN : PAL_FRIGHT, white ? 2 : 1, -1, f);
        flash.frames.push_back(frame(f, 7, 7));
    }
    // 8 eaten: the spirit scatters, last frame empty
    Anim eaten{"eaten", false, {}};
    for (int f = 0; f < 5; ++f) {
        // Reveal falls 0.8, 0.6, 0.4, 0.2 while the spirit rises one pixel per frame. Frame 4 is
        // skipped here but still pushed, so the animation ends on nothing.
        if (f < 4) Spirit(cv, f * 20, 160, PAL_FRIGHT, 1, -1, f, 1.0 - (f + 1) / 5.0, -f * 1.0);
        eaten.frames.push_back(frame(f, 8, 4));
    }
    // The list order must match the row numbers above: waiting and materialising, the four walks,
    // then frightened, flashing and eaten.
    if (anims) {
        *anims = {wait, mat};
        anims->insert(anims->end(), a.begin(), a.end());
        anims->push_back(fright);
        anims->push_back(flash);
        anims->push_back(eaten);
    }
    return cv;
}

// ------------------------------------------------------------ ghost box
Canvas GhostBox(std::vector<Anim>& anims) {
    Canvas cv(240, 60);
    Anim a{"glow", true, {}};
    for (int f = 0; f < 4; ++f) {
        int ox = f * 60;
        cv.Fill(ox, 0, 60, 60, PAL_PANEL + 1);
        for (int y = 3; y < 57; ++y)
            for (int x = 3; x < 57; ++x) {
                double d = std::hypot(x - 29.5, y - 40.0);
                // Rings of light move outward from (29.5, 40): the phase advances a quarter turn
                // per frame, so four frames close the loop. The factor on the next line fades them
                // to nothing at distance 22.
                double glow = 0.5 + 0.5 * std::sin(f * kPi / 2 - d * 0.35);
                if (d < 22 && DitherOn(x, y, glow * (1.0 - d / 22.0))) cv.Put(ox + x, y, PAL_GEM + 3);
            }
        // frame: stone like the walls, with the door in the top middle
        for (int i = 0; i < 60; ++i)
            for (int t = 0; t < 3; ++t) {
                int c = t == 0 ? PAL_WALL + 9 : (t == 1 ? PAL_WALL + 6 : PAL_WALL + 2);
                // Columns 20 to 39 of the top edge are left open for the door; the other three
                // sides are solid. t counts inward, so each side is light outside and dark inside.
                if (i < 20 || i >= 40) cv.Put(ox + i, t, c);
                cv.Put(ox + i, 59 - t, c);
                cv.Put(ox + t, i, c);
                cv.Put(ox + 59 - t, i, c);
            }
        // the door: a shimmering seal of light
        for (int x = 20; x < 40; ++x) {
            // Bands four columns wide alternate between PAL_GEM + 14 and PAL_GEM + 10 and move
            // three columns to the left each frame.
            int c = PAL_GEM + 8 + ((x + f * 3) % 8 < 4 ? 6 : 2);
            cv.Put(ox + x, 1, c);
            if ((x + f) % 2) cv.Put(ox + x, 2, PAL_GEM + 6);
        }
        // Door posts, drawn last so that they cover the cut ends of the frame on both sides of the
        // opening.
        cv.Fill(ox + 17, 0, 3, 4, PAL_WALL + 10);
        cv.Fill(ox + 40, 0, 3, 4, PAL_WALL + 10);
        a.frames.push_back({ox, 0, 60, 60, 9});
    }
    anims = {a};
    return cv;
}

// --------------------------------------------------------- extra life
Canvas ExtraLife(std::vector<Anim>& anims) {
    Canvas cv(150, 300);
    Anim a{"extra life", false, {}};
    // Brightest text shade per frame: the words light up, hold for five frames and dim again.
    const int tops[10] = {6, 9, 12, 15, 15, 15, 15, 15, 12, 9};
    for (int f = 0; f < 10; ++f) {
        int oy = f * 30;
        FontText(cv, 20, oy + 7, "EXTRA LIFE", tops[f]);
        // A fixed seed per frame makes every run produce the same stars. The unsigned arithmetic
        // wraps by definition, and the low 8 bits are dropped because they repeat quickly in this
        // kind of generator.
        uint32_t seed = 77u + uint32_t(f) * 131u;
        for (int k = 0; k < 6; ++k) {
            seed = seed * 1103515245u + 12345u;
            // x ends up in 2 to 147 and y in 2 to 27, so the one-pixel arms of a star stay inside
            // the 150 x 30 frame.
            int x = int((seed >> 8) % 146) + 2;
            seed = seed * 1103515245u + 12345u;
            int y = int((seed >> 8) % 26) + 2;
            // Both numbers are drawn before this test, so a dropped star does not shift the ones
            // after it; a frame can have fewer than six.
            if (x > 18 && x < 132 && y > 5 && y < 25) continue;  // keep the words clear
            cv.Put(x, oy + y, PAL_PLAYER + 14);
            cv.Put(x - 1, oy + y, PAL_PLAYER + 10);
            cv.Put(x + 1, oy + y, PAL_PLAYER + 10);
            cv.Put(x, oy + y - 1, PAL_PLAYER + 10);
            cv.Put(x, oy + y + 1, PAL_PLAYER + 10);
        }
        a.frames.push_back({0, oy, 150, 30, 8});
    }
    anims = {a};
    return cv;
}

// ------------------------------------------------------ menus and title
void Bevel(Canvas& cv, int x, int y, int w, int h, int fill, int light, int dark) {
    cv.Fill(x, y, w, h, fill);
    for (int i = 0; i < w; ++i) {
        cv.Put(x + i, y, light);
        cv.Put(x + i, y + h - 1, dark);
    }
    for (int j = 0; j < h; ++j) {
        cv.Put(x, y + j, light);
        cv.Put(x + w - 1, y + j, dark);
    }
    // rounded corners
    for (int px : {x, x + w - 1})
        for (int py : {y, y + h - 1}) cv.Put(px, py, 0);
}

Canvas Button(const std::string& label, int w, int h, std::vector<Frame>& frames) {
    Canvas cv(w * 2, h);
    for (int f = 0; f < 2; ++f) {
        int ox = f * w;
        if (f == 0) Bevel(cv, ox, 0, w, h, PAL_WALL + 4, PAL_WALL + 9, PAL_WALL + 1);
        else Bevel(cv, ox, 0, w, h, PAL_WALL + 8, PAL_TEXT + 14, PAL_TEXT + 4);
        // Centres the label by its advance width: PLAY is 44 wide, so on a 100 x 30 button it
        // starts at 28, 7 down from the top.
        int tx = ox + (w - int(label.size()) * kFontAdvance) / 2, ty = (h - kFontHeight) / 2;
        FontText(cv, tx, ty, label, f == 0 ? 12 : 15);
        frames.push_back({ox, 0, w, h, 0});
    }
    return cv;
}

Canvas Title() {
    Canvas cv(320, 55), letters(320, 55);
    const int cols[5] = {8, 8, 8, 8, 8};
    int x = 20;
    for (char c : std::string("VORNIX")) {
        PaintGlyph(letters, GlyphMap(c), x, 3, cols, 7, [](int r) { return PAL_TEXT + 15 - r * 2; });
        x += 48;
    }
    // bevel each stroke: lit upper edges, shaded lower ones
    Canvas lit = letters;
    for (int y = 0; y < 55; ++y)
        for (int xx = 0; xx < 320; ++xx) {
            uint8_t c = letters.At(xx, y);
            if (!c) continue;
            if (!letters.At(xx, y - 1) || !letters.At(xx - 1, y)) lit.Put(xx, y, PAL_TEXT + 15);
            else if (!letters.At(xx, y + 1) || !letters.At(xx + 1, y)) lit.Put(xx, y, PAL_TEXT + 2);
        }
    // The shadow is taken before lit gets its outline, so it follows the bare letters. It falls 3
    // pixels right and down, away from the light, and is blitted first so that the letters cover
    // it.
    Canvas shadow(320, 55);
    for (int y = 0; y < 55; ++y)
        for (int xx = 0; xx < 320; ++xx)
            if (lit.At(xx, y)) shadow.Put(xx + 3, y + 3, PAL_PANEL + 1);
    lit.Outline(PAL_WALL + 1);
    cv.Blit(shadow, 0, 0);
    cv.Blit(lit, 0, 0);
    // two small crystals beside the name
    Crystal(cv, -2, 18, 1);
    Crystal(cv, 302, 18, 2);
    return cv;
}

Canvas PauseDialog() {
    Canvas cv(210, 120);
    Bevel(cv, 0, 0, 210, 120, PAL_PANEL + 4, PAL_WALL + 10, PAL_WALL + 1);
    // The second box has its dark edge on top and its light one below, so the middle looks sunk
    // into the raised border.
    Bevel(cv, 3, 3, 204, 114, PAL_PANEL + 5, PAL_WALL + 3, PAL_WALL + 7);
    // 6 and 15 are the lengths of the two texts, so they must change with the words or the lines
    // lose their centring: 15 * 11 = 165 starts at column 22.
    FontText(cv, (210 - 6 * kFontAdvance) / 2, 12, "PAUSED");
    FontText(cv, (210 - 15 * kFontAdvance) / 2, 44, "QUIT THIS GAME?", 12);
    return cv;
}

Canvas Pointer() {
    static const char* const map[16] = {
        "W               ", "WW              ", "WOW             ", "WOOW            ",
        "WOOOW           ", "WOOOOW          ", "WOOOOOW         ", "WOOOOOOW        ",
        "WOOOOOOOW       ", "WOOOOOWWWW      ", "WOOWOOW         ", "WOW WOOW        ",
        "WW  WOOW        ", "W    WOOW       ", "     WOOW        ", "      WW        "};
    Canvas cv(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16 && map[y][x]; ++x) {
            if (map[y][x] == 'W') cv.Put(x, y, PAL_GREY);
            if (map[y][x] == 'O') cv.Put(x, y, x + y < 9 ? PAL_GREY + 14 : PAL_TEXT + 14);
        }
    return cv;
}

// The two one-pixel rings leave 20 x 20 free inside, the size of one sprite cell.
Canvas IconFrame() {
    Canvas cv(24, 24);
    Bevel(cv, 0, 0, 24, 24, PAL_PANEL + 1, PAL_WALL + 9, PAL_WALL + 2);
    Bevel(cv, 1, 1, 22, 22, PAL_PANEL + 1, PAL_WALL + 5, PAL_WALL + 5);
    return cv;
}

// Fonts --------------------------------------------------------------
const std::string kFontChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789:,.!?-+_=()/'#";

// A glyph's place in the sheet is its place in kFontChars, whose last character stands for the
// fallback box. Each glyph is outlined in its own small canvas, so a rim cannot spill into the
// next cell.
Canvas MainFont(std::vector<Frame>& frames) {
    Canvas cv(int(kFontChars.size()) * kFontAdvance, kFontHeight);
    for (size_t i = 0; i < kFontChars.size(); ++i) {
        Canvas cell(kFontAdvance, kFontHeight);
        const char* const* g = i + 1 == kFontChars.size() ? BoxGlyph() : GlyphMap(kFontChars[i]);
        PaintGlyph(cell, g, 1, 1, kFontCols, 2, [](int r) { return PAL_TEXT + 15 - r; });
        cell.Outline(PAL_GREY);
        cv.Blit(cell, int(i) * kFontAdvance, 0);
        frames.push_back({int(i) * kFontAdvance, 0, kFontAdvance, kFontHeight, 0});
    }
    return cv;
}

const std::string kBonusChars = "0123456789#";

// Works like MainFont with one-pixel columns. Here too the last cell is the box, and kBonusChars
// must keep the order of the cells.
Canvas BonusFont(std::vector<Frame>& frames) {
    const int adv = 7, height = 9, ones[5] = {1, 1, 1, 1, 1};
    Canvas cv(int(kBonusChars.size()) * adv, height);
    for (size_t i = 0; i < kBonusChars.size(); ++i) {
        Canvas cell(adv, height);
        const char* const* g = i + 1 == kBonusChars.size() ? BoxGlyph() : GlyphMap(kBonusChars[i]);
        PaintGlyph(cell, g, 1, 1, ones, 1, [](int r) { return r < 3 ? PAL_WARN + 7 : PAL_CYAN + 6; });
        cell.Outline(PAL_FRIGHT);
        cv.Blit(cell, int(i) * adv, 0);
        frames.push_back({int(i) * adv, 0, adv, height, 0});
    }
    return cv;
}

std::vector<Frame> FramesOf(const std::vector<Anim>& anims) {
    std::vector<Frame> all;
    for (const Anim& a : anims) all.insert(all.end(), a.frames.begin(), a.frames.end());
    return all;
}

}  // namespace

// Stores the picture twice: encoded as a .bmp under name, and as a copy with its frames for the
// preview. Pass name without an extension.
void AssetSet::AddImage(const std::string& name, const Canvas& cv, const std::vector<Frame>& frames) {
    AddFile(name + ".bmp", EncodeBmp(cv, GamePalette()));
    images.push_back({name, cv, frames});
}

// Returns null for an unknown name. The pointer leads into images, so a later AddImage may move
// the pictures and leave it dangling.
const Canvas* AssetSet::Image(const std::string& name) const {
    for (const PreviewImage& p : images)
        if (p.name == name) return &p.cv;
    return nullptr;
}

// Every picture follows one pattern: a builder returns the canvas and fills frames or anims by
// reference, AddImage stores it, and the .dat text is made from the same list. The builder must
// run before the list is read, and a list that is appended to must be emptied first.
void MakeArt(AssetSet& out) {
    out.AddText("palette.pal", PaletteText(GamePalette()));

    std::vector<Frame> frames;
    Canvas tiles = Tiles(frames);
    out.AddImage("tiles", tiles, frames);
    out.AddText("tiles.dat", FrameDat(frames));

    std::vector<Anim> anims = RowAnim("glint", true, 0, 4, 9);
    anims[0].frames[0].delay = 30;
    out.AddImage("pill", Pill(), FramesOf(anims));
    out.AddText("pill.dat", AnimDat(anims));

    anims = RowAnim("pulse", true, 0, 6, 6);
    out.AddImage("super_pill", SuperPill(), FramesOf(anims));
    out.AddText("super_pill.dat", AnimDat(anims));

    // The canvas gets its own statement because Bonus fills anims: as arguments of one call,
    // FramesOf(anims) could be evaluated first and see the old list.
    Canvas bonus = Bonus(anims);
    out.AddImage("bonus_pill", bonus, FramesOf(anims));
    out.AddText("bonus_pill.dat", AnimDat(anims));

    // Player appends, so without this the crystal's animations would stay at the front of
    // player.dat and shift its numbering.
    anims.clear();
    Canvas player = Player(anims);
    out.AddImage("player", player, FramesOf(anims));
    out.AddText("player.dat", AnimDat(anims));

    const int ramps[4] = {PAL_RED, PAL_MAGENTA, PAL_CYAN, PAL_ORANGE};
    for (int g = 0; g < 4; ++g) {
        std::vector<Anim> ghostAnims;
        Canvas ghost = Ghost(ramps[g], &ghostAnims);
        out.AddImage("ghost0" + std::to_string(g + 1), ghost, FramesOf(ghostAnims));
        // The four ghosts differ in colour only and share one layout, so a single .dat describes
        // them all.
        if (g == 0) out.AddText("ghost.dat", AnimDat(ghostAnims));
    }

    Canvas box = GhostBox(anims);
    out.AddImage("ghostbox", box, FramesOf(anims));
    out.AddText("ghostbox.dat", AnimDat(anims));

    Canvas extra = ExtraLife(anims);
    out.AddImage("extra_life", extra, FramesOf(anims));
    out.AddText("extra_life.dat", AnimDat(anims));

    out.AddImage("menu_obj_rect", IconFrame());
    out.AddImage("title", Title());
    out.AddImage("pause_dlg", PauseDialog());
    out.AddImage("pointer", Pointer());

    frames.clear();
    // AddImage takes frames by reference, so it sees what Button has filled in, whichever argument
    // is evaluated first.
    out.AddImage("play_butt", Button("PLAY", 100, 30, frames), frames);
    out.AddText("play_butt.dat", FrameDat(frames));
    frames.clear();
    // EXIT has the size of PLAY and so the same two frames; play_butt.dat already describes them.
    // NO relates to YES in the same way.
    out.AddImage("exit_butt", Button("EXIT", 100, 30, frames), frames);
    frames.clear();
    out.AddImage("yes_butt", Button("YES", 60, 24, frames), frames);
    out.AddText("yes_butt.dat", FrameDat(frames));
    frames.clear();
    out.AddImage("no_butt", Button("NO", 60, 24, frames), frames);

    frames.clear();
    out.AddImage("font", MainFont(frames), frames);
    // Passing the characters along ties each frame to its letter, so they must be the same string
    // that MainFont walked through.
    out.AddText("font.dat", FrameDat(frames, &kFontChars));
    frames.clear();
    out.AddImage("bonus_font", BonusFont(frames), frames);
    out.AddText("bonus_font.dat", FrameDat(frames, &kBonusChars));
}

const std::string& FontChars() { return kFontChars; }
