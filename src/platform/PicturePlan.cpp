#include "platform/PicturePlan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr int kWidth = 640;
constexpr int kHeight = 480;
}  // namespace

PicturePlan PlanPicture(int outWidth, int outHeight, bool fullscreen) {
    int whole = outWidth / kWidth < outHeight / kHeight ? outWidth / kWidth : outHeight / kHeight;
    if (whole < 1) whole = 1;
    PicturePlan plan;
    // Filling at least 80 % of the height (kHeight * whole / outHeight >= 0.8).
    if (!fullscreen || kHeight * whole * 5 >= outHeight * 4) {
        plan.w = kWidth * whole;
        plan.h = kHeight * whole;
        plan.multiple = whole;
        plan.smooth = false;
    } else {
        plan.h = outHeight;
        plan.w = outHeight * 4 / 3;
        if (plan.w > outWidth) {
            plan.w = outWidth;
            plan.h = outWidth * 3 / 4;
        }
        plan.multiple = (plan.h + kHeight - 1) / kHeight;
        plan.smooth = true;
    }
    plan.x = (outWidth - plan.w) / 2;
    plan.y = (outHeight - plan.h) / 2;
    return plan;
}

// The smooth scaler ----------------------------------------------------------

namespace {
constexpr int kWeightBits = 7;  // SCALE_ONE == 1 << kWeightBits
static_assert(SCALE_ONE == 1 << kWeightBits, "weights are fractions of 1 << kWeightBits");

// One source row blended with the next, each channel kept whole as a 15-bit
// sum (a * (SCALE_ONE - w) + b * w), so the blend across rounds only once.
void MixRows(const uint32_t* a, const uint32_t* b, int w, uint16_t* out, int n) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wb = _mm_set1_epi16(static_cast<short>(w));
    const __m128i wa = _mm_set1_epi16(static_cast<short>(SCALE_ONE - w));
    for (; x + 4 <= n; x += 4) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), wa),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wb));
        const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), wa),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), wb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x + 8), hi);
    }
#endif
    for (; x < n; ++x)
        for (int c = 0; c < 4; ++c)
            out[4 * x + c] = static_cast<uint16_t>(((a[x] >> (8 * c)) & 0xFF) * static_cast<uint32_t>(SCALE_ONE - w) +
                                                   ((b[x] >> (8 * c)) & 0xFF) * static_cast<uint32_t>(w));
}

// One output row from a blended row: across through the column taps, then
// the one rounding down of the whole 2 x 2 blend.
void MixColumns(const uint16_t* line, const ScaleTap* cols, [[maybe_unused]] const uint32_t* weights, uint32_t* out,
                int n) {
    int x = 0;
#if defined(__SSE2__)
    // Each channel of a pixel and the same channel of the next, side by
    // side, times their two weights: one multiply-add per channel.
    const auto one = [&](int i) {
        const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 4 * cols[i].index));
        const __m128i zipped = _mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8));
        const __m128i w = _mm_set1_epi32(static_cast<int>(weights[i]));
        return _mm_srli_epi32(_mm_madd_epi16(zipped, w), 2 * kWeightBits);
    };
    for (; x + 4 <= n; x += 4) {
        const __m128i p01 = _mm_packs_epi32(one(x), one(x + 1));
        const __m128i p23 = _mm_packs_epi32(one(x + 2), one(x + 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(p01, p23));
    }
#endif
    for (; x < n; ++x) {
        const uint16_t* a = line + 4 * cols[x].index;
        const uint32_t wb = static_cast<uint32_t>(cols[x].weight), wa = SCALE_ONE - wb;
        uint32_t pixel = 0;
        for (int c = 0; c < 4; ++c) pixel |= ((a[c] * wa + a[c + 4] * wb) >> (2 * kWeightBits)) << (8 * c);
        out[x] = pixel;
    }
}
}  // namespace

void CPictureScaler::MakeTaps(int source, int multiple, int out, std::vector<ScaleTap>* taps) {
    taps->clear();
    if (source < 1 || multiple < 1 || out < 1) return;
    const int64_t large = int64_t{source} * multiple;
    // Where output pixel i's centre falls on the large picture, less half a
    // pixel (so the whole part is the left pixel of the pair it falls
    // between), in 16.16 fixed point; one step per output pixel.
    const int64_t step = (large << 16) / out;
    int64_t pos = (step + 1) / 2 - 0x8000;
    taps->resize(static_cast<size_t>(out));
    for (int i = 0; i < out; ++i, pos += step) {
        int64_t at = 0;
        int frac = 0;
        if (pos > 0) {
            at = pos >> 16;
            frac = static_cast<int>((pos >> (16 - kWeightBits)) & (SCALE_ONE - 1));
        }
        if (at >= large - 1) {  // past the last pixel's centre: that pixel alone
            at = large - 1;
            frac = 0;
        }
        // Both large pixels may come from the same source pixel.
        const int a = static_cast<int>(at / multiple);
        const int b = static_cast<int>((at + 1) / multiple);
        (*taps)[static_cast<size_t>(i)] = frac == 0 || a == b ? ScaleTap{a, 0} : ScaleTap{a, frac};
    }
}

bool CPictureScaler::Plan(int srcWidth, int srcHeight, int multiple, int outWidth, int outHeight) {
    m_srcW = m_srcH = m_multiple = m_outW = m_outH = 0;
    if (srcWidth < 1 || srcHeight < 1 || multiple < 1 || outWidth < 1 || outHeight < 1) return false;
    MakeTaps(srcWidth, multiple, outWidth, &m_cols);
    MakeTaps(srcHeight, multiple, outHeight, &m_rows);
    m_weights.resize(m_cols.size());
    for (size_t i = 0; i < m_cols.size(); ++i)
        m_weights[i] = static_cast<uint32_t>(SCALE_ONE - m_cols[i].weight) | static_cast<uint32_t>(m_cols[i].weight) << 16;
    // One pixel more than a row: a tap reads the pixel after its own even
    // where that weighs nothing.
    m_line.assign(static_cast<size_t>(srcWidth + 1) * 4, 0);
    m_srcW = srcWidth;
    m_srcH = srcHeight;
    m_multiple = multiple;
    m_outW = outWidth;
    m_outH = outHeight;
    return true;
}

void CPictureScaler::OutputRows(int first, int last, int* outFirst, int* outLast) const {
    // The taps only move down the source, so the rows reached are one run.
    const auto lastRead = [&](int y) {
        const ScaleTap& t = m_rows[static_cast<size_t>(y)];
        return t.index + (t.weight ? 1 : 0);
    };
    int top = 0;
    while (top < m_outH - 1 && lastRead(top) < first) ++top;
    int bottom = m_outH - 1;
    while (bottom > top && m_rows[static_cast<size_t>(bottom)].index > last) --bottom;
    *outFirst = top;
    *outLast = bottom;
}

void CPictureScaler::Scale(const uint32_t* src, int srcPitchPixels, int outFirst, int outLast, uint32_t* dst,
                           int dstPitchPixels) {
    for (int y = outFirst; y <= outLast; ++y, dst += dstPitchPixels) {
        const ScaleTap row = m_rows[static_cast<size_t>(y)];
        const uint32_t* a = src + static_cast<size_t>(row.index) * static_cast<size_t>(srcPitchPixels);
        MixRows(a, row.weight ? a + srcPitchPixels : a, row.weight, m_line.data(), m_srcW);
        MixColumns(m_line.data(), m_cols.data(), m_weights.data(), dst, m_outW);
    }
}
