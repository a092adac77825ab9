#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace Zorv::Platform {

using CrcBlock = std::array<std::uint8_t, 64>;

/// Shortens the work of a CRC-32 (that of zlib) with the processor's carry-less multiplication: makes
/// `folded` a block with the same CRC as the first so many of `bytes`, and returns how many. 0 when the
/// processor cannot, or there is less than a block.
std::size_t FoldForCrc32(std::span<const std::uint8_t> bytes, CrcBlock& folded);

} // namespace Zorv::Platform
