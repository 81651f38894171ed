/*
 * Wraps the platform video device, turning its results into 0 or -1 and its start-up failures into
 * fatal errors. Init opens the device and fetches the back buffer; it must run before LoadPalette,
 * which parses the file into m_palette and then hands the colours to the device. FillRect and
 * PutPixel clip before they fill the back buffer, and Flip presents the device. Release, also run
 * by the destructor, closes it.
 */
#include "gfx/Display.h"

#include <cstring>

#include "core/FatalError.h"
#include "gfx/DatFile.h"
#include "gfx/Rect.h"
#include "platform/File.h"
#include "platform/Video.h"

namespace {
constexpr int kIgnoredPaletteLines = 3;
// Platform results in the old device's terms: 0 is success.
constexpr int kOk = 0;
constexpr int kFailed = -1;
}  // namespace

CDisplay::CDisplay()
    : m_palette{},
      m_pDD(nullptr),
      m_pPrimary(nullptr),
      m_pBack(nullptr),
      m_bPalette(0) {}

CDisplay::~CDisplay() { Release(); }

void CDisplay::Init() {
    static const char kInitFailed[] = "DirectDraw cannot be initialized!";
    // A second call without Release in between is fatal, not ignored.
    if (m_pDD) FatalError(kInitFailed);
    m_pDD = Video_Open(Sys_GetMainWindow());
    if (!m_pDD) FatalError(kInitFailed);
    m_pBack = Video_GetBackBuffer(m_pDD);
    if (!m_pBack) FatalError(kInitFailed);
}

void CDisplay::LoadPalette(const char* path) {
    PFile file;
    OpenDataFile(file, path, true, TEXT_FILE_MAX);

    char line[PAL_LINE_SIZE];
    for (int i = 0; i < kIgnoredPaletteLines; ++i) file.ReadLine(line, sizeof line);
    // Entries a short file lacks are black rather than left-overs of an
    // earlier palette.
    std::memset(m_palette, 0, sizeof m_palette);
    for (PALETTEENTRY& entry : m_palette) {
        if (!file.ReadLine(line, sizeof line)) break;
        int32_t rgb[3];
        DatFields(line, ' ', rgb, 3);
        // The cast keeps the low eight bits, so 256 in the file is stored as 0 and -1 as 255.
        entry.peRed = static_cast<uint8_t>(rgb[0]);
        entry.peGreen = static_cast<uint8_t>(rgb[1]);
        entry.peBlue = static_cast<uint8_t>(rgb[2]);
        entry.peFlags = 0;
    }
    file.Close();

    // Stays 0 until the device has accepted the new colours.
    m_bPalette = 0;
    uint8_t rgb[256 * 3];
    for (int i = 0; i < 256; ++i) {
        rgb[i * 3 + 0] = m_palette[i].peRed;
        rgb[i * 3 + 1] = m_palette[i].peGreen;
        rgb[i * 3 + 2] = m_palette[i].peBlue;
    }
    // Without a device there is nothing to attach the palette to.
    if (!m_pDD || !Video_SetPalette(m_pDD, rgb)) FatalError("Palette cannot be created!");
    m_bPalette = 1;
}

int CDisplay::Flip() { return m_pDD && Video_Present(m_pDD) ? kOk : kFailed; }

int CDisplay::Clear(uint8_t colour) { return Surf_Fill(m_pBack, nullptr, colour) ? kOk : kFailed; }

void CDisplay::FillRect(const RECT& rect, uint8_t colour, const RECT& clip) {
    RECT dst = rect;
    // ClipRects moves a source rectangle along with the destination; a plain fill has none, so src
    // is scratch.
    RECT src = rect;
    if (!ClipRects(src, dst, clip)) return;
    Surf_Fill(m_pBack, &dst, colour);
}

// A pixel clipped away returns 0 just like a drawn one, so -1 means only that the fill itself
// failed.
int CDisplay::PutPixel(int x, int y, uint8_t colour, const RECT& clip) {
    if (x == INT32_MAX || y == INT32_MAX) return 0;  // no pixel fits there
    RECT dst = {x, y, x + 1, y + 1};
    RECT src = dst;
    if (!ClipRects(src, dst, clip)) return 0;
    return Surf_Fill(m_pBack, &dst, colour) ? kOk : kFailed;
}

void CDisplay::Release() {
    // The back buffer belongs to the video device; drop the references first.
    m_bPalette = 0;
    m_pBack = nullptr;
    m_pPrimary = nullptr;
    if (m_pDD) Video_Close(m_pDD);
    m_pDD = nullptr;
}
