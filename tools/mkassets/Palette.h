#pragma once
// The one palette every image uses. Colours come in ramps, darkest first;
// a ramp's index plus a shade (0 = darkest) picks a colour.
#include <array>
#include <cstdint>

struct RGB {
    uint8_t r, g, b;
};
using PaletteTable = std::array<RGB, 256>;

enum : int {
    PAL_CLEAR = 0,        // black, and the transparent colour of every image
    PAL_GREY = 1,         // 15 greys, 1 near black .. 15 white
    PAL_WALL = 16,        // 16 shades of the maze's blue-violet stone
    PAL_PILL = 32,        // 16 warm creams and golds
    PAL_PLAYER = 48,      // 16 greens of our creature
    PAL_RED = 64,         // ghost 1, 8 shades
    PAL_MAGENTA = 72,     // ghost 2
    PAL_CYAN = 80,        // ghost 3
    PAL_PANEL = 88,       // 8 deep indigos of the menu panels
    PAL_PANEL_FILL = 94,  // the title panel's fill (drawn by the game itself)
    PAL_ORANGE = 96,      // ghost 4
    PAL_FRIGHT = 104,     // 8 blues of the frightened ghosts
    PAL_WARN = 112,       // 8 pale whites of the warning flash
    PAL_TEXT = 120,       // 16 ambers to white of the lettering
    PAL_GEM = 136,        // 16 violets of the bonus crystal
    PAL_FLOOR = 152,      // 8 dark blues of the corridor floor
};

const PaletteTable& GamePalette();
