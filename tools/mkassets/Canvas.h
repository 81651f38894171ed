#pragma once
// An 8-bit picture of palette indices and the few drawing tools the art
// needs. Index 0 is transparent in the game, so "empty" means 0.
#include <cstdint>
#include <string>
#include <vector>

struct Canvas {
    int w = 0, h = 0;
    std::vector<uint8_t> px;

    Canvas() = default;
    Canvas(int width, int height) : w(width), h(height), px(size_t(width) * height, 0) {}

    uint8_t At(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : px[size_t(y) * w + x]; }
    void Put(int x, int y, int c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = uint8_t(c);
    }
    void Fill(int x, int y, int fw, int fh, int c) {
        for (int j = y; j < y + fh; ++j)
            for (int i = x; i < x + fw; ++i) Put(i, j, c);
    }
    // Copies src onto this canvas at (x, y); index 0 stays see-through.
    void Blit(const Canvas& src, int x, int y) {
        for (int j = 0; j < src.h; ++j)
            for (int i = 0; i < src.w; ++i)
                if (uint8_t c = src.px[size_t(j) * src.w + i]) Put(x + i, y + j, c);
    }
    // Rings every drawn pixel with colour c (8 neighbours) inside the area
    // (x, y, w, h): keeps bright shapes readable over any background.
    void Outline(int c, int x = 0, int y = 0, int ow = -1, int oh = -1) {
        if (ow < 0) ow = w;
        if (oh < 0) oh = h;
        std::vector<uint8_t> src = px;
        for (int j = y; j < y + oh; ++j)
            for (int i = x; i < x + ow; ++i) {
                if (src[size_t(j) * w + i]) continue;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        int xi = i + dx, yj = j + dy;
                        if (xi >= x && yj >= y && xi < x + ow && yj < y + oh && src[size_t(yj) * w + xi]) near = true;
                    }
                if (near) px[size_t(j) * w + i] = uint8_t(c);
            }
    }
};

// A picture cut into frames, and the animations that group them.
struct Frame {
    int x, y, w, h, delay;
};
struct Anim {
    std::string name;
    bool loop;
    std::vector<Frame> frames;
};
