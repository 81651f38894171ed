#pragma once
// Where the 640 x 480 picture goes on the window, and how it is scaled.
// All of the desktop's scaling is decided here, for every backend with a
// real window (SDL, Windows); no system header, so the rule and the pixel
// work can be tested on their own.
#include <cstdint>
#include <vector>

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

// One output pixel along an axis: source pixel `index` blended with the one
// after it, which weighs `weight` of SCALE_ONE (0: `index` alone).
struct ScaleTap {
    int index;
    int weight;
};
constexpr int SCALE_ONE = 128;

// A smooth plan in one step on the CPU: the picture blown up by a whole
// multiple (nearest-neighbour) and that scaled linearly to the output size
// make each output pixel a fixed blend of at most 2 x 2 source pixels
// (rounded down once, each weight in 1/SCALE_ONE). The
// taps are worked out once per size; scaling then reads them only, and
// works row by row, so a present can redo just the rows that changed.
class CPictureScaler {
public:
    // Taps for `source` pixels blown up `multiple` times and then scaled
    // linearly to `out` pixels (the centres of the output pixels spread
    // evenly over the large picture). Empty for sizes below 1.
    static void MakeTaps(int source, int multiple, int out, std::vector<ScaleTap>* taps);

    // Sizes the scaler (allocates); false for sizes below 1.
    bool Plan(int srcWidth, int srcHeight, int multiple, int outWidth, int outHeight);
    bool Planned(int srcWidth, int srcHeight, int multiple, int outWidth, int outHeight) const {
        return m_srcW == srcWidth && m_srcH == srcHeight && m_multiple == multiple && m_outW == outWidth &&
               m_outH == outHeight;
    }
    int OutWidth() const { return m_outW; }
    int OutHeight() const { return m_outH; }

    // The output rows (inclusive) that source rows first..last reach.
    void OutputRows(int first, int last, int* outFirst, int* outLast) const;

    // Writes output rows outFirst..outLast (inclusive) from the 32-bit
    // source picture (four 8-bit channels, each blended on its own) to `dst`,
    // which points at row outFirst. Allocates nothing.
    void Scale(const uint32_t* src, int srcPitchPixels, int outFirst, int outLast, uint32_t* dst,
               int dstPitchPixels);

private:
    int m_srcW = 0, m_srcH = 0, m_multiple = 0, m_outW = 0, m_outH = 0;
    std::vector<ScaleTap> m_cols, m_rows;
    std::vector<uint32_t> m_weights;  // each column's two weights, as MixColumns takes them
    std::vector<uint16_t> m_line;     // one source row blended with the next, 4 sums a pixel
};
