/*
 * Replays the generator with a separate model of its 55-word state, then checks that two random
 * sources spread evenly over a range. Both generators keep global state, so each test seeds before
 * drawing.
 */
#include "ZorvMath/Random.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Zorv {
namespace {

/// Drawn by a static initialiser, and so before any call of Seed.
const uint32 gFirstDraw = Random::NextInt(UINT32_MAX);

TEST(Random, TheSeedFixesTheSequence) {
    for (const uint32 seed : {0u, 54u, 0xFFFFFFFFu, 161803398u}) {
        auto words = Random::SeedTable;
        std::rotate(words.begin(), words.begin() + seed % 55, words.end());
        for (uint32& word : words)
            word ^= seed;

        Random::Seed(seed);
        for (uint32 step = 1; step < 500; ++step) {
            // Read before the update, because both indices can coincide: at step 12, (31 + 36) %
            // 55 is 12.
            const uint32 source = words[(31 + 3 * step) % 55];
            const uint32 value = words[step % 55] ^= source * 32 + source / 4 + 5440;
            const auto unit = static_cast<float>(value % UINT32_MAX / 4294967296.0);
            // A zero limit must not advance the state, or the draw below would be one step ahead.
            ASSERT_EQ(Random::NextInt(0), 0u);
            if (step % 3 == 0)
                ASSERT_EQ(Random::NextInt(step), value % step);
            else if (step % 3 == 1)
                ASSERT_EQ(Random::NextUnit(), unit);
            else
                ASSERT_EQ(Random::NextRange(-3, 5), unit * 8 - 3);
        }
    }
    Random::Seed(161803398);
    EXPECT_EQ(Random::NextInt(UINT32_MAX), gFirstDraw);
}

TEST(Random, BothSourcesFillTheirRangeEvenly) {
    Random::Seed(1);
    std::srand(1);
    for (const auto draw : {Random::NextRange, RandomFloat}) {
        std::array<int, 10> counts{};
        for (int i = 0; i < 100'000; ++i) {
            const float value = draw(-4, 6);
            ASSERT_TRUE(value >= -4 && value <= 6) << value;
            // Rounding to float can yield exactly 6, whose bucket would be 10, so it joins the
            // last.
            ++counts[std::min(static_cast<int>(value + 4), 9)];
        }
        for (const int count : counts)
            EXPECT_NEAR(count, 10'000, 400);
    }
}

} // namespace
} // namespace Zorv
