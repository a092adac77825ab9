/*
 * Builds a constant table of pixel formats. Each Layout derives shifts and masks from four field
 * widths and supplies the Pack and Unpack whose addresses go into its entry. Channels are 8-bit
 * values on the outside, and narrower fields drop their low bits.
 */
#include "ZorvMath/Colors/PixelFormat.h"

namespace Zorv {
namespace {

// Shifted in 64 bits, since a count of 32 would be undefined in a 32-bit shift; here it gives
// 0xFFFFFFFF.
constexpr uint32 LowBits(uint32 count) {
    return static_cast<uint32>((uint64{1} << count) - 1);
}

struct Field {
    uint32 bits;
    uint32 shift;

    // Expects a channel of at most 255; more could spill into the next field. With 5 bits at shift
    // 11, 255 becomes 31 and then 0xF800.
    constexpr uint32 Pack(uint32 channel) const { return channel >> (8 - bits) << shift; }
    // The dropped bits come back as 0, so 31 in 5 bits gives 248, not 255. A field of width 0
    // reads as 0.
    constexpr uint32 Unpack(uint32 pixel) const { return (pixel >> shift & LowBits(bits)) << (8 - bits); }
};

/// In every format the fields lie side by side, with blue at the bottom.
template <uint32 kAlphaBits, uint32 kRedBits, uint32 kGreenBits, uint32 kBlueBits>
struct Layout {
    static constexpr Field kBlue = {kBlueBits, 0};
    static constexpr Field kGreen = {kGreenBits, kBlueBits};
    static constexpr Field kRed = {kRedBits, kGreen.shift + kGreenBits};
    static constexpr Field kAlpha = {kAlphaBits, kRed.shift + kRedBits};

    static uint32 Pack(uint32 a, uint32 r, uint32 g, uint32 b) {
        return kAlpha.Pack(a) | kRed.Pack(r) | kGreen.Pack(g) | kBlue.Pack(b);
    }

    static void Unpack(uint32 pixel, uint32& a, uint32& r, uint32& g, uint32& b) {
        a = kAlpha.Unpack(pixel);
        r = kRed.Unpack(pixel);
        g = kGreen.Unpack(pixel);
        b = kBlue.Unpack(pixel);
    }

    // The size is given apart from the widths because a pixel may have unused bits: X1R5G5B5 uses
    // 15 of 16, and both masks are 0x7FFF.
    static constexpr PixelFormat InBytes(uint32 bytes) {
        return {.bitsPerPixel = 8 * bytes,
                .bytesPerPixel = bytes,
                .alphaBits = kAlphaBits,
                .redBits = kRedBits,
                .greenBits = kGreenBits,
                .blueBits = kBlueBits,
                .alphaShift = kAlpha.shift,
                .redShift = kRed.shift,
                .greenShift = kGreen.shift,
                .blueShift = kBlue.shift,
                .allBitsMask = LowBits(kAlpha.shift + kAlphaBits),
                .colourMask = LowBits(kAlpha.shift),
                .pack = Pack,
                .unpack = Unpack};
    }
};

} // namespace

constinit const std::array<PixelFormat, PixelFormat::kCount> PixelFormatTable = {
    Layout<0, 8, 8, 8>::InBytes(3), // R8G8B8
    Layout<8, 8, 8, 8>::InBytes(4), // A8R8G8B8
    Layout<0, 8, 8, 8>::InBytes(4), // X8R8G8B8
    Layout<0, 5, 6, 5>::InBytes(2), // R5G6B5
    Layout<0, 5, 5, 5>::InBytes(2), // X1R5G5B5
    Layout<1, 5, 5, 5>::InBytes(2), // A1R5G5B5
    Layout<4, 4, 4, 4>::InBytes(2), // A4R4G4B4
    Layout<0, 3, 3, 2>::InBytes(1), // R3G3B2
    Layout<8, 0, 0, 0>::InBytes(1), // A8
    Layout<8, 3, 3, 2>::InBytes(2), // A8R3G3B2
    Layout<0, 4, 4, 4>::InBytes(2), // X4R4G4B4
};

} // namespace Zorv
