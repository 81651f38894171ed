// The decimal text helper.
#include "game/IntToString.h"

#include <gtest/gtest.h>

#include <climits>

// Checks IntToString against a table with both ends of int32_t; INT32_MIN matters because its
// negation does not fit the type.
TEST(IntToString, WritesDecimalText) {
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {{0, "0"}, {7, "7"}, {10, "10"}, {12345, "12345"}, {-42, "-42"},
                 {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const auto& c : cases) EXPECT_EQ(IntToString(c.value), c.text) << c.value;
}
