/*
 * Draws and measures text with a sheet whose frame order matches the characters in m_strChars.
 * DrawString first asks Keep for the line composed in a row of m_pKept and blits it at once; when
 * that is not possible, DrawGlyphs draws frame by frame. Both paths, like TextWidth, use the same
 * lookup and advance by frame width, so they agree on the layout. Load has to come first, since it
 * fills the characters and creates the rows.
 */
#include "gfx/BitmapFont.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/FatalError.h"
#include "gfx/ComposeCache.h"
#include "gfx/DatFile.h"
#include "gfx/Display.h"
#include "gfx/Rect.h"
#include "platform/Video.h"
#include "platform/File.h"

CBitmapFont::CBitmapFont() {}

CBitmapFont::~CBitmapFont() { Release(); }

void CBitmapFont::Load(CDisplay* display, const char* bmpPath, const char* datPath) {
    CFrameSheet::Load(display, bmpPath, datPath);
    PFile file;
    OpenDataFile(file, datPath, true, TEXT_FILE_MAX);
    char line[DAT_LINE_SIZE] = "";
    // The file is read a second time, past the part describing the frames: with 96 frames, 98
    // lines are skipped and the 99th holds the characters.
    for (int i = 0; i < 2 + m_nFrames; ++i) file.ReadLine(line, sizeof line);
    if (!file.ReadLine(line, sizeof line)) line[0] = '\0';
    // The text after '=' is taken as it stands, leading spaces included.
    m_strChars = DatValue(line);
    // The last character is the fallback glyph; without one no text can be drawn.
    if (m_strChars.empty()) FatalPath(datPath, ": the font has no characters!");

    // Rows for kept lines, as tall as the tallest glyph and wide enough for
    // the longest kept line of the widest.
    Surf_Destroy(m_pKept);
    m_pKept = nullptr;
    // Kept lines were composed from the earlier sheet, so a reload has to forget them.
    for (KeptText& kept : m_kept) kept = KeptText();
    int tallest = 0, widest = 0;
    for (int k = 0; k < m_nFrames; ++k) {
        const RECT& r = m_rcFrames[k];
        if (!HoldsRect(r)) continue;
        tallest = std::max(tallest, int(r.bottom - r.top));
        widest = std::max(widest, int(r.right - r.left));
    }
    // Glyphs up to 32 by 32 bound the image at 1280 by 1024. Beyond that m_pKept stays null and
    // DrawString goes glyph by glyph.
    if (tallest > 0 && tallest <= 32 && widest > 0 && widest <= 32 && m_pSurface) {
        m_nKeptRowHeight = tallest;
        m_pKept = Surf_Create(kKeptChars * widest, kKeptLines * tallest);
        // Sharing the sheet's key colour lets the gaps in a row stay transparent when it is
        // blitted.
        if (m_pKept) Surf_SetColorKey(m_pKept, m_pSurface->key);
    }
}

// Needs a non-empty m_strChars. With "AB?", 'B' gives 1 and an unknown 'x' gives 2, the last
// glyph.
int CBitmapFont::GlyphOf(char c) const {
    const void* hit = std::memchr(m_strChars.data(), c, m_strChars.size());
    return static_cast<int>(hit ? static_cast<const char*>(hit) - m_strChars.data() : m_strChars.size() - 1);
}

const CBitmapFont::KeptText* CBitmapFont::Keep(const char* text) const {
    uint32_t hash = 2166136261u;
    int length = 0;
    for (; text[length]; ++length) {
        // Reached only when a 41st character exists, so a line of exactly 40 is still kept.
        if (length == kKeptChars) return nullptr;
        hash = (hash ^ static_cast<uint8_t>(text[length])) * 16777619u;
    }
    ++m_nKeptUses;
    KeptText* oldest = &m_kept[0];
    for (KeptText& kept : m_kept) {
        // Length and hash just filter quickly; the byte comparison decides, so colliding texts
        // cannot be swapped.
        if (kept.length == length && kept.hash == hash && std::memcmp(kept.text, text, size_t(length)) == 0) {
            kept.used = m_nKeptUses;
            return &kept;
        }
        // The first empty row wins, otherwise the one with the greatest age. Ages are unsigned
        // differences, so they survive the counter's wrap: at use 2, a row last used at 4294967295
        // has age 3.
        if (oldest->length >= 0 && (kept.length < 0 || m_nKeptUses - kept.used > m_nKeptUses - oldest->used))
            oldest = &kept;
    }
    // Composed as DrawString draws it: each glyph keyed at its advance,
    // over the key colour.
    KeptText& row = *oldest;
    // The row's pixels are about to be overwritten. Marked empty first, it cannot match its old
    // text if composing gives up below.
    row.length = -1;
    const int top = static_cast<int>(&row - m_kept) * m_nKeptRowHeight;
    const RECT whole = {0, top, m_pKept->width, top + m_nKeptRowHeight};
    Surf_Fill(m_pKept, &whole, m_pKept->key);
    int at = 0;
    for (int i = 0; i < length; ++i) {
        const int glyph = GlyphOf(text[i]);
        if (glyph >= MAX_FRAMES) return nullptr;
        const RECT& r = m_rcFrames[glyph];
        const int w = r.right - r.left, h = r.bottom - r.top;
        if (!HoldsRect(r) || w <= 0 || h <= 0 || h > m_nKeptRowHeight || at + w > m_pKept->width) return nullptr;
        Surf_BltFast(m_pKept, at, top, m_pSurface, r, true);
        at += w;
    }
    row.hash = hash;
    row.length = length;
    std::memcpy(row.text, text, size_t(length) + 1);
    // The right edge is where the last glyph ended, so the unused rest of the row is not blitted.
    row.rect = {0, top, at, top + m_nKeptRowHeight};
    row.used = m_nKeptUses;
    return &row;
}

void CBitmapFont::DrawString(int x, int y, const char* text) const {
    if (!text || m_strChars.empty()) return;
    constexpr int kFar = 1 << 20;  // a kept line's edges stay far from overflowing
    PSurface* back = m_pDisplay ? m_pDisplay->GetBackBuffer() : nullptr;
    if (m_pKept && back && *text && Gfx_ComposeCaches() && x > -kFar && x < kFar && y > -kFar && y < kFar) {
        if (const KeptText* kept = Keep(text)) {
            RECT from = kept->rect;
            RECT to = {x, y, x + (from.right - from.left), y + (from.bottom - from.top)};
            const bool inside = to.left >= 0 && to.top >= 0 && to.right <= SCREEN_RECT.right && to.bottom <= SCREEN_RECT.bottom;
            // Clipping is needed only when the line crosses a screen edge. A line wholly outside
            // draws nothing and still returns, as its glyphs would show nothing either.
            if (inside || ClipRects(from, to, SCREEN_RECT)) Surf_BltFast(back, to.left, to.top, m_pKept, from, true);
            return;
        }
    }
    DrawGlyphs(x, y, text);
}

void CBitmapFont::DrawGlyphs(int x, int y, const char* text) const {
    const char* chars = m_strChars.data();
    const size_t count = m_strChars.size();
    // The advance is the glyph's width as written, even where the frame
    // lies outside the image (it then draws nothing but still takes room).
    int64_t at = x;
    for (const char* c = text; *c; ++c) {
        const void* hit = std::memchr(chars, *c, count);
        const int glyph = static_cast<int>(hit ? static_cast<const char*>(hit) - chars : count - 1);
        DrawFrame(glyph, static_cast<int>(at), y, SCREEN_RECT);
        const RECT r = GetFrameRect(glyph);
        // Summed in 64 bits and clamped, so a very long line or odd frame widths cannot overflow
        // the position.
        at = std::clamp<int64_t>(at + (int64_t(r.right) - r.left), INT32_MIN, INT32_MAX);
    }
}

// Measures without drawing, with the fallback glyph counted for unknown characters. Null text or a
// font without characters gives 0, and the running width is held between 0 and INT32_MAX.
int CBitmapFont::TextWidth(const char* text) const {
    if (!text || m_strChars.empty()) return 0;
    int64_t width = 0;
    for (const char* c = text; *c; ++c) {
        const void* hit = std::memchr(m_strChars.data(), *c, m_strChars.size());
        const int glyph = static_cast<int>(hit ? static_cast<const char*>(hit) - m_strChars.data()
                                               : m_strChars.size() - 1);
        const RECT r = GetFrameRect(glyph);
        width = std::clamp<int64_t>(width + (int64_t(r.right) - r.left), 0, INT32_MAX);
    }
    return static_cast<int>(width);
}

// The kept records are cleared along with their image, since their rectangles refer to it.
void CBitmapFont::Release() {
    Surf_Destroy(m_pKept);
    m_pKept = nullptr;
    for (KeptText& kept : m_kept) kept = KeptText();
    CSurface::Release();
}
