/*
 * Checks the conversions between floating-point colours, packed 32-bit colours and the bit layouts
 * of pixel formats. The first two tests compare with values written out by hand. The last one
 * expands each format's name into a string with one letter per bit, derives the masks and shifts
 * from it, and then packs and unpacks random channels beside a bit-by-bit model.
 */
#include "ZorvMath/Colors/Color.h"

#include "Samples.h"
#include "ZorvMath/Colors/PackedColor.h"
#include "ZorvMath/Colors/PixelFormat.h"

#include <map>

namespace Zorv {
namespace {

using namespace Testing;

TEST(Colors, PackingCutsAndWraps) {
    // Channels are multiplied by 255, cut to whole numbers and reduced to their low byte: 0.5
    // gives 127.5 and so 0x7F, 1.2 gives 306 and so 0x32, -0.1 gives -25 and so 0xE7.
    const std::pair<Color, uint32> cases[] = {
        {{1, 0.5f, 0.25f, 0.1f}, 0x19FF7F3F},
        {{1.2f, -0.1f, 0, 1}, 0xFF32E700},
        {{kNaN, kInfinity, -1e30f, 1e10f}, 0},
        // As a float these bits are a signalling NaN, which must not be changed on its way.
        {{0.51f, 0, 0.005f, 0.5f}, 0x7F820001},
    };
    for (const auto& [color, expected] : cases) {
        // Starting from 1 shows that an expected 0 was really written.
        uint32 word = 1;
        float slot = 1;
        EXPECT_EQ(Color::ToPacked(word, color), expected);
        EXPECT_EQ(word, expected);
        EXPECT_EQ(&Color::ToPacked(slot, color), &slot);
        EXPECT_EQ(std::bit_cast<uint32>(slot), expected);
    }
}

TEST(Colors, PackedColorsAsWordsAndText) {
    const std::pair<PackedColor, uint32> named[] = {
        {PackedColor::Black, 0x000000}, {PackedColor::Grey80, 0x505050}, {PackedColor::Grey200, 0xC8C8C8},
        {PackedColor::White, 0xFFFFFF}, {PackedColor::Red, 0xFF0000},    {PackedColor::Green, 0x00FF00},
        {PackedColor::Blue, 0x0000FF},  {PackedColor::Yellow, 0xFFFF00}, {PackedColor::Cyan, 0x00FFFF}};
    for (const auto& [color, rgb] : named) {
        EXPECT_EQ(color.ToRGB(), rgb);
        EXPECT_EQ(std::bit_cast<uint32>(color), 0xFF000000 | rgb);
    }
    // The members run blue, green, red, alpha, while both texts run red, green, blue and leave
    // alpha out.
    const PackedColor color = {0x0a, 0xff, 0x01, 0x77};
    EXPECT_EQ(color.ToHexString(), "01ff0a");
    EXPECT_EQ(color.ToDecimalString(), "1 255 10");
}

TEST(Colors, EveryPixelFormatIsWhatItsNameSays) {
    const std::string_view names[] = {"R8G8B8",   "A8R8G8B8", "X8R8G8B8", "R5G6B5",   "X1R5G5B5", "A1R5G5B5",
                                      "A4R4G4B4", "R3G3B2",   "A8",       "A8R3G3B2", "X4R4G4B4"};
    ASSERT_EQ(PixelFormatTable.size(), std::size(names));
    Samples samples;
    for (std::size_t row = 0; row < std::size(names); ++row) {
        SCOPED_TRACE(names[row]);
        const PixelFormat& format = PixelFormatTable[row];
        // The channel of each bit, from the highest down.
        std::string layout;
        for (std::size_t i = 0; i < names[row].size(); i += 2)
            layout.append(names[row][i + 1] - '0', names[row][i]);
        const auto maskOf = [&](std::string_view letters) {
            uint32 mask = 0;
            for (const char letter : layout)
                mask = mask << 1 | (letters.find(letter) != letters.npos);
            return mask;
        };
        EXPECT_EQ(format.bitsPerPixel, layout.size());
        EXPECT_EQ(format.bytesPerPixel * 8, layout.size());
        EXPECT_EQ(format.allBitsMask, maskOf("ARGB"));
        EXPECT_EQ(format.colourMask, maskOf("RGB"));
        // Counting the colour bits gives the shift even for a format without alpha: 16 for R5G6B5.
        EXPECT_EQ(format.alphaShift, static_cast<uint32>(std::popcount(maskOf("RGB"))));
        EXPECT_EQ(((1u << format.alphaBits) - 1) << format.alphaShift, maskOf("A"));
        EXPECT_EQ(((1u << format.redBits) - 1) << format.redShift, maskOf("R"));
        EXPECT_EQ(((1u << format.greenBits) - 1) << format.greenShift, maskOf("G"));
        EXPECT_EQ(((1u << format.blueBits) - 1) << format.blueShift, maskOf("B"));

        for (int round = 0; round < 100; ++round) {
            std::map<char, uint32> given, kept, unpacked;
            for (const char letter : {'A', 'R', 'G', 'B'}) {
                given[letter] = samples.Integer(0, 255);
                kept[letter] = 0;
            }
            uint32 pixel = 0;
            for (std::size_t i = 0; i < layout.size(); ++i) {
                // The shift binds tighter than the &, so the n-th bit of a channel, counted from
                // 0, tests 0x80 >> n. Five bits of 0xB7 therefore keep 0xB0.
                const uint32 bit = given[layout[i]] & 0x80 >> (i - layout.find(layout[i]));
                pixel = pixel << 1 | (bit != 0);
                // An X bit adds a zero entry to `given`, but `kept` must not gain one, since maps
                // with different keys are unequal.
                if (bit)
                    kept[layout[i]] |= bit;
            }
            ASSERT_EQ(format.pack(given['A'], given['R'], given['G'], given['B']), pixel);
            // Every bit outside the channels is set, to prove that unpacking ignores it.
            format.unpack(pixel | ~maskOf("ARGB"), unpacked['A'], unpacked['R'], unpacked['G'],
                          unpacked['B']);
            ASSERT_EQ(unpacked, kept);
        }
    }
}

} // namespace
} // namespace Zorv
