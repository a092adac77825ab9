/*
 * Provides two separate sources of random numbers. RandomFloat draws from the C library, while the
 * members of Random share `gGenerator`, so Random::Seed has no effect on RandomFloat.
 */
#include "ZorvMath/Random.h"

#include <cstdlib>

namespace Zorv {
namespace {

constexpr uint32 kWordCount = Random::SeedTable.size();

/// Well-mixed constants: the high halves of a 64-bit linear congruential sequence.
constexpr std::array<uint32, kWordCount> MakeSeedTable() {
    std::array<uint32, kWordCount> table{};
    uint64 value = 1;
    for (uint32& word : table) {
        value = value * 6364136223846793005 + 1442695040888963407;
        word = static_cast<uint32>(value >> 32);
    }
    return table;
}

} // namespace

constexpr std::array<uint32, kWordCount> Random::SeedTable = MakeSeedTable();

namespace {

class Generator {
public:
    constexpr explicit Generator(uint32 seed) {
        // Rotates the table by the seed and mixes the seed into each word. The inner remainder
        // keeps the addition from wrapping for large seeds.
        for (uint32 k = 0; k < kWordCount; ++k)
            mWords[k] = Random::SeedTable[(seed % kWordCount + k) % kWordCount] ^ seed;
    }

    uint32 Step() {
        mTarget = (mTarget + 1) % kWordCount;
        mSource = (mSource + 3) % kWordCount;
        const uint32 source = mWords[mSource];
        return mWords[mTarget] ^= (source << 5) + (source >> 2) + 5440;
    }

private:
    std::array<uint32, kWordCount> mWords{};
    uint32 mTarget = 0;
    uint32 mSource = 31;
};

// Built at compile time from the constexpr table, so it is ready before any dynamic initialiser
// draws a number.
constinit Generator gGenerator(Random::kInitialSeed);

} // namespace

float RandomFloat(float a, float b) {
    static_assert(RAND_MAX == 0x7FFFFFFF);
    return static_cast<float>(std::rand()) * 0x1p-31f * (b - a) + a;
}

void Random::Seed(uint32 seed) {
    gGenerator = Generator(seed);
}

uint32 Random::NextInt(uint32 n) {
    return n == 0 ? 0 : gGenerator.Step() % n;
}

float Random::NextUnit() {
    // The largest draw, 2^32 - 2, rounds to 2^32 as a float, which is how 1 comes about.
    return static_cast<float>(NextInt(UINT32_MAX)) * 0x1p-32f;
}

} // namespace Zorv
