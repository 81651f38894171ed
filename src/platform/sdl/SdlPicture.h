#pragma once
// Where the 640 x 480 picture goes on the window, and how it is scaled.
// All of the desktop's scaling is decided here; no SDL in this header, so
// the rule can be tested on its own.
struct PicturePlan {
    int x, y, w, h;  // the picture's place in output pixels
    int multiple;    // drawn first at this whole multiple, nearest-neighbour
    bool smooth;     // then scaled linearly from that size down to w x h
};

// A window and a full screen whose whole multiple fills at least 80 % of the
// height: the largest whole multiple, centred (letterboxed). A full screen
// where that multiple fills less: the whole height (or width) at 4:3, made
// from the next whole multiple at least as large, scaled down smoothly, so
// no pixel comes out wider than its neighbours.
PicturePlan PlanPicture(int outWidth, int outHeight, bool fullscreen);
