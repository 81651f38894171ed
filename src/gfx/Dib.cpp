// The BMP reader. Header fields are read byte by byte (little-endian), so the
// layout of host structs never matters, and every read is bounded by what the
// file or resource actually holds.
#include "gfx/Dib.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/File.h"
#include "platform/Video.h"

namespace {
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint16_t kBitmapType = 0x4D42;  // "BM"
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kMaxColors = 256;
// The largest image the game takes: far beyond the 640 x 480 screen and any
// frame sheet, yet small enough that the five surfaces made from one image
// file (the first ghost's) cannot take more than a few tens of megabytes.
constexpr int32_t kMaxSide = 2048;
// Pixel data beyond what such an image needs at 32 bits per pixel is refused
// like a failed allocation rather than allocated blindly.
constexpr uint64_t kMaxBitsSize = uint64_t{kMaxSide} * kMaxSide * 4;

int32_t ReadLe32Signed(const uint8_t* p) { return static_cast<int32_t>(ReadLe32(p)); }

// BITMAPINFOHEADER offsets.
constexpr int kBiSize = 0, kBiWidth = 4, kBiHeight = 8, kBiBitCount = 14, kBiCompression = 16, kBiSizeImage = 20,
              kBiClrUsed = 32;

// Diagnostics exist only in debug builds, on standard error.
void Trace(const char* text, const char* arg = nullptr) {
#ifndef NDEBUG
    std::fprintf(stderr, text, arg ? arg : "");
#else
    (void)text;
    (void)arg;
#endif
}

int64_t StrideOf(int32_t width, uint16_t bitCount) {
    return ((static_cast<int64_t>(width) * bitCount + 31) & ~int64_t{31}) / 8;
}

// Refuses the headers outside the accepted subset; fills the block sizes.
bool CheckInfoHeader(const uint8_t* info, uint32_t* colors, uint32_t* masks) {
    if (ReadLe32(info + kBiSize) != kInfoHeaderSize) {
        Trace("[CDib::Load] : Not a DIB format we are handling.\n");
        return false;
    }
    const uint32_t compression = ReadLe32(info + kBiCompression);
    if (compression != kBiRgb && compression != kBiBitfields) {
        Trace("[CDib::Load] : Compressed bitmaps not supported.\n");
        return false;
    }
    *colors = CDib::GetNumColors(info);
    *masks = CDib::GetMaskSize(info);
    if (*colors > kMaxColors) {
        Trace("[CDib::Load] : Too many colours in the colour table.\n");
        return false;
    }
    return true;
}

// Room for 256 entries whenever there is a colour table at all.
uint8_t* AllocInfo(uint32_t colors, uint32_t masks) {
    const size_t size = kInfoHeaderSize + masks + (colors ? kMaxColors * 4 : 0);
    return static_cast<uint8_t*>(std::calloc(size, 1));
}
}  // namespace

CDib::CDib() : m_pBMI(nullptr), m_pBits(nullptr), m_nBitsSize(0) {}

CDib::~CDib() { Free(); }

void CDib::Free() {
    std::free(m_pBMI);
    std::free(m_pBits);
    m_pBMI = nullptr;
    m_pBits = nullptr;
    m_nBitsSize = 0;
}

int CDib::Load(const char* path) {
    Free();
    PFile file;
    if (!path || !file.Open(path, "rb")) {
        Trace("[CDib::Load] : Unable to open file %s.\n", path);
        return 0;
    }
    uint8_t fileHeader[kFileHeaderSize] = {};
    if (file.Read(fileHeader, sizeof fileHeader) != sizeof fileHeader) {
        Trace("[CDib::Load] : Unable to read file header.\n");
        return 0;
    }
    if (ReadLe16(fileHeader) != kBitmapType) {
        Trace("[CDib::Load] : This file is not a valid bitmap.\n");
        return 0;
    }
    const uint32_t bfSize = ReadLe32(fileHeader + 2);
    const uint32_t bfOffBits = ReadLe32(fileHeader + 10);

    uint8_t info[kInfoHeaderSize] = {};
    if (file.Read(info, sizeof info) != sizeof info) {
        Trace("[CDib::Load] : Unable to read bitmap info header.\n");
        return 0;
    }
    uint32_t colors = 0, masks = 0;
    if (!CheckInfoHeader(info, &colors, &masks)) return 0;
    if (bfOffBits > bfSize) {
        Trace("[CDib::Load] : The pixel data lies beyond the end of the file.\n");
        return 0;
    }
    const int32_t width = ReadLe32Signed(info + kBiWidth);
    const int32_t height = ReadLe32Signed(info + kBiHeight);
    if (width > kMaxSide || height > kMaxSide || height < -kMaxSide) {
        Trace("[CDib::Load] : The image is too large.\n");
        return 0;
    }
    // The header is trusted only as far as the file holds: an image whose
    // pixel rows are mostly missing is refused; one cut short by a few rows
    // still loads, with zeros where they are missing.
    const int64_t fileSize = file.Size();
    const uint64_t declared = bfSize - bfOffBits;
    const uint64_t held = fileSize > bfOffBits ? static_cast<uint64_t>(fileSize) - bfOffBits : 0;
    const int64_t stride = StrideOf(width < 0 ? 0 : width, ReadLe16(info + kBiBitCount));
    const uint64_t needed = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height < 0 ? -int64_t{height} : height);
    if ((held < declared ? held : declared) * 2 < needed) {
        Trace("[CDib::Load] : The file holds too little of the pixel data.\n");
        return 0;
    }
    // What a short file lacks is zeros; what it claims beyond the image and
    // does not hold is not allocated.
    const uint64_t room = needed > held ? needed : held;
    const uint64_t bitsSize = declared < room ? declared : room;
    if (declared > kMaxBitsSize) {
        Trace("[CDib::Load] : Unable to allocate memory for bitmap image data.\n");
        return 0;
    }

    m_pBMI = AllocInfo(colors, masks);
    if (!m_pBMI) {
        Trace("[CDib::Load] : Unable to allocate memory for bitmap image data.\n");
        return 0;
    }
    // A short file leaves zeros where the colour table or pixels are missing.
    file.Seek(kFileHeaderSize);
    file.Read(m_pBMI, kInfoHeaderSize + masks + 4 * colors);

    // calloc(0) may give null; one spare byte keeps "loaded" meaning non-null.
    m_pBits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bitsSize) + 1, 1));
    if (!m_pBits) {
        Trace("[CDib::Load] : Unable to allocate memory for bitmap image data.\n");
        Free();
        return 0;
    }
    m_nBitsSize = static_cast<uint32_t>(bitsSize);
    if (file.Seek(bfOffBits)) file.Read(m_pBits, m_nBitsSize);
    return 1;
}

int CDib::Load(const void* resource, uint32_t size) {
    Free();
    const uint8_t* res = static_cast<const uint8_t*>(resource);
    if (!res || size < kInfoHeaderSize) {
        Trace("[CDib::Load] : Unable to find the resource specified.\n");
        return 0;
    }
    uint32_t colors = 0, masks = 0;
    if (!CheckInfoHeader(res, &colors, &masks)) return 0;
    const uint32_t infoSize = kInfoHeaderSize + masks + 4 * colors;
    if (infoSize > size) {
        Trace("[CDib::Load] : Unable to load the resource specified.\n");
        return 0;
    }
    uint64_t bitsSize = ReadLe32(res + kBiSizeImage);
    if (bitsSize == 0) {
        const int64_t stride = StrideOf(ReadLe32Signed(res + kBiWidth), ReadLe16(res + kBiBitCount));
        const int64_t height = ReadLe32Signed(res + kBiHeight);
        const uint64_t rowBytes = static_cast<uint64_t>(stride < 0 ? -stride : stride);
        const uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
        // A huge width and height must not overflow the product: anything
        // beyond the limit is refused below.
        bitsSize = (rowBytes != 0 && rows > kMaxBitsSize / rowBytes) ? kMaxBitsSize + 1 : rowBytes * rows;
    }
    if (bitsSize > kMaxBitsSize) {
        Trace("[CDib::Load] : Unable to allocate memory for bitmap image data.\n");
        return 0;
    }
    m_pBMI = AllocInfo(colors, masks);
    m_pBits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bitsSize) + 1, 1));
    if (!m_pBMI || !m_pBits) {
        Trace("[CDib::Load] : Unable to allocate memory for bitmap image data.\n");
        Free();
        return 0;
    }
    std::memcpy(m_pBMI, res, infoSize);
    m_nBitsSize = static_cast<uint32_t>(bitsSize);
    // Pixels the resource lacks stay zero, as with a short file.
    const uint32_t available = size - infoSize;
    std::memcpy(m_pBits, res + infoSize, available < m_nBitsSize ? available : m_nBitsSize);
    return 1;
}

int CDib::Draw(PSurface* target, int x, int y) const {
    if (!m_pBMI || !m_pBits || !target || GetBitCount() != 8) return 0;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    if (width <= 0 || height == 0) return 0;
    const int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    const int64_t stride = GetBytesPerLine();
    // Never read a row the pixel data does not hold.
    if ((rows - 1) * stride + width > m_nBitsSize) return 0;

    uint8_t* pixels = nullptr;
    int pitch = 0;
    if (!Surf_Lock(target, &pixels, &pitch)) return 0;
    // Clip the image rectangle to the target; a plain copy, no colour key.
    const int64_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    const int64_t x1 = static_cast<int64_t>(x) + width < target->width ? static_cast<int64_t>(x) + width : target->width;
    const int64_t y1 = static_cast<int64_t>(y) + rows < target->height ? static_cast<int64_t>(y) + rows : target->height;
    for (int64_t ty = y0; ty < y1; ++ty) {
        const int64_t imageRow = ty - y;
        const int64_t fileRow = height > 0 ? rows - 1 - imageRow : imageRow;
        if (x1 > x0)
            std::memcpy(pixels + ty * pitch + x0, m_pBits + fileRow * stride + (x0 - x), static_cast<size_t>(x1 - x0));
    }
    Surf_Unlock(target);
    return 1;
}

int32_t CDib::GetWidth() const { return m_pBMI ? ReadLe32Signed(m_pBMI + kBiWidth) : 0; }

int32_t CDib::GetHeight() const { return m_pBMI ? ReadLe32Signed(m_pBMI + kBiHeight) : 0; }

uint16_t CDib::GetBitCount() const { return m_pBMI ? ReadLe16(m_pBMI + kBiBitCount) : 0; }

int32_t CDib::GetBytesPerLine() const {
    if (!m_pBMI) return 0;
    const int64_t stride = StrideOf(GetWidth(), GetBitCount());
    // Absurd widths cannot be described; 0 makes every consumer refuse them.
    return stride < INT32_MIN || stride > INT32_MAX ? 0 : static_cast<int32_t>(stride);
}

int32_t CDib::GetImageSize() const {
    const int64_t size = static_cast<int64_t>(GetBytesPerLine()) * GetHeight();
    return size < INT32_MIN || size > INT32_MAX ? 0 : static_cast<int32_t>(size);
}

uint32_t CDib::GetNumColors(const uint8_t* infoHeader) {
    if (!infoHeader) return 0;
    const uint32_t used = ReadLe32(infoHeader + kBiClrUsed);
    if (used) return used;
    switch (ReadLe16(infoHeader + kBiBitCount)) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}

uint32_t CDib::GetMaskSize(const uint8_t* infoHeader) {
    if (!infoHeader) return 0;
    const uint16_t bitCount = ReadLe16(infoHeader + kBiBitCount);
    return ReadLe32(infoHeader + kBiCompression) == kBiBitfields && (bitCount == 16 || bitCount == 32) ? 12 : 0;
}
