// Software 8-bit surfaces and their blits, shared by both backends.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Video.h"

namespace {
// Allocates palette-index pixel buffers and fills or copies rectangles in them, checking each
// rectangle against its surface before touching memory. Keyed copies blend in blocks of 16 or 8
// bytes, with a per-pixel loop for narrow rows where a block would not fit. Surf_FindKeyRuns sorts
// the pixels of a rectangle ahead of time, and Surf_BltKeyRuns replays the result through
// Surf_BltFast. The runs hold coordinates, not pixels, so they must be found again after the
// source's pixels or key change.
constexpr int kMaxSide = 16384;

bool RectInside(const RECT& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.left <= r.right &&
           r.top <= r.bottom;
}

uint64_t NewLogId() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// The pixels back where a display swapped them away: the surface is the
// same whether or not it was ever swapped. They are now those of the other
// buffer, and so is their log, as a history of its own from here.
void Restore(const PSurface* surface) {
    if (!surface->restoreFrom) return;
    PSurface* s = const_cast<PSurface*>(surface);
    std::memcpy(s->pixels, s->restoreFrom, static_cast<size_t>(s->pitch) * s->height);
    s->restoreFrom = nullptr;
    s->logs[s->log] = s->logs[s->log ^ 1];
    s->logs[s->log].id = NewLogId();
}

void Logged(PSurface* s, const RECT& r) {
    PWriteLog& log = s->logs[s->log];
    log.rects[log.writes % SURF_LOG_RECTS] = r;
    ++log.writes;
}

// One row of w bytes between two different buffers, in a few wide moves.
inline void CopyRow(uint8_t* d, const uint8_t* s, int w) {
#if defined(__SSE2__)
    if (w >= 16) {
        auto move = [](uint8_t* to, const uint8_t* from) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        };
        int col = 0;
        for (; col + 16 <= w; col += 16) move(d + col, s + col);
        if (col < w) move(d + w - 16, s + w - 16);  // overlaps the last block: the same bytes again
        return;
    }
#endif
    if (w > 16) {
        std::memcpy(d, s, static_cast<size_t>(w));
        return;
    }
    if (w >= 8) {  // 8 to 16: two moves that may overlap
        uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + w - 8, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + w - 8, &b, 8);
        return;
    }
    for (int col = 0; col < w; ++col) d[col] = s[col];
}

// r of src onto the same place of dst, a surface of the same size; r is a
// logged rectangle, inside both.
void CopyRect(PSurface* dst, const PSurface* src, const RECT& r) {
    const int w = r.right - r.left;
    if (w <= 0 || r.bottom <= r.top) return;
    const uint8_t* s = src->pixels + static_cast<size_t>(r.top) * src->pitch + r.left;
    uint8_t* d = dst->pixels + static_cast<size_t>(r.top) * dst->pitch + r.left;
    for (int y = r.top; y < r.bottom; ++y, s += src->pitch, d += dst->pitch) CopyRow(d, s, w);
}

// dst becomes a copy of src (the same size, another surface). Where dst was
// last a copy of src's pixels and both logs still hold what was written
// since, only that is copied.
void CopyWhole(PSurface* dst, const PSurface* src) {
    PWriteLog& d = dst->logs[dst->log];
    const PWriteLog& from = src->logs[src->log];
    bool since = from.id != 0 && d.copyOf == from.id && from.writes - d.copyOfWrites <= uint32_t(SURF_LOG_RECTS) &&
                 d.writes - d.ownWrites <= uint32_t(SURF_LOG_RECTS);
    if (since) {
        // Where the rectangles add up to much of the surface, one copy of
        // it all is faster than theirs row by row.
        int64_t area = 0;
        const int64_t most = int64_t(src->width) * src->height / 8;
        auto add = [&area](const RECT& r) { area += int64_t(r.right - r.left) * (r.bottom - r.top) + 64; };
        for (uint32_t k = d.copyOfWrites; k != from.writes && area <= most; ++k) add(from.rects[k % SURF_LOG_RECTS]);
        for (uint32_t k = d.ownWrites; k != d.writes && area <= most; ++k) add(d.rects[k % SURF_LOG_RECTS]);
        since = area <= most;
    }
    if (since) {
        for (uint32_t k = d.copyOfWrites; k != from.writes; ++k) CopyRect(dst, src, from.rects[k % SURF_LOG_RECTS]);
        for (uint32_t k = d.ownWrites; k != d.writes; ++k) CopyRect(dst, src, d.rects[k % SURF_LOG_RECTS]);
    } else if (src->pitch == dst->pitch) {
        std::memcpy(dst->pixels, src->pixels, static_cast<size_t>(src->pitch) * src->height);
    } else {
        for (int row = 0; row < src->height; ++row)
            std::memcpy(dst->pixels + static_cast<size_t>(row) * dst->pitch,
                        src->pixels + static_cast<size_t>(row) * src->pitch, static_cast<size_t>(src->width));
    }
    dst->restoreFrom = nullptr;  // every pixel is src's
    d.copyOf = from.id;
    d.copyOfWrites = from.writes;
    d.ownWrites = d.writes;
}
}  // namespace

PSurface* Surf_Create(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    // Without throwing: at the edge of memory not even a bad_alloc may be
    // allocatable, and the caller reports a null surface with its own message.
    PSurface* s = new (std::nothrow) PSurface;
    if (!s) return nullptr;
    s->width = width;
    s->height = height;
    s->pitch = (width + 3) & ~3;
    s->pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(s->pitch) * height, 1));
    if (!s->pixels) {
        delete s;
        return nullptr;
    }
    s->logs[0].id = NewLogId();
    s->logs[1].id = NewLogId();
    return s;
}

void Surf_Destroy(PSurface* surface) {
    if (!surface) return;
    std::free(surface->pixels);
    delete surface;
}

bool Surf_Lock(PSurface* surface, uint8_t** pixels, int* pitch) {
    if (!surface || !pixels || !pitch) return false;
    Restore(surface);
    Logged(surface, RECT{0, 0, surface->width, surface->height});  // the caller may write anywhere
    ++surface->locks;
    *pixels = surface->pixels;
    *pitch = surface->pitch;
    return true;
}

bool Surf_Unlock(PSurface* surface) {
    // An unlock without a matching lock is refused, which keeps the count from going below zero.
    if (!surface || surface->locks <= 0) return false;
    --surface->locks;
    return true;
}

bool Surf_SetColorKey(PSurface* surface, uint8_t key) {
    if (!surface) return false;
    surface->hasKey = true;
    surface->key = key;
    return true;
}

bool Surf_Fill(PSurface* dst, const RECT* rect, uint8_t color) {
    if (!dst) return false;
    RECT r = rect ? *rect : RECT{0, 0, dst->width, dst->height};
    if (!RectInside(r, dst->width, dst->height)) return false;
    const int w = r.right - r.left;
    if (w == 0 || r.bottom == r.top) return true;
    if (w == dst->width && r.bottom - r.top == dst->height)
        dst->restoreFrom = nullptr;  // every pixel is new
    else
        Restore(dst);
    Logged(dst, r);
    uint8_t* row = dst->pixels + static_cast<size_t>(r.top) * dst->pitch + r.left;
    for (int y = r.top; y < r.bottom; ++y, row += dst->pitch) std::memset(row, color, static_cast<size_t>(w));
    return true;
}

bool Surf_BltFast(PSurface* dst, int x, int y, const PSurface* src, const RECT& srcRect, bool keyed) {
    if (!dst || !src) return false;
    if (!RectInside(srcRect, src->width, src->height)) return false;
    const int w = srcRect.right - srcRect.left;
    const int h = srcRect.bottom - srcRect.top;
    if (w == 0 || h == 0) return true;
    if (x < 0 || y < 0 || x > dst->width - w || y > dst->height - h) return false;
    Restore(src);
    const bool plain = !keyed || !src->hasKey;
    if (plain && x == 0 && y == 0 && w == dst->width && h == dst->height && w == src->width && h == src->height &&
        src != dst) {
        CopyWhole(dst, src);
        return true;
    }
    if (plain && w == dst->width && h == dst->height)
        dst->restoreFrom = nullptr;  // every pixel is new
    else
        Restore(dst);
    Logged(dst, RECT{x, y, x + w, y + h});

    const uint8_t* s = src->pixels + static_cast<size_t>(srcRect.top) * src->pitch + srcRect.left;
    uint8_t* d = dst->pixels + static_cast<size_t>(y) * dst->pitch + x;
    if (plain) {
        if (w == src->pitch && w == dst->pitch) {
            // Whole rows of unpadded surfaces: one copy.
            std::memcpy(d, s, static_cast<size_t>(w) * h);
            return true;
        }
        if (w < 64) {
            // Short rows (sprites, cells): a few moves each, no call.
            for (int row = 0; row < h; ++row, s += src->pitch, d += dst->pitch) CopyRow(d, s, w);
            return true;
        }
        for (int row = 0; row < h; ++row, s += src->pitch, d += dst->pitch) std::memcpy(d, s, static_cast<size_t>(w));
        return true;
    }
    const uint8_t key = src->key;
    // Where the source byte equals the key the destination byte stays. The
    // blend is idempotent, so a row's last block may overlap the one before
    // it instead of ending in a per-pixel tail.
#if defined(__SSE2__)
    if (w >= 16) {
        const __m128i keys = _mm_set1_epi8(static_cast<char>(key));
        auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
        auto blend = [keys](__m128i sv, __m128i dv) {
            const __m128i keep = _mm_cmpeq_epi8(sv, keys);
            return _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, sv));
        };
        const int tail = w - 16;
        const bool ragged = w % 16 != 0;
        for (int row = 0; row < h; ++row, s += src->pitch, d += dst->pitch) {
            // The overlapping last block is loaded before the block it
            // overlaps is stored: a load of bytes just stored stalls.
            const __m128i tailS = load(s + tail), tailD = load(d + tail);
            for (int col = 0; col + 16 <= w; col += 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + col), blend(load(s + col), load(d + col)));
            if (ragged) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + tail), blend(tailS, tailD));
        }
        return true;
    }
#endif
    // A row narrower than 8 (a small sprite is a few pixels wide) still takes one
    // 8-byte block where the block stays inside both surfaces' rows: the
    // bytes past the rectangle are masked off and stored back unchanged.
    const bool narrowFits = w < 8 && srcRect.left + 8 <= src->pitch && x + 8 <= dst->pitch;
    if (w >= 8 || narrowFits) {
        const uint64_t keys8 = 0x0101010101010101ull * key;
        auto load = [](const uint8_t* p) {
            uint64_t v;
            std::memcpy(&v, p, 8);
            return v;
        };
        auto blend = [keys8](uint64_t sv, uint64_t dv) {
            constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
            const uint64_t x = sv ^ keys8;
            // The high bit of each byte is set where that byte of x is not 0.
            const uint64_t opaque = (((x & low7) + low7) | x) & ~low7;
            const uint64_t take = (opaque >> 7) * 0xFF;
            return (sv & take) | (dv & ~take);
        };
        if (w < 8) {
            static const uint8_t kOnes[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            const uint64_t inRect = load(kOnes + 8 - w);  // the first w bytes, in either byte order
            for (int row = 0; row < h; ++row, s += src->pitch, d += dst->pitch) {
                const uint64_t dv = load(d);
                const uint64_t v = (blend(load(s), dv) & inRect) | (dv & ~inRect);
                std::memcpy(d, &v, 8);
            }
            return true;
        }
        const int tail = w - 8;
        const bool ragged = w % 8 != 0;
        for (int row = 0; row < h; ++row, s += src->pitch, d += dst->pitch) {
            const uint64_t tailS = load(s + tail), tailD = load(d + tail);  // before the overlapped store
            for (int col = 0; col + 8 <= w; col += 8) {
                const uint64_t v = blend(load(s + col), load(d + col));
                std::memcpy(d + col, &v, 8);
            }
            if (ragged) {
                const uint64_t v = blend(tailS, tailD);
                std::memcpy(d + tail, &v, 8);
            }
        }
        return true;
    }
    for (int row = 0; row < h; ++row, s += src->pitch, d += dst->pitch) {
        for (int col = 0; col < w; ++col) {
            const uint8_t p = s[col];
            if (p != key) d[col] = p;
        }
    }
    return true;
}

namespace {
constexpr int kMinRun = 32;  // a shorter plain run is blended with its neighbours
constexpr int kMaxRowRuns = 32;

// Columns are those of the source surface, right is exclusive, and kind has the meanings of
// PKeyRun::kind.
struct RowRun {
    int left, right, kind;
};

// The runs of one row, shortest ones folded into mixed runs. 0 when the row
// needs more than kMaxRowRuns.
int RowRuns(const uint8_t* row, int left, int right, uint8_t key, RowRun* out) {
    int n = 0;
    for (int x = left; x < right;) {
        const bool opaque = row[x] != key;
        int end = x + 1;
        while (end < right && (row[end] != key) == opaque) ++end;
        // 40 opaque, 5 key, 10 opaque and 50 key pixels become an opaque run of 40, a mixed run of
        // 15 and a key run of 50.
        const int kind = end - x >= kMinRun ? (opaque ? 1 : 0) : 2;
        // Only mixed runs ever merge here, since neighbouring stretches differ in opacity and so
        // two long ones differ in kind.
        if (n > 0 && out[n - 1].kind == kind) {
            out[n - 1].right = end;
        } else {
            if (n == kMaxRowRuns) return 0;
            out[n++] = {x, end, kind};
        }
        x = end;
    }
    return n;
}
}  // namespace

void Surf_FindKeyRuns(const PSurface* src, const RECT& rect, PKeyRuns* runs) {
    if (!runs) return;
    runs->rect = rect;
    runs->whole = true;
    runs->count = 0;
    if (!src || !src->hasKey || !RectInside(rect, src->width, src->height)) return;
    Restore(src);
    RowRun prev[kMaxRowRuns], cur[kMaxRowRuns];
    int prevCount = -1, bandStart = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* row = src->pixels + static_cast<size_t>(y) * src->pitch;
        int n = RowRuns(row, rect.left, rect.right, src->key, cur);
        if (n == 0 && rect.right > rect.left) {
            cur[0] = {rect.left, rect.right, 2};
            n = 1;
        }
        bool same = n == prevCount;
        for (int i = 0; same && i < n; ++i)
            same = cur[i].left == prev[i].left && cur[i].right == prev[i].right && cur[i].kind == prev[i].kind;
        if (same) {
            for (int i = bandStart; i < runs->count; ++i) runs->runs[i].rect.bottom = y + 1;
            continue;
        }
        if (runs->count + n > SURF_MAX_KEY_RUNS) {
            runs->count = 0;
            return;
        }
        bandStart = runs->count;
        for (int i = 0; i < n; ++i) runs->runs[runs->count++] = {RECT{cur[i].left, y, cur[i].right, y + 1}, cur[i].kind};
        for (int i = 0; i < n; ++i) prev[i] = cur[i];
        prevCount = n;
    }
    runs->whole = false;
}

bool Surf_BltKeyRuns(PSurface* dst, int x, int y, const PSurface* src, const PKeyRuns& runs) {
    const RECT& r = runs.rect;
    if (runs.whole) return Surf_BltFast(dst, x, y, src, r, true);
    // Checked once for the whole rectangle, because the results of the single blits below are not
    // looked at and a refusal must come before anything is drawn.
    if (!dst || !src || !RectInside(r, src->width, src->height)) return false;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w == 0 || h == 0) return true;
    if (x < 0 || y < 0 || x > dst->width - w || y > dst->height - h) return false;
    for (int i = 0; i < runs.count; ++i) {
        const PKeyRun& run = runs.runs[i];
        if (run.kind == 0) continue;
        // Moves the run by its offset within r: with r.left = 64 and x = 10, a run at column 100
        // lands at 46. Only mixed runs pay for the key test.
        Surf_BltFast(dst, x + run.rect.left - r.left, y + run.rect.top - r.top, src, run.rect, run.kind == 2);
    }
    return true;
}
