// The game's generator against this machine's C library: a seed must give
// the same games on every machine, and the recorded games were made with
// the GNU C library's rand(). Only the tests may call the C library's.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "core/Random.h"

namespace {

std::vector<uint32_t> SeedsToCompare() {
    // The edges of the seeding arithmetic (0 counts as 1; the multiplicative
    // step's quotient; the signed wrap at 2^31), the seeds the tests and
    // recordings use, and a spread over the whole range.
    std::vector<uint32_t> seeds = {0u,          1u,          2u,          7u,          127773u,     127774u,
                                   2147483646u, 2147483647u, 2147483648u, 2147483649u, 3000000000u, 4294967295u,
                                   20240611u};
    for (uint32_t i = 0; i < 400; ++i) seeds.push_back(i * 2654435761u + 12345u);
    return seeds;
}

TEST(RandomTest, GivesTheCLibrarySequenceForEverySeed) {
    for (uint32_t seed : SeedsToCompare()) {
        std::srand(seed);
        Random_Seed(seed);
        for (int draw = 0; draw < 2000; ++draw) {
            const int expected = std::rand();
            ASSERT_EQ(Random_Next(), expected) << "seed " << seed << ", draw " << draw;
        }
    }
}

TEST(RandomTest, StaysWithTheCLibraryOverALongRun) {
    // Far past the 31 words of state, as a long game draws.
    std::srand(20240611u);
    Random_Seed(20240611u);
    for (int draw = 0; draw < 2000000; ++draw) {
        const int expected = std::rand();
        ASSERT_EQ(Random_Next(), expected) << "draw " << draw;
    }
}

TEST(RandomTest, UnseededIsSeededWithOne) {
    // The maze draws its wall tiles before the game seeds the generator:
    // the untouched generator must be the C library's srand(1). A fresh
    // process (the death test re-runs this binary) holds it untouched.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::srand(1);
            for (int draw = 0; draw < 1000; ++draw)
                if (Random_Next() != std::rand()) std::exit(1);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(RandomRangeTest, IncludesBothBoundsInEitherOrder) {
    Random_Seed(3);
    std::set<int> upward, downward;
    for (int i = 0; i < 400; ++i) {
        upward.insert(RandomRange(1, 4));
        downward.insert(RandomRange(4, 1));
    }
    EXPECT_EQ(upward, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(downward, (std::set<int>{1, 2, 3, 4}));

    bool low = false, high = false;
    for (int i = 0; i < 200000 && !(low && high); ++i) {
        const int v = RandomRange(300, 4000);
        ASSERT_GE(v, 300);
        ASSERT_LE(v, 4000);
        low |= v == 300;
        high |= v == 4000;
    }
    EXPECT_TRUE(low && high);
}

TEST(RandomRangeTest, EqualBoundsConsumeNoRandomNumber) {
    Random_Seed(7);
    EXPECT_EQ(RandomRange(5, 5), 5);
    const int next = Random_Next();
    Random_Seed(7);
    EXPECT_EQ(Random_Next(), next);
}

}  // namespace
