#pragma once

#include "ZorvStandard/Types.h"

#include <array>

namespace Zorv {

/// How four 8-bit channels are packed into a pixel. A channel of 0 bits is not stored.
struct PixelFormat {
    /// The rows of PixelFormatTable, named from the highest bits down. X stands for unused bits.
    enum Index {
        R8G8B8,
        A8R8G8B8,
        X8R8G8B8,
        R5G6B5,
        X1R5G5B5,
        A1R5G5B5,
        A4R4G4B4,
        R3G3B2,
        A8,
        A8R3G3B2,
        X4R4G4B4,
        kCount
    };

    uint32 bitsPerPixel;
    uint32 bytesPerPixel;
    uint32 alphaBits, redBits, greenBits, blueBits;
    uint32 alphaShift, redShift, greenShift, blueShift;
    uint32 allBitsMask;
    uint32 colourMask;

    /// Keeps the high bits of each channel. A channel above 255 spills into its neighbour.
    uint32 (*pack)(uint32 a, uint32 r, uint32 g, uint32 b);
    /// Fills the low bits with zeros, so a full 5-bit field gives 248 and a missing channel 0.
    void (*unpack)(uint32 pixel, uint32& a, uint32& r, uint32& g, uint32& b);
};

extern const std::array<PixelFormat, PixelFormat::kCount> PixelFormatTable;

} // namespace Zorv
