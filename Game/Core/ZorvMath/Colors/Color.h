#pragma once

#include "ZorvStandard/Types.h"

#include <type_traits>

namespace Zorv {

/// The channels are meant to lie in [0, 1].
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    /// Stores and returns 0xAARRGGBB. A channel is scaled by 255 and cut toward zero. One outside [0, 1]
    /// wraps around instead of being clamped; one that is not finite gives 0.
    static uint32 ToPacked(uint32& out, const Color& color);
    /// Stores the same bits in a float, as for a slot of a vertex.
    static float& ToPacked(float& out, const Color& color);
};

static_assert(sizeof(Color) == 4 * sizeof(float) && std::is_trivially_copyable_v<Color>);

} // namespace Zorv
