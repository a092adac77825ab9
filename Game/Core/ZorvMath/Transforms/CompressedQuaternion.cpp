/*
 * Packs a unit quaternion by dropping its greatest component and storing the other three as 15-bit
 * fields, and rebuilds the dropped one from the unit length.
 */
#include "ZorvMath/Transforms/CompressedQuaternion.h"

#include "ZorvStandard/Numeric.h"

namespace Zorv {
namespace {

constexpr uint32 kFieldBits = 15;
constexpr int32 kFieldMax = (1 << kFieldBits) - 1;
/// No component but the greatest can exceed this.
constexpr float kComponentMax = 0.70710677f;

uint32 OmittedComponent(const Quaternion& q) {
    // The order settles ties, and so is part of the format.
    uint32 greatest = 1;
    // Only a strictly greater magnitude wins: with four equal components y is omitted.
    for (const uint32 i : {2, 3, 0}) {
        if (std::abs(q[i]) > std::abs(q[greatest]))
            greatest = i;
    }
    return greatest;
}

uint64 ToField(float component) {
    // Multiplying by kComponentMax divides by the width of the range, as 2 * 0.7071 * 0.7071 is 1.
    // So a component of 0 scales to 16383.5.
    const float scaled = (component + kComponentMax) * kComponentMax * kFieldMax;
    return std::clamp(SaturatingCast<int32>(scaled), 0, kFieldMax);
}

float FromField(uint64 field) {
    return static_cast<float>(field) / kFieldMax * (2 * kComponentMax) - kComponentMax;
}

} // namespace

CompressedQuaternion& CompressedQuaternion::Compress(CompressedQuaternion& out, const Quaternion& q) {
    const uint32 omitted = OmittedComponent(q);
    // Negating all components keeps the rotation and makes the omitted one positive, as Decompress
    // assumes.
    const float sign = q[omitted] < 0 ? -1 : 1;
    uint64 bits = omitted;
    for (uint32 i = 0; i < 4; ++i) {
        if (i != omitted)
            bits = bits << kFieldBits | ToField(q[i] * sign);
    }
    out.words = {static_cast<uint16>(bits), static_cast<uint16>(bits >> 16), static_cast<uint16>(bits >> 32)};
    return out;
}

Quaternion& CompressedQuaternion::Decompress(Quaternion& out) const {
    const uint64 bits = ToUInt64();
    uint32 shift = 3 * kFieldBits;
    const uint32 omitted = bits >> shift & 3;
    out = Quaternion::Zero;
    for (uint32 i = 0; i < 4; ++i) {
        if (i != omitted) {
            shift -= kFieldBits;
            out[i] = FromField(bits >> shift & kFieldMax);
        }
    }
    // Needs the omitted entry to be 0 still. The limit is for arbitrary bits: the squares of three
    // full fields add up to 1.5.
    out[omitted] = Root(std::max(0.0f, 1 - out.LengthSquared()));
    return out;
}

} // namespace Zorv
