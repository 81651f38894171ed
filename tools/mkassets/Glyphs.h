#pragma once
// Our lettering, drawn once as 5 x 7 character maps and scaled by each
// font, the title and the buttons.
#include "Canvas.h"

// The 5 x 7 map of c ('X' = ink), or null when we have no glyph for it.
const char* const* GlyphMap(char c);
// The fallback glyph: a small box.
const char* const* BoxGlyph();

// Paints glyph map g with cells of the given column widths and row height
// (the columns of colWidths, 5 entries) at (x, y); ink(row) picks the colour
// of each glyph row so letters can carry a vertical gradient.
template <class Ink>
void PaintGlyph(Canvas& cv, const char* const* g, int x, int y, const int* colWidths, int rowHeight, Ink ink) {
    for (int r = 0; r < 7; ++r) {
        int cx = x;
        for (int c = 0; c < 5; ++c) {
            if (g[r][c] == 'X') cv.Fill(cx, y + r * rowHeight, colWidths[c], rowHeight, ink(r));
            cx += colWidths[c];
        }
    }
}
