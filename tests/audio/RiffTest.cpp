/*
 * Exercises the RIFF chunk reader on files built in memory, many of them with sizes that disagree
 * with the bytes present. The reader is used as a walk: DescendRiff enters the outer form, Descend
 * enters the next chunk, Read takes its payload, and Ascend moves on to the one after; FindChunk
 * does the walking until an id matches. Child calls receive their parent chunk, whose dataEnd
 * bounds them, and this bound is what most of the damaged files test.
 */
#include "platform/Riff.h"

#include "AudioTestUtil.h"

using namespace audiotest;

namespace {

class RiffTest : public AudioTest {
protected:
    // Serves the bytes and opens them, descending into the WAVE form.
    void OpenWave(Bytes bytes) {
        // The bytes are served before Open, which looks the name up. DescendRiff then fills
        // m_form, the parent that the tests pass to Descend and FindChunk.
        files.Serve("riff.wav", std::move(bytes));
        ASSERT_TRUE(m_riff.Open("riff.wav"));
        ASSERT_TRUE(m_riff.DescendRiff(m_form, RiffFourCC("WAVE")));
    }
    PRiffReader m_riff;
    RIFFCHUNK m_form;
};

TEST_F(RiffTest, OuterFormIsRefusedUnlessRiffWithTheFormType) {
    const Bytes good = Riff("WAVE", {Chunk("fmt ", Fmt(1, 22050, 16))});
    Bytes notRiff = good;
    notRiff[0] = 'X';
    Bytes tooSmall = good;
    // Bytes 4 to 7 hold the RIFF size, lowest byte first, so all four are set to make it exactly
    // 3.
    tooSmall[4] = 3;  // a RIFF chunk needs at least its form type
    tooSmall[5] = tooSmall[6] = tooSmall[7] = 0;
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"not RIFF", notRiff},
        {"other form type", Riff("AVI ", {})},
        {"size below 4", tooSmall},
        {"shorter than a header", Bytes(good.begin(), good.begin() + 10)},
        {"empty", Bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files.Serve("bad.wav", c.bytes);
        PRiffReader riff;
        RIFFCHUNK form;
        // Opening succeeds even for the empty file; the refusal has to come from DescendRiff.
        ASSERT_TRUE(riff.Open("bad.wav"));
        EXPECT_FALSE(riff.DescendRiff(form, RiffFourCC("WAVE")));
    }
}

TEST_F(RiffTest, MissingFileDoesNotOpen) {
    PRiffReader riff;
    EXPECT_FALSE(riff.Open("no\\such\\file.wav"));
    RIFFCHUNK form;
    // A reader whose Open failed must refuse to descend rather than need a check by the caller.
    EXPECT_FALSE(riff.DescendRiff(form, RiffFourCC("WAVE")));
}

TEST_F(RiffTest, ReadStopsAtTheEndOfItsChunk) {
    OpenWave(Riff("WAVE", {Chunk("fmt ", Fmt(1, 22050, 16)), Chunk("data", {1, 2, 3, 4})}));
    RIFFCHUNK fmt;
    ASSERT_TRUE(m_riff.Descend(fmt, m_form));
    EXPECT_EQ(fmt.ckid, RiffFourCC("fmt "));
    EXPECT_EQ(fmt.cksize, 16u);
    uint8_t buf[40];
    // The buffer is larger than the chunk and filled with a marker, so byte 16 shows whether the
    // read ran on into the "data" header.
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(m_riff.Read(fmt, buf, sizeof buf), 16u);
    EXPECT_EQ(buf[16], 0xEE) << "a byte of the next chunk was read";
    EXPECT_EQ(m_riff.Read(fmt, buf, sizeof buf), 0u) << "read past the chunk end";
}

TEST_F(RiffTest, FindChunkSkipsOddChunksAndTheirPadByte) {
    OpenWave(Riff("WAVE", {Chunk("fmt ", Fmt(1, 22050, 16)), Chunk("LIST", {9, 9, 9}),
                           Chunk("junk", {7}), Chunk("data", {1, 2, 3, 4, 5})}));
    RIFFCHUNK fmt, data;
    ASSERT_TRUE(m_riff.Descend(fmt, m_form));
    // Leaves the reader at the LIST chunk, where the search starts. LIST and junk have 3 and 1
    // payload bytes, each followed by a pad byte; ignoring one would put the next header off by
    // one. The pad is not counted in cksize, which stays 5 for "data".
    ASSERT_TRUE(m_riff.Ascend(fmt));
    ASSERT_TRUE(m_riff.FindChunk(data, m_form, RiffFourCC("data")));
    EXPECT_EQ(data.cksize, 5u);
    uint8_t buf[8] = {};
    ASSERT_EQ(m_riff.Read(data, buf, sizeof buf), 5u);
    EXPECT_EQ(Bytes(buf, buf + 5), (Bytes{1, 2, 3, 4, 5}));
}

TEST_F(RiffTest, FindChunkFailsWhenTheIdIsAbsent) {
    OpenWave(Riff("WAVE", {Chunk("fmt ", Fmt(1, 22050, 16)), Chunk("LIST", {1, 2})}));
    RIFFCHUNK chunk;
    EXPECT_FALSE(m_riff.FindChunk(chunk, m_form, RiffFourCC("data")));
}

TEST_F(RiffTest, ChunkLargerThanItsParentIsCutToIt) {
    const struct {
        const char* name;
        int64_t size;
    } cases[] = {
        {"one byte too many", 5},
        {"near 4 GiB (must not wrap)", 0xFFFFFFFFll},
        {"0x7FFFFFFF", 0x7FFFFFFFll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWave(Riff("WAVE", {Chunk("data", {1, 2, 3, 4}, c.size)}));
        RIFFCHUNK chunk;
        ASSERT_TRUE(m_riff.FindChunk(chunk, m_form, RiffFourCC("data")));
        // cksize repeats what the header claims, while dataEnd is the limit that Read and Ascend
        // go by. Code that needs the real payload length cannot rely on cksize alone.
        EXPECT_EQ(chunk.cksize, uint32_t(c.size)) << "the stored size is kept";
        EXPECT_EQ(chunk.dataEnd, m_form.dataEnd);
        uint8_t buf[8] = {};
        ASSERT_EQ(m_riff.Read(chunk, buf, sizeof buf), 4u);
        EXPECT_EQ(Bytes(buf, buf + 4), (Bytes{1, 2, 3, 4}));
        EXPECT_TRUE(m_riff.Ascend(chunk));
        EXPECT_FALSE(m_riff.Descend(chunk, m_form)) << "nothing lies past the cut";
    }
}

TEST_F(RiffTest, ParentSmallerThanTheFileBoundsItsChildren) {
    // The RIFF size stops before "data": the chunk lies in the file but not in the form.
    const Bytes fmt = Chunk("fmt ", Fmt(1, 22050, 16));
    // 4 bytes of form type plus the 24-byte "fmt " chunk make 28, so the form ends exactly where
    // the "data" header begins.
    OpenWave(Riff("WAVE", {fmt, Chunk("data", {1, 2, 3, 4})}, 4 + int64_t(fmt.size())));
    RIFFCHUNK chunk;
    ASSERT_TRUE(m_riff.Descend(chunk, m_form));
    ASSERT_TRUE(m_riff.Ascend(chunk));
    EXPECT_FALSE(m_riff.FindChunk(chunk, m_form, RiffFourCC("data")));
}

TEST_F(RiffTest, RiffSizeBeyondTheFileIsCutToTheFile) {
    Bytes bytes = Riff("WAVE", {Chunk("data", {1, 2, 3, 4})}, 1000);
    OpenWave(bytes);
    // dataEnd is an offset from the start of the file, so it can be compared with the file size:
    // 24 here, although the header claims 1000.
    EXPECT_EQ(m_form.dataEnd, int64_t(bytes.size()));
    RIFFCHUNK data;
    ASSERT_TRUE(m_riff.FindChunk(data, m_form, RiffFourCC("data")));
    EXPECT_EQ(data.cksize, 4u);
}

TEST_F(RiffTest, TruncatedHeaderInsideTheFormIsRefused) {
    Bytes bytes = Riff("WAVE", {Chunk("fmt ", Fmt(1, 22050, 16))});
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a', 4});  // five bytes of a header
    // The form size is made to include the five stray bytes, so the refusal is due to the
    // incomplete 8-byte header and not to the end of the form. The size stays below 256, so one
    // byte is enough.
    bytes[4] = uint8_t(bytes.size() - 8);
    OpenWave(bytes);
    RIFFCHUNK chunk;
    ASSERT_TRUE(m_riff.Descend(chunk, m_form));
    ASSERT_TRUE(m_riff.Ascend(chunk));
    EXPECT_FALSE(m_riff.Descend(chunk, m_form));
}

TEST_F(RiffTest, OddLastChunkWithoutItsPadByteStillAscends) {
    Bytes bytes = Riff("WAVE", {Chunk("data", {1, 2, 3})});
    bytes.pop_back();  // the pad byte
    bytes[4] = uint8_t(bytes.size() - 8);
    OpenWave(bytes);
    RIFFCHUNK data;
    ASSERT_TRUE(m_riff.Descend(data, m_form));
    uint8_t buf[4];
    EXPECT_EQ(m_riff.Read(data, buf, sizeof buf), 3u);
    // The pad byte would lie one past the end of the file. Ascend accepts that, and the next
    // Descend reports that nothing is left.
    EXPECT_TRUE(m_riff.Ascend(data));
    EXPECT_FALSE(m_riff.Descend(data, m_form));
}

}  // namespace
