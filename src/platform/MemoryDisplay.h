#pragma once
// The display of a machine that keeps its picture in memory (headless, the
// page): a 640 x 480 back buffer and the palette. Each backend's PVideo is
// one of these (with what else it needs); presenting is the backend's own.
#include "platform/Palette32.h"
#include "platform/Video.h"

struct PMemoryDisplay {
    PSurface* back = nullptr;
    Pal32Cache palette;
};

// Null when the back buffer cannot be made.
template <class Display>
Display* MemDisplay_Open() {
    PSurface* back = Surf_Create(VIDEO_WIDTH, VIDEO_HEIGHT);
    if (!back) return nullptr;
    Display* display = new Display;
    display->back = back;
    return display;
}

template <class Display>
void MemDisplay_Close(Display* display) {
    if (!display) return;
    Surf_Destroy(display->back);
    delete display;
}
