#pragma once

#include "ZorvStandard/Types.h"

#include <array>

namespace Zorv {

/// The cipher's state before a key is mixed in: the fraction of pi, 32 bits to a word, running through the
/// P-array and on through the four S-boxes.
extern const std::array<uint32, 18> kBlowfishInitialP;
extern const std::array<uint32, 4 * 256> kBlowfishInitialS;

} // namespace Zorv
