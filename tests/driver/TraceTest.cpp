// The trace line: exact layout, nulls for what the game does not report, and
// the sound events of the pass.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/Trace.h"

namespace {
// Formats one line into a buffer large enough for the small cases here. Without sounds it passes a
// null pointer and a count of 0, so the formatter must not read the array then.
std::string Format(int32_t pass, const PassProbe& probe, const std::vector<SoundRecord>& sounds = {}) {
    char buf[2048];
    const size_t n = Trace_FormatLine(buf, sizeof buf, pass, probe, sounds.empty() ? nullptr : sounds.data(),
                                              sounds.size());
    // The length returned leaves out the terminator. It equals strlen only while the line fits,
    // which the small buffer test below relies on.
    EXPECT_EQ(n, std::strlen(buf));
    return buf;
}
}  // namespace

TEST(Trace, AnEmptyProbeIsAllNull) {
    EXPECT_EQ(Format(1, PassProbe()),
              "{\"pass\":1,\"frame\":null,\"state\":null,\"level\":null,\"levelIndex\":null,\"score\":null,"
              "\"lives\":null,\"pillsLeft\":null,\"bonus\":null,\"player\":null,\"ghosts\":[null,null,null,null],"
              "\"mouse\":null,\"sounds\":[]}\n");
}

TEST(Trace, AFullProbeWithSounds) {
    PassProbe p;
    p.frame = 120;
    p.state = 6;
    p.level = 2;
    p.levelIndex = 1;
    p.score = 1234567;
    p.lives = 3;
    // 0 and -1 are real values and must be printed as numbers; only PROBE_NULL becomes null.
    p.pillsLeft = 0;
    p.bonus = -1;
    // The player is printed with its first four values, so the two nulls at the end do not appear;
    // a ghost is printed with all six.
    p.player = ActorProbe{260, 340, 4, 2, PROBE_NULL, PROBE_NULL};
    for (int i = 0; i < 4; ++i) p.ghosts[i] = ActorProbe{100 + i, 200, i, 0, i == 2, 0};
    p.mouseX = 0;
    p.mouseY = 479;
    EXPECT_EQ(Format(42, p, {{3, SND_EVENT_START}, {17, SND_EVENT_RESUME}, {3, SND_EVENT_STOP}}),
              "{\"pass\":42,\"frame\":120,\"state\":6,\"level\":2,\"levelIndex\":1,\"score\":1234567,\"lives\":3,"
              "\"pillsLeft\":0,\"bonus\":-1,\"player\":[260,340,4,2],"
              "\"ghosts\":[[100,200,0,0,0,0],[101,200,1,0,0,0],[102,200,2,0,1,0],[103,200,3,0,0,0]],"
              "\"mouse\":[0,479],\"sounds\":[[3,\"start\"],[17,\"resume\"],[3,\"stop\"]]}\n");
}

TEST(Trace, NullsInsideArraysAndWholeArrays) {
    PassProbe p;
    // With a position the array stays, and a missing value is a null inside it.
    p.player = ActorProbe{5, 6, PROBE_NULL, PROBE_NULL, PROBE_NULL, PROBE_NULL};
    p.ghosts[1] = ActorProbe{7, 8, 1, 2, PROBE_NULL, 1};
    p.ghosts[3] = ActorProbe{PROBE_NULL, 8, 1, 2, 0, 0};  // no position: no ghost to show
    p.mouseY = 10;                                        // without x the pointer is not shown
    const std::string line = Format(1, p);
    EXPECT_NE(line.find("\"player\":[5,6,null,null],"), std::string::npos) << line;
    EXPECT_NE(line.find("\"ghosts\":[null,[7,8,1,2,null,1],null,null]"), std::string::npos) << line;
    EXPECT_NE(line.find("\"mouse\":null"), std::string::npos) << line;
    PassProbe extremes;
    extremes.score = INT32_MAX;
    // The value next to PROBE_NULL is still a number: -2147483647 has to come out as it is.
    extremes.bonus = PROBE_NULL + 1;
    const std::string big = Format(2147483647, extremes);
    EXPECT_NE(big.find("\"pass\":2147483647,"), std::string::npos);
    EXPECT_NE(big.find("\"score\":2147483647,"), std::string::npos);
    EXPECT_NE(big.find("\"bonus\":-2147483647,"), std::string::npos);
}

TEST(Trace, ASmallBufferIsCutButTheLengthIsWhole) {
    std::vector<SoundRecord> many(300, SoundRecord{18, SND_EVENT_RESUME});
    char big[16384];
    const size_t whole = Trace_FormatLine(big, sizeof big, 9, PassProbe(), many.data(), many.size());
    ASSERT_LT(whole, sizeof big);
    // The last 17 characters are the final sound and the closing brackets, so the long line was
    // written to its end.
    EXPECT_EQ(std::string(big + whole - 17), ",[18,\"resume\"]]}\n");

    char small[32];
    // Filled with X so that a missing terminator would show in the comparison below: 31 characters
    // and a NUL have to fit the 32 bytes.
    std::memset(small, 'X', sizeof small);
    EXPECT_EQ(Trace_FormatLine(small, sizeof small, 9, PassProbe(), many.data(), many.size()), whole);
    EXPECT_EQ(std::string(small), std::string(big, sizeof small - 1));
    // With no buffer at all the call only measures, so a caller can ask for the length first.
    EXPECT_EQ(Trace_FormatLine(nullptr, 0, 9, PassProbe(), many.data(), many.size()), whole);
}
