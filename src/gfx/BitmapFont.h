#pragma once
// A frame sheet of glyphs plus the string of the characters they show.
#include <cstdint>
#include <string>

#include "gfx/FrameSheet.h"

class CBitmapFont : public CFrameSheet {
public:
    CBitmapFont();
    virtual ~CBitmapFont();

    void Load(CDisplay* display, const char* bmpPath, const char* datPath);
    // One line from (x, y); characters the font lacks use its last glyph.
    void DrawString(int x, int y, const char* text) const;
    void DrawString(int x, int y, const std::string& text) const { DrawString(x, y, text.c_str()); }
    // The width DrawString advances over the text.
    int TextWidth(const char* text) const;
    const std::string& GetChars() const { return m_strChars; }
    void Release();

private:
    int GlyphOf(char c) const;
    void DrawGlyphs(int x, int y, const char* text) const;

    std::string m_strChars;
    // The kept lines: one row each of an image made at load, so drawing
    // allocates nothing; the least recently drawn one gives way.
    static constexpr int kKeptLines = 32;
    static constexpr int kKeptChars = 40;
    struct KeptText {
        uint32_t hash = 0;
        int length = -1;  // -1: empty row
        char text[kKeptChars + 1] = {};
        RECT rect = {0, 0, 0, 0};  // in m_pKept: the row's drawn part
        uint32_t used = 0;
    };
    // Where a line drawn before is kept composed (Gfx_ComposeCaches): a
    // string drawn again is one keyed blit instead of one per glyph. Null
    // for a line that cannot be kept (too long, a glyph that does not fit).
    const KeptText* Keep(const char* text) const;
    mutable KeptText m_kept[kKeptLines];
    mutable uint32_t m_nKeptUses = 0;
    PSurface* m_pKept = nullptr;
    int m_nKeptRowHeight = 0;
};
