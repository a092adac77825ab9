#pragma once

#include "ZorvStandard/Types.h"

#include <array>

namespace Zorv {

/// A number between `a` and `b`, both included, from the C library's `rand`.
float RandomFloat(float a, float b);

/// The library's own generator: quick and repeatable, and of no use for secrets. Its state is process-wide
/// and has no lock, so call it from one thread at a time.
struct Random {
    /// The state before the first call of Seed is that of this seed.
    static constexpr uint32 kInitialSeed = 161803398;
    /// What Seed fills the state from. Every sequence depends on these values.
    static const std::array<uint32, 55> SeedTable;

    static void Seed(uint32 seed);

    /// In [0, n). For an `n` of 0 it returns 0 and draws nothing.
    static uint32 NextInt(uint32 n);
    /// In [0, 1]: rounding can give 1.
    static float NextUnit();
    /// Between `a` and `b`, both included.
    static float NextRange(float a, float b) { return NextUnit() * (b - a) + a; }
};

} // namespace Zorv
