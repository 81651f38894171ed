/*
 * Load reads the image through CSurface, then the descriptor: a count line, a skipped line and one
 * tab-separated row per frame. DrawFrame hands the stored rectangle to CSurface::Draw, which clips
 * it and draws nothing for a frame reaching outside the image.
 */
#include "gfx/FrameSheet.h"

#include <cstdio>

#include "core/FatalError.h"
#include "gfx/DatFile.h"
#include "gfx/Rect.h"
#include "platform/File.h"

CFrameSheet::CFrameSheet() : m_rcFrames{}, m_nFrames(0) {}

CFrameSheet::~CFrameSheet() { Release(); }

void CFrameSheet::Load(CDisplay* display, const char* bmpPath, const char* datPath) {
    CSurface::Load(display, bmpPath);
    PFile file;
    OpenDataFile(file, datPath, true, TEXT_FILE_MAX);

    char line[DAT_LINE_SIZE] = "";
    if (!file.ReadLine(line, sizeof line)) line[0] = '\0';
    const int32_t count = DatToInt(DatValue(line));
    if (count > MAX_FRAMES) FatalPath(datPath, ": more than 100 frames!");
    m_nFrames = count < 0 ? 0 : count;
    file.ReadLine(line, sizeof line);

    for (int i = 0; i < m_nFrames; ++i) {
        // A missing line reads as an empty frame.
        if (!file.ReadLine(line, sizeof line)) line[0] = '\0';
        int32_t f[4];
        DatFields(line, '\t', f, 4);
        // The fields are x, y, width and height: 10, 20, 32, 16 becomes {10, 20, 42, 36}.
        m_rcFrames[i] = FrameRect(f[0], f[1], f[2], f[3]);
    }
}

void CFrameSheet::DrawFrame(int index, int x, int y, const RECT& clip) const {
    if (index < 0 || index >= MAX_FRAMES) return;
    Draw(x, y, m_rcFrames[index], clip);
}

RECT CFrameSheet::GetFrameRect(int index) const {
    if (index < 0 || index >= MAX_FRAMES) return RECT{0, 0, 0, 0};
    return m_rcFrames[index];
}

// Frame rectangles and count stay, but without a surface DrawFrame draws nothing.
void CFrameSheet::Release() { CSurface::Release(); }
