/*
 * Builds bitmap files in memory, loads them through CDib and checks the header block, pixels and
 * sizes it then reports, or that it ends up empty. A test describes an image in a BmpLayout,
 * MakeBmp turns that into bytes, and patches at fixed offsets or a resize then make header and
 * data disagree. File tests go through LoadBytes; the resource tests hand the same bytes, less the
 * 14-byte file header, to the Load that reads from memory. The last test draws onto small
 * surfaces.
 */
#include "gfx/Dib.h"

#include "GfxFixture.h"

namespace {

class DibTest : public GfxTest {
protected:
    // Serves the bytes under one fixed name and returns what Load returned, 1 or 0. A test may
    // call it repeatedly on the same CDib, as each call serves its own bytes first.
    int LoadBytes(CDib& dib, std::vector<uint8_t> bytes) {
        files.Serve("data\\t.bmp", std::move(bytes));
        return dib.Load("data\\t.bmp");
    }
};

// The colours are the expected entries of the colour table; the masks are the expected bytes of
// channel masks between header and table.
struct Accepted {
    const char* name;
    BmpLayout layout;
    uint32_t colours;
    uint32_t masks;
};

TEST_F(DibTest, LoadsTheAcceptedSubsetWithItsInformationBlock) {
    auto layout = [](uint16_t bits, uint32_t comp, uint32_t used) {
        BmpLayout s;
        s.bitCount = bits;
        s.compression = comp;
        s.clrUsed = used;
        return s;
    };
    // With 0 colours used, the table has its full size up to 8 bits: 1 << 8 = 256 and 1 << 4 = 16
    // entries. The bitfields case has three masks of 4 bytes, hence 12.
    const Accepted cases[] = {
        {"8-bit, 0 colours used", layout(8, 0, 0), 256, 0},
        {"8-bit, 16 colours used", layout(8, 0, 16), 16, 0},
        {"24-bit", layout(24, 0, 0), 0, 0},
        {"16-bit bitfields", layout(16, 3, 0), 0, 12},
        {"4-bit", layout(4, 0, 0), 16, 0},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.name);
        CDib dib;
        const std::vector<uint8_t> file = MakeBmp(c.layout);
        ASSERT_EQ(1, LoadBytes(dib, file));
        const uint8_t* info = dib.GetBitmapInfo();
        ASSERT_NE(nullptr, info);
        EXPECT_EQ(c.colours, CDib::GetNumColors(info));
        EXPECT_EQ(c.masks, CDib::GetMaskSize(info));
        // Header, masks and the colours the file holds, byte for byte.
        const size_t read = 40 + c.masks + 4 * c.colours;
        // The block starts at file offset 14 because the file header is not part of it. With 16
        // colours, 40 + 0 + 64 = 104 bytes are compared.
        EXPECT_TRUE(std::equal(info, info + read, file.begin() + 14));
        // Room for 256 entries whenever there is a table; the unread rest is zero.
        if (c.colours) {
            // For 16 colours this covers bytes 104 to 1063; for a full table of 256 it has nothing
            // left to check.
            for (size_t i = read; i < 40 + c.masks + 1024; ++i) ASSERT_EQ(0, info[i]) << "byte " << i;
        }
        // Pixel data exactly as stored.
        const uint32_t off = Get32(&file[10]);
        ASSERT_EQ(file.size() - off, dib.GetBitsSize());
        EXPECT_TRUE(std::equal(dib.GetBits(), dib.GetBits() + dib.GetBitsSize(), file.begin() + off));
        EXPECT_EQ(4, dib.GetWidth());
        EXPECT_EQ(4, dib.GetHeight());
        EXPECT_EQ(c.layout.bitCount, dib.GetBitCount());
    }
}

TEST_F(DibTest, DerivedValues) {
    BmpLayout s;
    s.width = 33;
    s.height = -5;
    CDib dib;
    ASSERT_EQ(1, LoadBytes(dib, MakeBmp(s)));
    // At 8 bits a row of 33 bytes is rounded up to the next multiple of 4.
    EXPECT_EQ(36, dib.GetBytesPerLine());
    EXPECT_EQ(-5, dib.GetHeight());
    // The image size keeps the sign of the height, here -180, so code that needs a byte count has
    // to take the absolute value.
    EXPECT_EQ(36 * -5, dib.GetImageSize());

    s.width = 33;
    s.height = 2;
    s.bitCount = 24;
    ASSERT_EQ(1, LoadBytes(dib, MakeBmp(s)));
    EXPECT_EQ(100, dib.GetBytesPerLine());  // 99 bytes padded to 100

    dib.Free();
    EXPECT_EQ(nullptr, dib.GetBits());
    EXPECT_EQ(nullptr, dib.GetBitmapInfo());
    EXPECT_EQ(0, dib.GetWidth());
    EXPECT_EQ(0, dib.GetHeight());
    EXPECT_EQ(0, dib.GetBytesPerLine());
}

TEST_F(DibTest, RefusesFilesOutsideTheSubsetAndStaysEmpty) {
    struct Refused {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Applies a change to the default layout, which loads by itself as the loop below asserts.
    // RLE4 has to change the depth as well, since that compression goes with 4 bits; uncompressed
    // 4-bit files are accepted.
    auto with = [](auto change) {
        BmpLayout s;
        change(s);
        return MakeBmp(s);
    };
    std::vector<uint8_t> truncatedHeader = MakeBmp(BmpLayout{});
    truncatedHeader.resize(30);  // inside the info header
    std::vector<uint8_t> offBeyondSize = MakeBmp(BmpLayout{});
    // The pixels would start one byte past bfSize, and an unsigned bfSize - bfOffBits would wrap
    // to nearly 4 GB.
    Put32(offBeyondSize, 10, Get32(&offBeyondSize[2]) + 1);
    std::vector<uint8_t> manyColours = MakeBmp(BmpLayout{});
    // Offset 46 is biClrUsed. Multiplied by 4 bytes an entry, this count no longer fits in 32
    // bits.
    Put32(manyColours, 46, 0xFFFFFFFFu);
    std::vector<uint8_t> hugeSize = MakeBmp(BmpLayout{});
    Put32(hugeSize, 2, 0xFFFFFFF0u);

    const Refused cases[] = {
        {"wrong magic", with([](BmpLayout& s) { s.magic = 0x4D43; })},
        {"108-byte header", with([](BmpLayout& s) { s.infoSize = 108; })},
        {"124-byte header", with([](BmpLayout& s) { s.infoSize = 124; })},
        {"RLE8", with([](BmpLayout& s) { s.compression = 1; })},
        {"RLE4", with([](BmpLayout& s) { s.bitCount = 4, s.compression = 2; })},
        {"JPEG", with([](BmpLayout& s) { s.compression = 4; })},
        {"257 colours", with([](BmpLayout& s) { s.clrUsed = 257; })},
        {"4 billion colours", manyColours},
        {"truncated in the info header", truncatedHeader},
        {"only 10 bytes", std::vector<uint8_t>{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"empty file", {}},
        {"bfOffBits beyond bfSize", offBeyondSize},
        {"4 GB of claimed pixels", hugeSize},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        CDib dib;
        ASSERT_EQ(1, LoadBytes(dib, MakeBmp(BmpLayout{})));  // a refusal empties a loaded one
        EXPECT_EQ(0, LoadBytes(dib, c.bytes));
        EXPECT_EQ(nullptr, dib.GetBits());
        EXPECT_EQ(nullptr, dib.GetBitmapInfo());
        EXPECT_EQ(0, dib.GetWidth());
    }
    CDib dib;
    EXPECT_EQ(0, dib.Load("data\\missing.bmp"));
}

TEST_F(DibTest, TruncatedPixelDataReadsAsZeroWithinBfSize) {
    std::vector<uint8_t> file = SolidBmp(8, 4, 7);
    const uint32_t off = Get32(&file[10]);
    file.resize(off + 24);  // three of four rows left; bfSize still claims all
    CDib dib;
    ASSERT_EQ(1, LoadBytes(dib, file));
    ASSERT_EQ(32u, dib.GetBitsSize());
    for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(i < 24 ? 7 : 0, dib.GetBits()[i]) << i;
}

// The rows pin two limits. Two of four rows are enough to load and one is not; 2048 is the longest
// side, with the height taken without its sign. The 2049 cases hold all their pixels, so only
// their dimensions can get them refused.
TEST_F(DibTest, AHeaderIsTrustedOnlyAsFarAsTheFileHolds) {
    struct Case {
        const char* name;
        int32_t width, height;
        uint32_t rowsHeld;
        int loads;
    } cases[] = {
        {"half the rows", 8, 4, 2, 1},
        {"one row of four", 8, 4, 1, 0},
        {"no pixels at all", 8, 4, 0, 0},
        {"2048 x 2048, all there", 2048, 2048, 2048, 1},
        {"2049 wide", 2049, 4, 4, 0},
        {"2049 high", 4, 2049, 2049, 0},
        {"2049 high top-down", 4, -2049, 2049, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpLayout s;
        s.width = c.width;
        s.height = c.height;
        std::vector<uint8_t> file = MakeBmp(s);
        const uint32_t off = Get32(&file[10]);
        // The layouts here are 8-bit, so a row is its width rounded up to 4: 2049 gives 2052.
        const uint32_t stride = (static_cast<uint32_t>(c.width) + 3) & ~3u;
        // Only the data changes length; the header still claims every row.
        file.resize(off + stride * c.rowsHeld);
        CDib dib;
        EXPECT_EQ(c.loads, LoadBytes(dib, file));
        EXPECT_EQ(c.loads != 0, dib.GetBits() != nullptr);
    }
    // A file claiming far more pixel data than the image needs and the file
    // holds allocates only what the image needs.
    std::vector<uint8_t> claims = SolidBmp(8, 4, 7);
    // Raises bfSize by 8 MB without adding a byte. This still loads, with 8 x 4 = 32 bytes of
    // pixels.
    Put32(claims, 2, Get32(&claims[2]) + (8u << 20));
    CDib dib;
    ASSERT_EQ(1, LoadBytes(dib, claims));
    EXPECT_EQ(32u, dib.GetBitsSize());
}

TEST_F(DibTest, ResourceLoadStartsAtTheInfoHeader) {
    BmpLayout s;
    s.width = 3;
    s.height = 2;
    s.clrUsed = 2;
    std::vector<uint8_t> file = MakeBmp(s);
    std::vector<uint8_t> res(file.begin() + 14, file.end());
    Put32(res, 20, 0);  // biSizeImage 0: stride x |height|
    CDib dib;
    ASSERT_EQ(1, dib.Load(res.data(), static_cast<uint32_t>(res.size())));
    EXPECT_EQ(3, dib.GetWidth());
    EXPECT_EQ(8u, dib.GetBitsSize());
    // A resource has no bfOffBits, so the pixels follow the table directly: 40 + 2 x 4 = 48. Their
    // 8 bytes are two rows of 3, each padded to 4.
    EXPECT_TRUE(std::equal(dib.GetBits(), dib.GetBits() + 8, res.begin() + 48));

    // A resource shorter than its pixels: the missing bytes are zero.
    std::vector<uint8_t> shortRes(res.begin(), res.end() - 4);
    // One of the two rows is left, which is still enough to load.
    ASSERT_EQ(1, dib.Load(shortRes.data(), static_cast<uint32_t>(shortRes.size())));
    EXPECT_EQ(0, dib.GetBits()[7]);
    // Shorter than its colour table, or with a foreign header: refused.
    EXPECT_EQ(0, dib.Load(res.data(), 44));
    // 20 bytes end inside the 40-byte header, where 44 held it and one of the two colours.
    EXPECT_EQ(0, dib.Load(res.data(), 20));
    Put32(res, 0, 108);
    EXPECT_EQ(0, dib.Load(res.data(), static_cast<uint32_t>(res.size())));
}

TEST_F(DibTest, ResourceWithHugeDimensionsIsRefusedWithoutOverflow) {
    // Stride times height, worked out from these, lies far beyond 64 bits.
    BmpLayout s;
    s.width = 1;
    s.height = 1;
    std::vector<uint8_t> file = MakeBmp(s);
    std::vector<uint8_t> res(file.begin() + 14, file.end());
    Put32(res, 4, 0x2500004D);                          // biWidth
    Put32(res, 8, static_cast<uint32_t>(-8454144));     // biHeight, top-down
    // Written byte by byte, low byte first, because Put32 here would also overwrite the start of
    // biCompression.
    res[14] = 37669 & 0xFF;                             // biBitCount
    res[15] = 37669 >> 8;
    Put32(res, 20, 0);                                  // biSizeImage: computed
    Put32(res, 32, 0);                                  // no colour table
    CDib dib;
    // A row would take about 2.9e12 bytes, and 8454144 of them about 2.47e19, more than 2^64
    // (1.84e19). A wrapped product could pass for a real size.
    EXPECT_EQ(0, dib.Load(res.data(), static_cast<uint32_t>(res.size())));
    EXPECT_EQ(nullptr, dib.GetBits());
}

TEST_F(DibTest, DrawCopiesAnEightBitImageClippedToTheTarget) {
    BmpLayout s;
    s.width = 3;
    s.height = 2;
    s.pixels = {1, 2, 3, 4, 0, 6};  // top row first; 0 is copied too
    CDib dib;
    ASSERT_EQ(1, LoadBytes(dib, MakeBmp(s)));
    PSurface* target = Surf_Create(4, 3);
    ASSERT_NE(nullptr, target);
    // The image has no 9, so pixels left alone can be told from a copied 0.
    Surf_Fill(target, nullptr, 9);
    // The image covers columns 2..4 and rows -1..0: its top row 1, 2, 3 falls above the target and
    // the 6 beyond its right edge.
    EXPECT_EQ(1, dib.Draw(target, 2, -1));
    const uint8_t* p = target->pixels;
    const int pitch = target->pitch;
    // Row 0 gets the image's bottom row, columns 2..3 get image columns 0..1.
    EXPECT_EQ(std::vector<uint8_t>({9, 9, 4, 0}), std::vector<uint8_t>(p, p + 4));
    EXPECT_EQ(std::vector<uint8_t>({9, 9, 9, 9}), std::vector<uint8_t>(p + pitch, p + pitch + 4));
    Surf_Destroy(target);

    CDib empty;
    PSurface* other = Surf_Create(4, 4);
    // Draw reports 0 both for an empty image and, below, for a loaded one that is not 8-bit.
    EXPECT_EQ(0, empty.Draw(other, 0, 0));
    s.bitCount = 24;
    ASSERT_EQ(1, LoadBytes(dib, MakeBmp(s)));
    EXPECT_EQ(0, dib.Draw(other, 0, 0));
    Surf_Destroy(other);
}

}  // namespace
