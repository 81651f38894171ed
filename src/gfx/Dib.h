#pragma once
// A BMP file read into memory: the information block (40-byte header, masks,
// colour table) and the pixel rows as stored.
#include <cstdint>

#include "platform/Platform.h"

struct PSurface;

class CDib {
public:
    CDib();
    virtual ~CDib();
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    // 1 on success, 0 on refusal (the object is then empty).
    int Load(const char* path);
    // From an in-memory bitmap resource: an info header, then masks, colour
    // table and pixels, no file header.
    int Load(const void* resource, uint32_t size);
    void Free();
    // Draws the image onto an 8-bit surface at (x, y) (8-bit images only).
    int Draw(PSurface* target, int x, int y) const;

    int32_t GetWidth() const;
    int32_t GetHeight() const;  // negative for top-down files
    int32_t GetBytesPerLine() const;
    int32_t GetImageSize() const;
    // Bytes of pixel data actually held (bfSize - bfOffBits, or less).
    uint32_t GetBitsSize() const { return m_nBitsSize; }
    uint16_t GetBitCount() const;
    uint8_t* GetBits() const { return m_pBits; }
    uint8_t* GetBitmapInfo() const { return m_pBMI; }
    // Colour-table entries and mask bytes of an info header.
    static uint32_t GetNumColors(const uint8_t* infoHeader);
    static uint32_t GetMaskSize(const uint8_t* infoHeader);

private:
    uint8_t* m_pBMI;
    uint8_t* m_pBits;
    uint32_t m_nBitsSize;
};
