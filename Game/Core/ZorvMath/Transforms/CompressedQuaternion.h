#pragma once

#include "ZorvMath/Transforms/Quaternion.h"

namespace Zorv {

/// A unit quaternion in 48 bits. Bits 45 and 46 name the component of greatest magnitude, which is left out
/// and taken as positive. The other three follow in the order x, y, z, w, in 15 bits each, with
/// [-1 / sqrt(2), 1 / sqrt(2)] spread over 0 to 32767. Bit 47 is written as 0 and never read.
struct CompressedQuaternion {
    /// The lowest bits first.
    std::array<uint16, 3> words{};

    static CompressedQuaternion& Compress(CompressedQuaternion& out, const Quaternion& q);
    /// Gives the quaternion or its negative, which is the same rotation, within 2e-4 per component.
    Quaternion& Decompress(Quaternion& out) const;

    constexpr uint64 ToUInt64() const { return words[0] | uint64{words[1]} << 16 | uint64{words[2]} << 32; }
};

static_assert(sizeof(CompressedQuaternion) == 6 && std::is_trivially_copyable_v<CompressedQuaternion>);

} // namespace Zorv
