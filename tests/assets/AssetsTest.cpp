// Checks on the data/ that mkassets writes into the run directory: file
// layouts, frame geometry, animation rules, the maze rules, font coverage,
// sounds, and that the generator is deterministic and keeps the scores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "AssetFiles.h"
#include "gfx/DatFile.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A relative path: the tests must run in the directory that holds data/.
const std::string kData = "data/";

// The frame descriptors, read by the game's own field rules.
std::vector<Rect> FrameRects(const std::vector<std::string>& lines) {
    std::vector<Rect> rects;
    if (lines.empty()) return rects;
    const int n = DatToInt(DatValue(lines[0].c_str()));
    for (int i = 0; i < n && size_t(i) + 2 < lines.size(); ++i) {
        int32_t f[4];
        DatFields(lines[size_t(i) + 2].c_str(), '\t', f, 4);
        rects.push_back({f[0], f[1], f[2], f[3]});
    }
    return rects;
}

// Reads the descriptor strictly in line order: the animation count, then for each animation two
// skipped lines, the loop flag, the frame count, another skipped line and one line per frame with
// x, y, w, h and delay. Each call of next uses up a line, so adding or dropping one shifts the
// meaning of those that follow.
std::vector<AnimDesc> Anims(const std::string& file) {
    const std::vector<std::string> lines = ReadLines(kData + file);
    std::vector<AnimDesc> anims;
    size_t at = 0;
    // Past the last line this gives an empty string and leaves at alone, so a cut-off file cannot
    // cause a read beyond the vector.
    auto next = [&]() -> const char* { return at < lines.size() ? lines[at++].c_str() : ""; };
    const int count = DatToInt(DatValue(next()));
    for (int a = 0; a < count; ++a) {
        next();
        next();
        AnimDesc d;
        d.loop = DatToInt(DatValue(next())) != 0;
        const int frames = DatToInt(DatValue(next()));
        next();
        for (int k = 0; k < frames; ++k) {
            int32_t f[5];
            DatFields(next(), '\t', f, 5);
            d.frames.push_back({f[0], f[1], f[2], f[3]});
            d.delays.push_back(f[4]);
        }
        anims.push_back(d);
    }
    return anims;
}

// The far edges are exclusive: in an image 40 pixels wide, a frame with x = 20 and w = 20 just
// fits. A frame without width or height counts as outside.
bool Inside(const Rect& r, const Bmp& img) {
    return r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= img.w && r.y + r.h <= img.h;
}

// Index 0 is the see-through colour. At does no range check, so the rectangle must lie inside the
// image.
bool Empty(const Rect& r, const Bmp& img) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (img.At(x, y)) return false;
    return true;
}

// Frames shown before the last one of a one-shot animation is reached.
int TimeToLast(const AnimDesc& a) {
    int t = 0;
    // The last delay is left out and a delay below 1 counts as 1: the delays 5, 0, 7, 9 give 5 + 1
    // + 7 = 13. The test k + 1 < size also copes with an empty list, where size - 1 would wrap
    // around.
    for (size_t k = 0; k + 1 < a.delays.size(); ++k) t += std::max(1, a.delays[k]);
    return t;
}

const char* const kImages[] = {"tiles", "pill", "super_pill", "bonus_pill", "player", "ghost01", "ghost02", "ghost03",
                               "ghost04", "ghostbox", "extra_life", "menu_obj_rect", "title", "play_butt", "exit_butt",
                               "pause_dlg", "yes_butt", "no_butt", "pointer", "font", "bonus_font"};

}  // namespace

TEST(AssetImages, EveryImageIsInTheAcceptedBmpSubset) {
    for (const char* name : kImages) {
        // A missing file fails here as well: it reads as no bytes and is reported as "not a BMP".
        Bmp img = ReadBmp(kData + name + ".bmp");
        EXPECT_EQ(img.error, "") << name;
    }
}

TEST(AssetImages, PaletteIsJascWithBlackFirstAndAPanelColour) {
    const std::vector<std::string> lines = ReadLines(kData + "palette.pal");
    ASSERT_EQ(lines.size(), 259u);
    EXPECT_EQ(lines[0], "JASC-PAL");
    EXPECT_EQ(lines[1], "0100");
    EXPECT_EQ(lines[2], "256");
    EXPECT_EQ(lines[3], "0 0 0");
    EXPECT_NE(lines[3 + 94], "0 0 0");
    for (size_t i = 3; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 19u);
        int32_t rgb[3];
        DatFields(lines[i].c_str(), ' ', rgb, 3);
        for (int32_t v : rgb) EXPECT_TRUE(v >= 0 && v <= 255) << lines[i];
    }
}

// Frame sheets: every rectangle inside its image, with the sizes the game
// places them by.
TEST(AssetImages, FrameSheetsFitTheirImages) {
    struct Sheet {
        const char* image;
        const char* dat;
        size_t frames;
        int w, h;  // 0: any size
    };
    // exit_butt is cut up by play_butt.dat and no_butt by yes_butt.dat, so those images must have
    // room for frames described under another name.
    const Sheet sheets[] = {{"tiles", "tiles", 10, 20, 20},        {"play_butt", "play_butt", 2, 0, 0},
                            {"exit_butt", "play_butt", 2, 0, 0},   {"yes_butt", "yes_butt", 2, 0, 0},
                            {"no_butt", "yes_butt", 2, 0, 0}};
    for (const Sheet& s : sheets) {
        Bmp img = ReadBmp(kData + s.image + ".bmp");
        std::vector<Rect> rects = FrameRects(ReadLines(kData + s.dat + ".dat"));
        // Asserted before the loop, which compares each frame with rects[0].
        ASSERT_EQ(rects.size(), s.frames) << s.image;
        for (const Rect& r : rects) {
            EXPECT_TRUE(Inside(r, img)) << s.image;
            if (s.w) {
                EXPECT_TRUE(r.w == s.w && r.h == s.h) << s.image;
            }
            // This also covers the sheets with free sizes, whose frames must still agree with one
            // another.
            EXPECT_TRUE(r.w == rects[0].w && r.h == rects[0].h) << s.image << ": frames differ in size";
        }
    }
    Bmp tiles = ReadBmp(kData + "tiles.bmp");
    // The loop above has asserted 10 frames for tiles.dat, so the indexes 0 to 9 exist here.
    std::vector<Rect> t = FrameRects(ReadLines(kData + "tiles.dat"));
    EXPECT_TRUE(Empty(t[7], tiles)) << "tile 7 is drawn over the ghost box and must be see-through";
    for (int i : {0, 1, 2, 3, 4, 5, 6, 8, 9}) EXPECT_FALSE(Empty(t[size_t(i)], tiles)) << "tile " << i;
}

// The screen positions are written out as numbers in these sums, so a change of layout has to be
// made here too.
TEST(AssetImages, FixedPlacementsFitTheScreenAndEachOther) {
    Bmp title = ReadBmp(kData + "title.bmp"), dlg = ReadBmp(kData + "pause_dlg.bmp"), ptr = ReadBmp(kData + "pointer.bmp");
    Bmp frame = ReadBmp(kData + "menu_obj_rect.bmp");
    EXPECT_LE(160 + title.w, 640);
    EXPECT_LE(25 + title.h, 85) << "the title runs into the first text line";
    EXPECT_EQ(ptr.w, 16);
    EXPECT_EQ(ptr.h, 16);
    EXPECT_GE(frame.w, 24);
    EXPECT_GE(frame.h, 24);
    Rect play = FrameRects(ReadLines(kData + "play_butt.dat"))[0];
    // Play starts at 210 and Exit at 330, which leaves 120 pixels for the button. Both use
    // play_butt.dat, so the same width is also tested from 330 to 570.
    EXPECT_LE(210 + play.w, 330) << "Play and Exit overlap";
    EXPECT_LE(330 + play.w, 570);
    EXPECT_LE(400 + play.h, 440);
    Rect yes = FrameRects(ReadLines(kData + "yes_butt.dat"))[0];
    // Yes starts at 240 and No at 340, which leaves 100 pixels for the shared frame width. The
    // dialog has its corner at (215, 170), so its size is added to that.
    EXPECT_LE(240 + yes.w, 340) << "Yes and No overlap";
    EXPECT_LE(340 + yes.w, 215 + dlg.w) << "No sticks out of the dialog";
    EXPECT_LE(250 + yes.h, 170 + dlg.h) << "the buttons stick out of the dialog";
}

TEST(AssetAnimations, DescriptorsFitTheirImagesAndFollowTheAnimationRules) {
    struct Rule {
        const char* image;
        const char* dat;
        size_t anims;
        int size;  // frame width and height, 0: any
    };
    // The four ghost images share ghost.dat, so its frames are tested against each image in turn.
    const Rule rules[] = {{"pill", "pill", 1, 20},       {"super_pill", "super_pill", 1, 20}, {"bonus_pill", "bonus_pill", 2, 20},
                          {"player", "player", 5, 20},   {"ghost01", "ghost", 9, 20},         {"ghost02", "ghost", 9, 20},
                          {"ghost03", "ghost", 9, 20},   {"ghost04", "ghost", 9, 20},         {"ghostbox", "ghostbox", 1, 60},
                          {"extra_life", "extra_life", 1, 0}};
    for (const Rule& r : rules) {
        Bmp img = ReadBmp(kData + r.image + ".bmp");
        std::vector<AnimDesc> anims = Anims(std::string(r.dat) + ".dat");
        // A wrong count ends the test here, which is what lets the code after the loop index
        // player[4] and ghost[8] directly.
        ASSERT_EQ(anims.size(), r.anims) << r.dat;
        for (const AnimDesc& a : anims) {
            ASSERT_FALSE(a.frames.empty()) << r.dat;
            ASSERT_LE(a.frames.size(), 100u);
            for (size_t k = 0; k < a.frames.size(); ++k) {
                EXPECT_TRUE(Inside(a.frames[k], img)) << r.image << " frame " << k;
                if (r.size) {
                    EXPECT_TRUE(a.frames[k].w == r.size && a.frames[k].h == r.size) << r.image;
                }
                EXPECT_GE(a.delays[k], 1) << r.dat;
            }
        }
    }
    auto pill = Anims("pill.dat"), superPill = Anims("super_pill.dat"), bonus = Anims("bonus_pill.dat");
    EXPECT_TRUE(pill[0].loop && superPill[0].loop && bonus[0].loop);
    Bmp bonusImg = ReadBmp(kData + "bonus_pill.bmp");
    // Animation 1 plays once and ends on its last frame, so that frame has to be see-through for
    // the item to vanish.
    EXPECT_FALSE(bonus[1].loop);
    EXPECT_TRUE(Empty(bonus[1].frames.back(), bonusImg)) << "the eaten bonus item keeps being drawn";

    auto player = Anims("player.dat");
    // The frame index is kept across a turn, so the four walking animations need equal lengths:
    // index 3 of a four-frame walk would not exist in a three-frame one.
    for (int d = 0; d < 4; ++d) {
        EXPECT_TRUE(player[size_t(d)].loop);
        EXPECT_EQ(player[size_t(d)].frames.size(), player[0].frames.size()) << "a turn keeps the frame index";
    }
    EXPECT_FALSE(player[4].loop);
    // TimeToLast leaves out the last delay, so it is added here to get the whole length of the
    // dying animation.
    EXPECT_LT(TimeToLast(player[4]) + player[4].delays.back(), 150) << "dying outlasts the death pause";

    auto ghost = Anims("ghost.dat");
    for (int a : {0, 2, 3, 4, 5, 6, 7}) EXPECT_TRUE(ghost[size_t(a)].loop) << "ghost animation " << a;
    // Animations 2 to 5 are the ghost's four walking directions, held to the same rule of equal
    // lengths as the player's.
    for (int a : {2, 3, 4, 5}) EXPECT_EQ(ghost[size_t(a)].frames.size(), ghost[2].frames.size());
    EXPECT_FALSE(ghost[1].loop);
    // With frames of 15 ms, 20 to 45 frames are 300 to 675 ms.
    EXPECT_GE(TimeToLast(ghost[1]), 20) << "materialising is about half a second";
    EXPECT_LE(TimeToLast(ghost[1]), 45);
    EXPECT_FALSE(ghost[8].loop);
    EXPECT_LE(TimeToLast(ghost[8]), 40) << "being eaten is short";
    EXPECT_FALSE(Anims("extra_life.dat")[0].loop);
}

// The walking looks differ per direction (eyes look the way it goes).
TEST(AssetAnimations, WalkingDirectionsLookDifferent) {
    // Compares the two frames at equal offsets over the size of a, so b must be at least that
    // large and both must lie inside the image.
    auto differ = [](const Bmp& img, const Rect& a, const Rect& b) {
        for (int y = 0; y < a.h; ++y)
            for (int x = 0; x < a.w; ++x)
                if (img.At(a.x + x, a.y + y) != img.At(b.x + x, b.y + y)) return true;
        return false;
    };
    Bmp player = ReadBmp(kData + "player.bmp"), ghost = ReadBmp(kData + "ghost01.bmp");
    auto p = Anims("player.dat"), g = Anims("ghost.dat");
    // Goes through the six pairs of directions. The ghost's walking animations start at index 2,
    // hence a + 2 and b + 2, while the player's start at 0.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) {
            EXPECT_TRUE(differ(player, p[size_t(a)].frames[0], p[size_t(b)].frames[0])) << a << " " << b;
            EXPECT_TRUE(differ(ghost, g[size_t(a + 2)].frames[0], g[size_t(b + 2)].frames[0])) << a << " " << b;
        }
    // Compares the first frightened frame with the last flashing one, so the flashing animation
    // must end in its other colour.
    EXPECT_TRUE(differ(ghost, g[6].frames[0], g[7].frames.back())) << "flashing never shows the warning colour";
}

// ------------------------------------------------------- frightened look
namespace {
struct Rgb {
    double r, g, b;
};

std::vector<Rgb> GamePalette() {
    const std::vector<std::string> lines = ReadLines(kData + "palette.pal");
    std::vector<Rgb> pal;
    // Starts after the three header lines, so the position in pal equals the colour index stored
    // in a pixel. A short file gives a shorter list, which the caller has to test before it looks
    // up pixels.
    for (size_t i = 3; i < lines.size() && pal.size() < 256; ++i) {
        int32_t c[3];
        DatFields(lines[i].c_str(), ' ', c, 3);
        pal.push_back({double(c[0]), double(c[1]), double(c[2])});
    }
    return pal;
}

// Turns an sRGB channel of 0 to 255 into linear light of 0 to 1: 255 gives 1 and 128 about 0.216.
// Very dark values take the straight part of the curve: 10 / 255 is about 0.039, which gives about
// 0.003.
double Linear(double c) {
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance and contrast ratio, as the WCAG define them.
double Luminance(const Rgb& c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }
// The lighter colour goes on top, so the order of the arguments does not matter. White against
// black gives 1.05 / 0.05 = 21, and two equal colours give 1.
double Contrast(const Rgb& a, const Rgb& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// CIE 1976 colour difference in L*a*b* (D65): about 2 is just noticeable,
// over 25 two colours read as different colours.
double DeltaE(const Rgb& p, const Rgb& q) {
    // Goes from linear light to XYZ, scaled so that white is about 1 on each axis, and from there
    // to L*a*b*. White has f = 1 and so L* = 116 - 16 = 100; black has f = 16 / 116 and so L* = 0.
    // Greys have nearly equal f values, which puts a* and b* near 0.
    auto lab = [](const Rgb& c, double out[3]) {
        const double r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
        const double xyz[3] = {(0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047, 0.2126 * r + 0.7152 * g + 0.0722 * b,
                               (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883};
        double f[3];
        // The two branches meet at 0.008856, where both give about 0.207, so the difference does
        // not jump between dark colours.
        for (int i = 0; i < 3; ++i) f[i] = xyz[i] > 0.008856 ? std::cbrt(xyz[i]) : 7.787 * xyz[i] + 16.0 / 116.0;
        out[0] = 116 * f[1] - 16;
        out[1] = 500 * (f[0] - f[1]);
        out[2] = 200 * (f[1] - f[2]);
    };
    double a[3], b[3];
    lab(p, a);
    lab(q, b);
    // The plain distance between the two points: differences of 3, 4 and 12 on the three axes give
    // 13.
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The colour index covering most of the frames (transparent 0 left out):
// the face colour of a tile.
int MainColour(const Bmp& img, const std::vector<Rect>& frames) {
    std::map<int, int> count;
    for (const Rect& r : frames)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                if (img.At(x, y)) ++count[img.At(x, y)];
    // The map is in index order and the comparison is strict, so a tie goes to the lowest index.
    // Frames without a visible pixel give 0.
    int best = 0, most = 0;
    for (const auto& [index, n] : count)
        if (n > most) best = index, most = n;
    return best;
}

// The visible pixels of the frames, darkest first. A shaded sprite's body
// colour is its median: half of it is at least that light, whatever its
// highlights and its face.
std::vector<int> ByLuminance(const Bmp& img, const std::vector<Rect>& frames, const std::vector<Rgb>& pal) {
    std::vector<int> px;
    for (const Rect& r : frames)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                if (img.At(x, y)) px.push_back(img.At(x, y));
    // px holds palette indexes, so the order comes from looking each one up; pal must cover the
    // indexes in the image. Colours of equal luminance keep their scan order, which makes the
    // median the same on each run.
    std::stable_sort(px.begin(), px.end(),
                     [&pal](int a, int b) { return Luminance(pal[size_t(a)]) < Luminance(pal[size_t(b)]); });
    return px;
}
}  // namespace

// Frightened and flashing ghosts must stand out from the maze and from the
// four ghosts: each look's body colour against the wall tiles' main colour
// and the corridor floor (contrast ratio at least 3 : 1, and so for three
// quarters of its pixels at least), and against every ghost's body colour
// (a clearly different colour).
TEST(AssetAnimations, FrightenedGhostsStandOutFromTheMazeAndTheGhosts) {
    const std::vector<Rgb> pal = GamePalette();
    // Pixels are single bytes, so 256 colours cover the palette lookups below.
    ASSERT_EQ(pal.size(), 256u);
    const Bmp tiles = ReadBmp(kData + "tiles.bmp");
    const std::vector<Rect> t = FrameRects(ReadLines(kData + "tiles.dat"));
    ASSERT_EQ(t.size(), 10u);
    // The wall colour comes from tiles 1 to 4 and the floor colour from tiles 0 and 5, each group
    // counted together.
    const Rgb wall = pal[size_t(MainColour(tiles, {t[1], t[2], t[3], t[4]}))];
    const Rgb floor = pal[size_t(MainColour(tiles, {t[0], t[5]}))];
    const auto g = Anims("ghost.dat");
    // Animations 6 and 7 are used below. Animation 7 also needs at least four frames: 0 and 1
    // serve as its frightened half, 2 and 3 as its white half.
    ASSERT_GE(g.size(), 8u);
    std::vector<Rgb> ghosts;
    for (const char* name : {"ghost01", "ghost02", "ghost03", "ghost04"})
    {
        const std::vector<int> px = ByLuminance(ReadBmp(kData + name + ".bmp"), g[2].frames, pal);
        ASSERT_FALSE(px.empty()) << name;
        // The middle of the sorted pixels; an even number takes the upper one of the two, so 6
        // pixels give index 3. The assertion before it rules out an empty list.
        ghosts.push_back(pal[size_t(px[px.size() / 2])]);
    }

    // The flashing look blinks between the frightened look and white.
    const struct {
        const char* look;
        std::vector<Rect> frames;
    } looks[] = {
        {"frightened", g[6].frames},
        {"flashing, frightened half", {g[7].frames[0], g[7].frames[1]}},
        {"flashing, white half", {g[7].frames[2], g[7].frames[3]}},
    };
    for (const char* name : {"ghost01", "ghost02", "ghost03", "ghost04"}) {
        const Bmp img = ReadBmp(kData + name + ".bmp");
        for (const auto& l : looks) {
            SCOPED_TRACE(std::string(name) + ", " + l.look);
            const std::vector<int> px = ByLuminance(img, l.frames, pal);
            ASSERT_FALSE(px.empty());
            const Rgb body = pal[size_t(px[px.size() / 2])];
            const double toWall = Contrast(body, wall), toFloor = Contrast(body, floor);
            size_t standOut = 0;
            // The condition adds 0 or 1, so this counts the pixels that pass against wall and
            // floor alike. With 40 visible pixels, 30 must pass to reach the share of 0.75.
            for (int i : px) standOut += Contrast(pal[size_t(i)], wall) >= 3.0 && Contrast(pal[size_t(i)], floor) >= 3.0;
            const double share = double(standOut) / double(px.size());
            EXPECT_GE(share, 0.75);
            // Serves only the printed line; the test against 30 is made for each ghost inside the
            // loop.
            double nearest = 1e9;
            for (size_t k = 0; k < ghosts.size(); ++k) {
                nearest = std::min(nearest, DeltaE(body, ghosts[k]));
                EXPECT_GE(DeltaE(body, ghosts[k]), 30.0) << "ghost " << k + 1;
            }
            // The figures are printed for the first ghost only, while the checks run for each of
            // the four.
            if (std::string(name) == "ghost01")
                std::printf("  %-26s body %.2f : 1 to the wall, %.2f : 1 to the floor (%.0f %% of it at 3 : 1 or more); "
                            "nearest ghost colour dE %.0f\n",
                            l.look, toWall, toFloor, 100 * share, nearest);
            EXPECT_GE(toWall, 3.0);
            EXPECT_GE(toFloor, 3.0);
        }
    }
}

// ---------------------------------------------------------------- maze
class Maze : public ::testing::Test {
protected:
    // Turns the tab-separated level into 23 strings of 27 digits. A failed assertion in SetUp
    // keeps the test body from running, so the tests can rely on the full size when they call At.
    void SetUp() override {
        lines = ReadLines(kData + "level.dat");
        ASSERT_EQ(lines.size(), 23u);
        for (const std::string& l : lines) {
            std::string row;
            for (size_t i = 0; i < l.size(); ++i) {
                // Even places hold the cell codes and odd places the tabs: 27 codes with 26 tabs
                // between them make 53 characters.
                if (i % 2 == 0) row += l[i];
                else ASSERT_EQ(l[i], '\t') << l;
            }
            ASSERT_EQ(row.size(), 27u) << l;
            for (char c : row) ASSERT_TRUE(c >= '0' && c <= '9') << l;
            code.push_back(row);
        }
    }
    // Does no range check: c must be 0 to 26 and r 0 to 22.
    int At(int c, int r) const { return code[size_t(r)][size_t(c)] - '0'; }
    // Codes 1 and 7 block the way. The range is tested before At is called, so a neighbour outside
    // the maze counts as closed and callers may ask about c - 1 or r + 1 at the edge.
    bool Open(int c, int r) const { return c >= 0 && r >= 0 && c < 27 && r < 23 && At(c, r) != 1 && At(c, r) != 7; }
    // The maze starts at x = 50 and y = 0 with cells of 20 pixels: x = 310 gives column 13, and y
    // = 380 gives row 19.
    static int Col(int x) { return (x - 50) / 20; }
    static int Row(int y) { return y / 20; }

    std::vector<std::string> lines, code;
};

TEST_F(Maze, OuterRingIsClosedAndRowZeroIsWall) {
    // Code 7 blocks as well but is not accepted here: the ring must consist of code 1.
    for (int c = 0; c < 27; ++c) EXPECT_TRUE(At(c, 0) == 1 && At(c, 22) == 1) << c;
    for (int r = 0; r < 23; ++r) EXPECT_TRUE(At(0, r) == 1 && At(26, r) == 1) << r;
}

TEST_F(Maze, GhostBoxBlocksUpToAnOpenExit) {
    // Column 13 and row 9. Rows 10 to 12 of that column must be code 7, and the cell above them is
    // the exit.
    const int gc = Col(310), exitRow = Row(180);
    for (int r = Row(200); r <= Row(240); ++r) EXPECT_EQ(At(gc, r), 7) << "row " << r;
    ASSERT_TRUE(Open(gc, exitRow));
    // The exit must lead on to the left, to the right or upwards, since the cell below it belongs
    // to the box.
    EXPECT_TRUE(Open(gc - 1, exitRow) || Open(gc + 1, exitRow) || Open(gc, exitRow - 1));
    // Every opaque pixel of the ghost box picture, drawn at (290, 200), falls
    // on a code-7 cell: the picture shows only where nothing else is drawn.
    const Bmp box = ReadBmp(kData + "ghostbox.bmp");
    ASSERT_TRUE(box.error.empty()) << box.error;
    const Rect f = Anims("ghostbox.dat")[0].frames[0];
    // Asserted before the pixel loop because At does not check its range.
    ASSERT_LE(f.x + f.w, box.w);
    ASSERT_LE(f.y + f.h, box.h);
    int opaque = 0;
    for (int dy = 0; dy < f.h; ++dy)
        for (int dx = 0; dx < f.w; ++dx) {
            if (box.At(f.x + dx, f.y + dy) == 0) continue;
            ++opaque;
            // For example, pixel (25, 5) of the picture is at (315, 205) on the screen, which is
            // column 13, row 10.
            EXPECT_EQ(At(Col(290 + dx), Row(200 + dy)), 7) << "pixel " << dx << "," << dy;
        }
    // A picture with no opaque pixel would pass the loop without a single comparison.
    EXPECT_GT(opaque, 0);
}

TEST_F(Maze, CorridorsAreOneCellWideWithoutDeadEnds) {
    EXPECT_TRUE(Open(Col(310), Row(380))) << "player start";
    for (int r = 0; r < 23; ++r)
        for (int c = 0; c < 27; ++c) {
            if (!Open(c, r)) continue;
            // Open gives 0 or 1, so the sum is the number of open neighbours. A straight corridor
            // or a corner has 2, and a dead end has 1.
            int ways = Open(c - 1, r) + Open(c + 1, r) + Open(c, r - 1) + Open(c, r + 1);
            EXPECT_GE(ways, 2) << "dead end at column " << c << ", row " << r;
            // Takes the cell as the top left corner of a 2 x 2 square. As the loops visit the
            // whole maze, an open square is found from its own corner.
            EXPECT_FALSE(Open(c + 1, r) && Open(c, r + 1) && Open(c + 1, r + 1)) << "open square at " << c << "," << r;
        }
}

TEST_F(Maze, EveryOpenCellIsReachableFromThePlayerStart) {
    std::set<std::pair<int, int>> seen = {{Col(310), Row(380)}};
    std::vector<std::pair<int, int>> todo(seen.begin(), seen.end());
    while (!todo.empty()) {
        // Copied out of the list, so c and r stay valid after pop_back.
        auto [c, r] = todo.back();
        todo.pop_back();
        for (auto [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            if (Open(c + dc, r + dr) && seen.insert({c + dc, r + dr}).second) todo.push_back({c + dc, r + dr});
    }
    for (int r = 0; r < 23; ++r)
        for (int c = 0; c < 27; ++c)
            if (Open(c, r)) {
                EXPECT_TRUE(seen.count({c, r})) << "unreachable " << c << "," << r;
            }
}

TEST_F(Maze, FourSuperPillsAndAFairPillCount) {
    int pills = 0, supers = 0;
    for (int r = 0; r < 23; ++r)
        for (int c = 0; c < 27; ++c) {
            // Each comparison adds 0 or 1: code 0 is a pill and code 6 a super pill.
            pills += At(c, r) == 0;
            supers += At(c, r) == 6;
        }
    EXPECT_EQ(supers, 4);
    EXPECT_GE(pills, 200);
    EXPECT_LE(pills, 300);
}

// ---------------------------------------------------------------- fonts
struct Font {
    // The two members go together by index: glyphs[i] is the picture of chars[i], so their sizes
    // must match.
    std::vector<Rect> glyphs;
    std::string chars;
};

Font ReadFont(const std::string& name) {
    Font f;
    std::vector<std::string> lines = ReadLines(kData + name + ".dat");
    f.glyphs = FrameRects(lines);
    if (lines.size() > f.glyphs.size() + 2) f.chars = DatValue(lines[f.glyphs.size() + 2].c_str());
    return f;
}

TEST(AssetFonts, MainFontCoversEveryTextTheGameDraws) {
    Font f = ReadFont("font");
    Bmp img = ReadBmp(kData + "font.bmp");
    // Asserted before back() below and before a place in chars is taken as a glyph number.
    ASSERT_EQ(f.chars.size(), f.glyphs.size());
    for (const Rect& g : f.glyphs) {
        EXPECT_TRUE(Inside(g, img));
        EXPECT_LE(g.h, 16);
        EXPECT_TRUE(g.w >= 10 && g.w <= 12) << "the fixed text positions assume an 11-pixel advance";
    }
    const std::string fallback(1, f.chars.back());
    const char* const texts[] = {
        "EXTRA LIFE EVERY 100,000 POINTS", "ITEM", "____", "POINTS", "______", "X 1", "X 2", "X 3", "X 4", "=",
        "  10 X LEVEL", " 100 X LEVEL", " 200 X LEVEL", " 400 X LEVEL", " 800 X LEVEL", "1000 X LEVEL",
        "CREATED BY THE VORNIX TEAM", "COPYRIGHT 2003", "WWW.VORNIX.EXAMPLE", "LEVEL 0123456789", "LIVES: ",
        "HIGH SCORES", "ENTER NAME", "_", "GAME OVER", "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", ": , . ! - _ = ( ) / '"};
    for (const char* t : texts)
        for (const char* c = t; *c; ++c) {
            size_t at = f.chars.find(*c);
            // A match in the last place does not count: with 50 characters, places 0 to 48 pass
            // and 49 fails.
            EXPECT_TRUE(at != std::string::npos && at + 1 < f.chars.size()) << "'" << *c << "' of \"" << t << "\"";
        }
    // the high-score names must be drawable too
    for (const std::string& l : ReadLines(kData + "hiscores.dat"))
        for (char c : l.substr(0, l.find('\t'))) EXPECT_NE(f.chars.find(c), std::string::npos) << l;
}

TEST(AssetFonts, BonusFontDrawsThePopUpNumbers) {
    Font f = ReadFont("bonus_font");
    Bmp img = ReadBmp(kData + "bonus_font.bmp");
    ASSERT_EQ(f.chars.size(), f.glyphs.size());
    // Inside comes first, so Empty does not read pixels of a glyph that sticks out of the image.
    for (const Rect& g : f.glyphs) EXPECT_TRUE(Inside(g, img) && !Empty(g, img));
    for (char c = '0'; c <= '9'; ++c) EXPECT_LT(f.chars.find(c) + 1, f.chars.size()) << c;
}

// The HUD is drawn over the top wall row: every glyph needs a dark rim
// that differs from the bright letter and from the wall tiles.
TEST(AssetFonts, HudLettersHaveADarkRim) {
    Font f = ReadFont("font");
    Bmp img = ReadBmp(kData + "font.bmp");
    const std::vector<std::string> pal = ReadLines(kData + "palette.pal");
    auto brightness = [&pal](uint8_t idx) {
        // The three channels are summed to a value of 0 to 765, and the loop below takes 200 or
        // more as bright.
        int32_t rgb[3];
        DatFields(pal[3 + idx].c_str(), ' ', rgb, 3);
        return rgb[0] + rgb[1] + rgb[2];
    };
    for (size_t i = 0; i < f.glyphs.size(); ++i) {
        const Rect& g = f.glyphs[i];
        // A space has no letter to put a rim around.
        if (f.chars[i] == ' ') continue;
        for (int y = g.y; y < g.y + g.h; ++y)
            for (int x = g.x; x < g.x + g.w; ++x) {
                uint8_t c = img.At(x, y);
                // Skips see-through and dark pixels, which leaves those of the letter itself.
                if (!c || brightness(c) < 200) continue;
                // a bright pixel on the glyph's border would touch the wall
                EXPECT_TRUE(x > g.x && y > g.y && x + 1 < g.x + g.w && y + 1 < g.y + g.h) << f.chars[i];
                // The neighbours may be dark or bright but not see-through, so the background
                // never shows right beside the letter.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) EXPECT_NE(img.At(x + dx, y + dy), 0) << "'" << f.chars[i] << "' lacks its rim";
            }
    }
}

// --------------------------------------------------------------- sounds
struct Wav {
    std::string error;
    std::vector<int16_t> samples;
};

Wav ReadWav(const std::string& name) {
    Wav w;
    const Bytes b = ReadBytes(kData + name + ".wav");
    // The length is tested first, so a short file fails the comparison and is not read past its
    // end.
    auto tag = [&b](size_t at, const char* t) { return at + 4 <= b.size() && std::equal(t, t + 4, b.begin() + long(at)); };
    if (!tag(0, "RIFF") || !tag(8, "WAVE")) return w.error = "not RIFF WAVE", w;
    // The stored size leaves out the first 8 bytes: a file of 1044 bytes, with 1000 bytes of
    // sound, stores 1036.
    if (Le32(b, 4) + 8 != b.size()) return w.error = "RIFF size", w;
    if (!tag(12, "fmt ") || Le32(b, 16) != 16) return w.error = "fmt is not the first chunk", w;
    // The fields must agree with one another: one channel of 2 bytes at 22050 Hz makes 44100 bytes
    // per second.
    if (Le16(b, 20) != 1 || Le16(b, 22) != 1 || Le32(b, 24) != 22050 || Le32(b, 28) != 44100 || Le16(b, 32) != 2 ||
        Le16(b, 34) != 16)
        return w.error = "not 22050 Hz 16-bit mono PCM", w;
    if (!tag(36, "data")) return w.error = "data does not follow fmt", w;
    const uint32_t n = Le32(b, 40);
    // The data must be whole 16-bit samples and reach exactly to the end of the file, so no
    // further chunk may follow.
    if (n % 2 || 44 + size_t(n) != b.size()) return w.error = "data size", w;
    // Le16 gives 0 to 65535, and the cast brings the sign back: 65535 becomes -1.
    for (size_t i = 0; i < n / 2; ++i) w.samples.push_back(int16_t(Le16(b, 44 + 2 * i)));
    return w;
}

int Peak(const std::vector<int16_t>& s) {
    int p = 0;
    // Taken as int because the peak of -32768 is 32768, which an int16_t cannot hold.
    for (int16_t v : s) p = std::max(p, std::abs(int(v)));
    return p;
}

TEST(AssetSounds, EveryWavHasTheGameFormatAndAFittingLength) {
    struct Rule {
        const char* name;
        double minSec, maxSec;
    };
    const Rule rules[] = {
        {"materialize", 0.2, 1.0}, {"super_warning", 1.5, 2.5}, {"ghost_die", 0.15, 1.0}, {"player_die", 1.5, 2.5},
        {"reg_pill", 0.03, 0.15},  // restarted every 10 frames of 15 ms
        {"super_pill", 0.15, 1.0}, {"winlevel", 1.5, 2.5},   {"1up", 0.2, 1.2},       {"bonus_start", 0.15, 1.0},
        {"bonus_end", 0.15, 1.0},  {"bonus_eat", 0.1, 0.6}};
    // Starts at the largest sample value and falls to the lowest peak among the effects. The music
    // loop compares against it, so it has to come after the effects.
    int quietestEffect = 32767;
    for (const Rule& r : rules) {
        Wav w = ReadWav(r.name);
        ASSERT_EQ(w.error, "") << r.name;
        // One channel, so samples divided by the rate are seconds: 2205 samples last 0.1 s.
        double sec = w.samples.size() / 22050.0;
        EXPECT_TRUE(sec >= r.minSec && sec <= r.maxSec) << r.name << " lasts " << sec << " s";
        EXPECT_LT(Peak(w.samples), 32000) << r.name << " clips";
        // A sound that starts or ends far from zero jumps from or to silence, which is heard as a
        // click.
        EXPECT_LT(std::abs(int(w.samples.front())) + std::abs(int(w.samples.back())), 400) << r.name << " clicks";
        quietestEffect = std::min(quietestEffect, Peak(w.samples));
    }
    for (const char* m : {"music1", "music2"}) {
        Wav w = ReadWav(m);
        ASSERT_EQ(w.error, "") << m;
        EXPECT_LT(Peak(w.samples), quietestEffect) << m << " is louder than an effect";
    }
}

TEST(AssetSounds, MusicLayersLoopTogetherWithoutAClick) {
    Wav a = ReadWav("music1"), b = ReadWav("music2");
    // Layers of unequal length would drift apart a little more with each repeat.
    ASSERT_EQ(a.samples.size(), b.samples.size());
    // More than 110250 samples, which is over 5 seconds.
    ASSERT_GT(a.samples.size(), 22050u * 5);
    for (const Wav* w : {&a, &b}) {
        int maxStep = 0;
        // The largest step between neighbouring samples is the measure for the seam, where
        // playback goes from the last sample back to the first. If the music moves by at most 900,
        // a seam of 900 passes and 901 fails.
        for (size_t i = 1; i < w->samples.size(); ++i) maxStep = std::max(maxStep, std::abs(w->samples[i] - w->samples[i - 1]));
        int seam = std::abs(w->samples.front() - w->samples.back());
        EXPECT_LE(seam, maxStep) << "the loop seam jumps further than the music ever does";
    }
}

// ------------------------------------------------------------ generator
#ifdef VX_MKASSETS
namespace {
// VX_MKASSETS is joined to the literals beside it, so it must be defined as a string literal. The
// quotes keep paths with blanks in one piece.
int RunGenerator(const fs::path& dir) { return std::system(("\"" VX_MKASSETS "\" \"" + dir.string() + "\"").c_str()); }

// Keyed by file name, so comparisons do not depend on the order in which the directory lists its
// files.
std::map<std::string, Bytes> Snapshot(const fs::path& dir) {
    std::map<std::string, Bytes> files;
    for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = ReadBytes(e.path().string());
    return files;
}
}  // namespace

TEST(AssetGenerator, SecondRunIsByteIdenticalAndKeepsEditedScores) {
    // A directory of its own: builds running this test at once must not meet.
    const TempDir scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path root = scratch.Path();
    // Two runs into separate directories, so neither can pick up files left by the other.
    ASSERT_EQ(RunGenerator(root / "a"), 0);
    ASSERT_EQ(RunGenerator(root / "b"), 0);
    const auto a = Snapshot(root / "a"), b = Snapshot(root / "b");
    // The loop below looks only for the names of a, so equal sizes are needed to rule out extra
    // files in b.
    EXPECT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) EXPECT_TRUE(b.count(name) && b.at(name) == bytes) << name;
    // the run directory's data/ is the same output (its scores are the players')
    for (const auto& [name, bytes] : Snapshot(kData))
        if (name != "hiscores.dat" && a.count(name)) {
            EXPECT_EQ(a.at(name), bytes) << name;
        }

    const std::string edited = "ME\t99\nYOU\t7\nA\t5\nB\t3\nC\t1\n";
    {
        // The temporary stream closes at the end of the statement, so the edited scores are on
        // disk before the generator runs again.
        std::ofstream(root / "a" / "hiscores.dat", std::ios::binary) << edited;
        fs::remove(root / "a" / "tiles.bmp");
    }
    ASSERT_EQ(RunGenerator(root / "a"), 0);
    const auto again = Snapshot(root / "a");
    EXPECT_EQ(again.at("hiscores.dat"), Bytes(edited.begin(), edited.end()));
    EXPECT_EQ(again.at("tiles.bmp"), a.at("tiles.bmp")) << "a missing file is written again";
    fs::remove_all(root);
}
#endif
