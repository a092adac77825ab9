#pragma once

#include "ZorvStandard/Types.h"

#include <string>

namespace Zorv {

/// Read as a little-endian 32-bit word, this is the 0xAARRGGBB of Color::ToPacked.
struct PackedColor {
    uint8 b = 0;
    uint8 g = 0;
    uint8 r = 0;
    uint8 a = 0;

    static const PackedColor Black, Grey80, Grey200, White, Red, Green, Blue, Yellow, Cyan;

    constexpr bool operator==(const PackedColor&) const = default;

    /// 0x00RRGGBB.
    constexpr uint32 ToRGB() const { return uint32{r} << 16 | uint32{g} << 8 | b; }
    /// Red, green and blue, as in "01ff0a".
    std::string ToHexString() const;
    /// Red, green and blue, as in "1 255 10".
    std::string ToDecimalString() const;
};

inline constexpr PackedColor PackedColor::Black = {0, 0, 0, 255};
inline constexpr PackedColor PackedColor::Grey80 = {80, 80, 80, 255};
inline constexpr PackedColor PackedColor::Grey200 = {200, 200, 200, 255};
inline constexpr PackedColor PackedColor::White = {255, 255, 255, 255};
inline constexpr PackedColor PackedColor::Red = {0, 0, 255, 255};
inline constexpr PackedColor PackedColor::Green = {0, 255, 0, 255};
inline constexpr PackedColor PackedColor::Blue = {255, 0, 0, 255};
inline constexpr PackedColor PackedColor::Yellow = {0, 255, 255, 255};
inline constexpr PackedColor PackedColor::Cyan = {255, 255, 0, 255};

static_assert(sizeof(PackedColor) == 4 && std::is_trivially_copyable_v<PackedColor>);

/// Two lower-case digits.
std::string ByteToHexString(uint8 value);

} // namespace Zorv
