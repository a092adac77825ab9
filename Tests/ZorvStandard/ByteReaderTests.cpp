/*
 * Checks that ByteReader decodes unaligned data and stays failed after one step too far, and that
 * SaturatingCast has a result for out-of-range values and NaN.
 */
#include "ZorvStandard/ByteReader.h"

#include "ZorvStandard/Numeric.h"

#include <gtest/gtest.h>

namespace Zorv {
namespace {

using namespace std::string_view_literals;

TEST(ByteReader, ReadsUnalignedValuesAndTexts) {
    // The sv suffix keeps the embedded zero, which a plain C string would end at. The four bytes
    // after the first are little-endian.
    ByteReader reader("\x01\x78\x56\x34\x12name\0rest"sv);
    EXPECT_EQ(reader.Read<uint8>(), 1);
    EXPECT_EQ(reader.Read<uint32>(), 0x12345678u);
    EXPECT_EQ(reader.ReadTerminatedText(), "name");
    EXPECT_TRUE(reader.HasRoomFor(2, 2));
    // 2^63 times 2 wraps to 0 in 64 bits, so a check by plain multiplication would accept it.
    EXPECT_FALSE(reader.HasRoomFor(uint64{1} << 63, 2));
    EXPECT_EQ(reader.ReadText(4), "rest");
    EXPECT_TRUE(reader.Ok());
}

TEST(ByteReader, AStepPastTheEndFailsItForGood) {
    void (*const oversteps[])(ByteReader&) = {
        [](ByteReader& reader) { reader.Read<uint32>(); },
        [](ByteReader& reader) { reader.Seek(4); },
        [](ByteReader& reader) { reader.Skip(UINT64_MAX); },
        [](ByteReader& reader) { reader.ReadTerminatedText(); },
    };
    for (const auto overstep : oversteps) {
        ByteReader reader("abc"sv);
        overstep(reader);
        // Offset 0 is in range, but the earlier failure must stick.
        EXPECT_FALSE(reader.Seek(0));
        EXPECT_EQ(reader.Read<uint8>(), 0);
    }
}

TEST(SaturatingCast, IsDefinedForEveryValue) {
    EXPECT_EQ(SaturatingCast<int32>(-2.9f), -2);
    // This is 2^31, one more than INT32_MAX.
    EXPECT_EQ(SaturatingCast<int32>(2147483648.0f), INT32_MAX);
    EXPECT_EQ(SaturatingCast<int64>(-INFINITY), INT64_MIN);
    EXPECT_EQ(SaturatingCast<uint8>(-1.0), 0);
    EXPECT_EQ(SaturatingCast<int32>(NAN), 0);
}

} // namespace
} // namespace Zorv
