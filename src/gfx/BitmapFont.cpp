#include "gfx/BitmapFont.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/FatalError.h"
#include "gfx/DatFile.h"
#include "gfx/Display.h"
#include "platform/File.h"

CBitmapFont::CBitmapFont() {}

CBitmapFont::~CBitmapFont() { CSurface::Release(); }

void CBitmapFont::Load(CDisplay* display, const char* bmpPath, const char* datPath) {
    CFrameSheet::Load(display, bmpPath, datPath);
    PFile file;
    OpenDataFile(file, datPath, true, TEXT_FILE_MAX);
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
    // The advance is the glyph's width as written, even where the frame
    // lies outside the image (it then draws nothing but still takes room).
    int64_t at = x;
    for (const char* c = text; *c; ++c) {
        const void* hit = std::memchr(chars, *c, count);
        const int glyph = static_cast<int>(hit ? static_cast<const char*>(hit) - chars : count - 1);
        DrawFrame(glyph, static_cast<int>(at), y, SCREEN_RECT);
        const RECT r = GetFrameRect(glyph);
        at = std::clamp<int64_t>(at + (int64_t(r.right) - r.left), INT32_MIN, INT32_MAX);
    }
}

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

void CBitmapFont::Release() { CSurface::Release(); }
