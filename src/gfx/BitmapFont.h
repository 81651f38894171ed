#pragma once
// A frame sheet of glyphs plus the string of the characters they show.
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
    std::string m_strChars;
};
