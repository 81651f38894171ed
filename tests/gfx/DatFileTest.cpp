/*
 * Pins down how data file text becomes a number and where a value starts after '=', on literal
 * strings with no file served.
 */
#include "gfx/DatFile.h"

#include "GfxFixture.h"

namespace {

TEST(DatFileTest, NumbersFollowAtoiRulesWithoutOverflow) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"42", 42}, {"  \t-17xyz", -17}, {"+8", 8}, {"", 0}, {"abc", 0}, {"- 5", 0}, {" 3 frames", 3},
        {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"99999999999999999999999999", INT32_MAX}, {"-99999999999999999999999999", INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, DatToInt(c.text)) << '"' << c.text << '"';
    const char bounded[] = "12345";
    // The end pointer stops the scan after three digits, although 45 follows in the same string.
    EXPECT_EQ(123, DatToInt(bounded, bounded + 3));
    EXPECT_STREQ(" 12", DatValue("count= 12"));
    EXPECT_STREQ("b=c", DatValue("a=b=c"));
    EXPECT_STREQ("12", DatValue("12"));
}

}  // namespace
