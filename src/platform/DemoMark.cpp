/*
 * Lays out the demo mark as squares of a small pixel font, leaving the drawing to the caller. The
 * text and its letters are constants, so CountDots counts the lit squares at compile time, and the
 * assertion ties that count to the size of the array DemoMark_Dots fills.
 */
#include "platform/DemoMark.h"

namespace {
// The mark's letters, 5 x 7, one row a byte (bit 4 the left column).
struct Glyph {
    char c;
    unsigned char rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'C', {0x0F, 0x10, 0x10, 0x10, 0x10, 0x10, 0x0F}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
};
constexpr char kMark[] = "DEMO - ESCAPE ENDS IT";

// Null for a space, which leaves a gap; a new letter in kMark without a glyph would vanish the
// same way.
constexpr const Glyph* GlyphOf(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

constexpr int CountDots() {
    int n = 0;
    for (int i = 0; kMark[i]; ++i)
        if (const Glyph* g = GlyphOf(kMark[i]))
            for (unsigned char row : g->rows)
                for (int col = 0; col < 5; ++col) n += (row >> col) & 1;
    return n;
}
static_assert(CountDots() == DEMO_MARK_DOTS, "DEMO_MARK_DOTS is the mark's number of lit squares");
}  // namespace

int DemoMark_Dots(int outHeight, int x, int y, int w, int h, DemoMarkDot dots[DEMO_MARK_DOTS]) {
    const int below = outHeight - (y + h), above = y;
    const int band = below >= above ? below : above;
    const int multiple = w / 640 > 1 ? w / 640 : 1;
    // Nine squares are seven rows and a margin on either side. A 1280 x 960 picture at (320, 60)
    // in an output 1080 high has bands of 60: 60 / 9 = 6, held to the multiple 2, so x0 is 320 +
    // 1280 - 252 - 2 = 1346 and y0 is 1022.
    const int scale = band / 9 < multiple ? band / 9 : multiple;
    if (scale < 1) return 0;
    // A letter takes five columns and a gap; sizeof also counts the closing zero.
    const int width = (static_cast<int>(sizeof kMark) - 1) * 6 * scale;
    const int x0 = x + w - width - scale;
    const int y0 = below >= above ? y + h + scale : y - 8 * scale;
    int n = 0;
    for (int i = 0; kMark[i]; ++i) {
        const Glyph* g = GlyphOf(kMark[i]);
        if (!g) continue;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g->rows[row] & (0x10 >> col))
                    dots[n++] = {x0 + (i * 6 + col) * scale, y0 + row * scale, scale};
    }
    return n;
}
