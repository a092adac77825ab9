#pragma once

#include "ZorvStandard/Types.h"

#include <bit>

// Four floats in one vector register, for the few operations whose speed matters most. These are the
// compiler's own vectors, so they serve on every processor and round exactly as scalar code does.

namespace Zorv::Detail {

using Lanes = float __attribute__((vector_size(4 * sizeof(float))));

/// Lanes 0 to 3 are those of `a`, 4 to 7 those of `b`.
template <int... kLanes>
Lanes Shuffle(Lanes a, Lanes b) {
    return __builtin_shufflevector(a, b, kLanes...);
}

template <int... kLanes>
Lanes Shuffle(Lanes a) {
    // Plain x86-64 shuffles integers into another register, but floats only in place, after a copy.
    using Words = int32 __attribute__((vector_size(sizeof(Lanes))));
    const auto words = std::bit_cast<Words>(a);
    return std::bit_cast<Lanes>(__builtin_shufflevector(words, words, kLanes...));
}

} // namespace Zorv::Detail
