#include "Glyphs.h"

namespace {

// One character and its picture, top row first. PaintGlyph reads seven rows of five columns
// without checking, so a new entry needs all seven strings, each at least five characters long. A
// capital X is ink; whatever else stands in a cell is left unpainted.
struct Glyph {
    char c;
    const char* rows[7];
};

// clang-format off
const Glyph kGlyphs[] = {
    {'A', {" XXX ", "X   X", "X   X", "XXXXX", "X   X", "X   X", "X   X"}},
    {'B', {"XXXX ", "X   X", "X   X", "XXXX ", "X   X", "X   X", "XXXX "}},
    {'C', {" XXX ", "X   X", "X    ", "X    ", "X    ", "X   X", " XXX "}},
    {'D', {"XXXX ", "X   X", "X   X", "X   X", "X   X", "X   X", "XXXX "}},
    {'E', {"XXXXX", "X    ", "X    ", "XXXX ", "X    ", "X    ", "XXXXX"}},
    {'F', {"XXXXX", "X    ", "X    ", "XXXX ", "X    ", "X    ", "X    "}},
    {'G', {" XXX ", "X   X", "X    ", "X XXX", "X   X", "X   X", " XXXX"}},
    {'H', {"X   X", "X   X", "X   X", "XXXXX", "X   X", "X   X", "X   X"}},
    {'I', {"XXXXX", "  X  ", "  X  ", "  X  ", "  X  ", "  X  ", "XXXXX"}},
    {'J', {"  XXX", "   X ", "   X ", "   X ", "   X ", "X  X ", " XX  "}},
    {'K', {"X   X", "X  X ", "X X  ", "XX   ", "X X  ", "X  X ", "X   X"}},
    {'L', {"X    ", "X    ", "X    ", "X    ", "X    ", "X    ", "XXXXX"}},
    {'M', {"X   X", "XX XX", "X X X", "X X X", "X   X", "X   X", "X   X"}},
    {'N', {"X   X", "XX  X", "X X X", "X  XX", "X   X", "X   X", "X   X"}},
    {'O', {" XXX ", "X   X", "X   X", "X   X", "X   X", "X   X", " XXX "}},
    {'P', {"XXXX ", "X   X", "X   X", "XXXX ", "X    ", "X    ", "X    "}},
    {'Q', {" XXX ", "X   X", "X   X", "X   X", "X X X", "X  X ", " XX X"}},
    {'R', {"XXXX ", "X   X", "X   X", "XXXX ", "X X  ", "X  X ", "X   X"}},
    {'S', {" XXXX", "X    ", "X    ", " XXX ", "    X", "    X", "XXXX "}},
    {'T', {"XXXXX", "  X  ", "  X  ", "  X  ", "  X  ", "  X  ", "  X  "}},
    {'U', {"X   X", "X   X", "X   X", "X   X", "X   X", "X   X", " XXX "}},
    {'V', {"X   X", "X   X", "X   X", "X   X", "X   X", " X X ", "  X  "}},
    {'W', {"X   X", "X   X", "X   X", "X X X", "X X X", "XX XX", "X   X"}},
    {'X', {"X   X", "X   X", " X X ", "  X  ", " X X ", "X   X", "X   X"}},
    {'Y', {"X   X", "X   X", " X X ", "  X  ", "  X  ", "  X  ", "  X  "}},
    {'Z', {"XXXXX", "    X", "   X ", "  X  ", " X   ", "X    ", "XXXXX"}},
    {'0', {" XXX ", "X   X", "X  XX", "X X X", "XX  X", "X   X", " XXX "}},
    {'1', {"  X  ", " XX  ", "  X  ", "  X  ", "  X  ", "  X  ", " XXX "}},
    {'2', {" XXX ", "X   X", "    X", "   X ", "  X  ", " X   ", "XXXXX"}},
    {'3', {"XXXXX", "   X ", "  X  ", "   X ", "    X", "X   X", " XXX "}},
    {'4', {"   X ", "  XX ", " X X ", "X  X ", "XXXXX", "   X ", "   X "}},
    {'5', {"XXXXX", "X    ", "XXXX ", "    X", "    X", "X   X", " XXX "}},
    {'6', {"  XX ", " X   ", "X    ", "XXXX ", "X   X", "X   X", " XXX "}},
    {'7', {"XXXXX", "    X", "   X ", "  X  ", " X   ", " X   ", " X   "}},
    {'8', {" XXX ", "X   X", "X   X", " XXX ", "X   X", "X   X", " XXX "}},
    {'9', {" XXX ", "X   X", "X   X", " XXXX", "    X", "   X ", " XX  "}},
    {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
    {':', {"     ", "  X  ", "  X  ", "     ", "  X  ", "  X  ", "     "}},
    {',', {"     ", "     ", "     ", "     ", "  X  ", "  X  ", " X   "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", "  X  ", "  X  "}},
    {'!', {"  X  ", "  X  ", "  X  ", "  X  ", "  X  ", "     ", "  X  "}},
    {'?', {" XXX ", "X   X", "    X", "   X ", "  X  ", "     ", "  X  "}},
    {'-', {"     ", "     ", "     ", " XXX ", "     ", "     ", "     "}},
    {'+', {"     ", "  X  ", "  X  ", "XXXXX", "  X  ", "  X  ", "     "}},
    {'_', {"     ", "     ", "     ", "     ", "     ", "     ", "XXXXX"}},
    {'=', {"     ", "     ", "XXXXX", "     ", "XXXXX", "     ", "     "}},
    {'(', {"   X ", "  X  ", " X   ", " X   ", " X   ", "  X  ", "   X "}},
    {')', {" X   ", "  X  ", "   X ", "   X ", "   X ", "  X  ", " X   "}},
    {'/', {"    X", "    X", "   X ", "  X  ", " X   ", "X    ", "X    "}},
    {'\'', {"  X  ", "  X  ", " X   ", "     ", "     ", "     ", "     "}},
};
// Kept out of kGlyphs, so its '#' is not searched and GlyphMap('#') returns null. The box fills
// rows 1 to 5 and leaves the top and bottom rows empty.
const Glyph kBox = {'#', {"     ", "XXXXX", "X   X", "X   X", "X   X", "XXXXX", "     "}};
// clang-format on

}  // namespace

// Walks the table and stops at the first exact match, so a second entry for the same character
// would have no effect. There are no lower-case entries: 'A' finds its map, 'a' gives null. A
// space does have a map, a blank one, so null means an unknown character and not an empty one.
const char* const* GlyphMap(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return g.rows;
    // PaintGlyph does not test for null, so this result has to be replaced or skipped before
    // painting.
    return nullptr;
}

const char* const* BoxGlyph() { return kBox.rows; }
