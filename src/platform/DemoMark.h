#pragma once
// What a demo (--play-demo) shows besides the game's own frame, on every
// backend with a real window: words after the window's title, and a mark
// in the band below the picture (else above it) saying that Escape ends it.
// No system header: each backend fills the squares in its own way.

constexpr const char DEMO_CAPTION[] = " - DEMO (Escape ends it)";
// The mark's grey (red, green and blue alike), on the black bars.
constexpr int DEMO_MARK_GREY = 200;
// A window that shows a demo is this much taller (in picture pixels) than
// the picture, for the mark.
constexpr int DEMO_MARK_STRIP = 20;
// The lit squares of the mark's letters: at most this many.
constexpr int DEMO_MARK_DOTS = 262;

struct DemoMarkDot {
    int x, y, size;  // a size x size square, in output pixels
};

// The squares of the mark for a picture at (x, y) of w x h output pixels in
// an output `outHeight` high, at the largest size the larger band holds (at
// most the picture's own whole multiple), right-aligned under the picture.
// Gives how many it put into `dots` (0 when no band holds the mark).
int DemoMark_Dots(int outHeight, int x, int y, int w, int h, DemoMarkDot dots[DEMO_MARK_DOTS]);
