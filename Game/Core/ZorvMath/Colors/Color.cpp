#include "ZorvMath/Colors/Color.h"

#include <cmath>
#include <cstring>

namespace Zorv {
namespace {

uint32 ChannelByte(float channel) {
    const float scaled = channel * 255;
    // A float too large for the integer is a multiple of 256.
    return std::abs(scaled) < 0x1p63f ? static_cast<uint8>(static_cast<int64>(scaled)) : 0;
}

} // namespace

uint32 Color::ToPacked(uint32& out, const Color& color) {
    return out = ChannelByte(color.a) << 24 | ChannelByte(color.r) << 16 | ChannelByte(color.g) << 8 |
                 ChannelByte(color.b);
}

float& Color::ToPacked(float& out, const Color& color) {
    uint32 packed;
    ToPacked(packed, color);
    std::memcpy(&out, &packed, sizeof out);
    return out;
}

} // namespace Zorv
