#include "gfx/BitmapFont.h"

#include <cstring>

#include "gfx/DatFile.h"
#include "platform/File.h"
#include "platform/Video.h"

namespace {
constexpr RECT kScreen = {0, 0, VIDEO_WIDTH, VIDEO_HEIGHT};
}

CBitmapFont::CBitmapFont() {}

CBitmapFont::~CBitmapFont() { CSurface::Release(); }

void CBitmapFont::Load(CDisplay* display, const char* bmpPath, const char* datPath) {
    CFrameSheet::Load(display, bmpPath, datPath);
    PFile file;
    if (!file.Open(datPath, "r")) FatalPath(datPath, " cannot be found!");
    char line[DAT_LINE_SIZE] = "";
    for (int i = 0; i < 2 + m_nFrames; ++i) file.ReadLine(line, sizeof line);
    if (!file.ReadLine(line, sizeof line)) line[0] = '\0';
    // The text after '=' is taken as it stands, leading spaces included.
    m_strChars = DatValue(line);
    // The last character is the fallback glyph; without one no text can be drawn.
    if (m_strChars.empty()) FatalPath(datPath, ": the font has no characters!");
}

void CBitmapFont::DrawString(int x, int y, const char* text) const {
    if (!text || m_strChars.empty()) return;
    const char* chars = m_strChars.data();
    const size_t count = m_strChars.size();
    // Glyph widths are never negative: past the right edge nothing more shows.
    for (const char* c = text; *c && x < VIDEO_WIDTH; ++c) {
        const void* hit = std::memchr(chars, *c, count);
        const int glyph = static_cast<int>(hit ? static_cast<const char*>(hit) - chars : count - 1);
        DrawFrame(glyph, x, y, kScreen);
        const RECT r = GetFrameRect(glyph);
        x += r.right - r.left;
    }
}

void CBitmapFont::Release() { CSurface::Release(); }
