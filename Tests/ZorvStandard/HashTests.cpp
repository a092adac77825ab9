/*
 * Pins the hash functions to fixed results, because a changed value would break whatever compares
 * or stores them. Known vectors come first, then inputs with bytes above 0x7F, then the functions
 * that build a hash from pieces, which must agree with hashing the joined text. MD5 is fed in
 * chunks of several sizes and compared with known digests and the md5sum command.
 */
#include "Support/Bytes.h"
#include "Support/Files.h"
#include "Support/Processes.h"
#include "ZorvStandard/SystemHooks/HashFunctions.h"
#include "ZorvStandard/SystemHooks/MD5.h"

#include <gtest/gtest.h>

#include <random>

namespace Zorv {
namespace {

TEST(Hashes, GivePublishedValues) {
    EXPECT_EQ(CRC32String("123456789"), 0xCBF43926u);
    EXPECT_EQ(FNV1HashNoCase(""), 0x811C9DC5u);
    EXPECT_EQ(FNV1HashNoCase("FooBar"), 0x31F0B262u);
    EXPECT_EQ(FNV1aHashString("foobar", kFNVOffsetBasis), 0xBF9CF968u);
    EXPECT_EQ(ELFHash("printf", 6), 0x077905A6u);
    // IntegerHash XORs its input with 0xDEADBEEF before the generator step, so the XOR here
    // cancels it and the seed itself reaches the step.
    for (const uint32 seed : {1u, 127773u, 0x7FFFFFFEu})
        EXPECT_EQ(IntegerHash()(seed ^ 0xDEADBEEF), std::minstd_rand0(seed)());
    // The step maps 0 to 0, which the generator never meets.
    EXPECT_EQ(IntegerHash()(0xDEADBEEF), 0u);
}

// The expected values were computed with Python's integers and its zlib.
TEST(Hashes, WidenHighBytesEachInItsOwnWay) {
    const char text[] = "Caf\xE9 Au Lait\xFF";
    EXPECT_EQ(HashNoCase(text), 0x53392712u);
    EXPECT_EQ(FNV1HashNoCase(text), 0x5ED859E1u);
    EXPECT_EQ(FNV1aHash(text, sizeof text - 1, 7), 0xFDC13A2Bu);
    EXPECT_EQ(ELFHash(text, sizeof text - 1), 0x0ED6D5FFu);
    EXPECT_EQ(ELFHashNoCase(text), 0x0E26D6DFu);
    EXPECT_EQ(CRC32String(text), 0x2EA6DDD4u);
    EXPECT_EQ(StringHash()(text), 0x7FFC6AF3u);
    EXPECT_EQ(IntegerHash()(7), 0x60D06040u);

    uint32 state = kFNVOffsetBasis;
    EXPECT_EQ(FNV1HashAppendBytes(state, text, sizeof text - 1), 0x84C86381u);
}

TEST(Hashes, PiecesHashLikeTheWhole) {
    EXPECT_EQ(HashNoCaseJoin("Video", '*', "WIDTH"), HashNoCase("video*width"));
    EXPECT_EQ(HashNoCaseConcat("Vid", "eo"), HashNoCase("video"));
    // The pieces are folded to one case but the separator is not, so 'X' gives a different hash
    // than "x" inside the text.
    EXPECT_NE(HashNoCaseJoin("a", 'X', "b"), HashNoCase("axb"));
    EXPECT_EQ(HashNoCaseJoin(nullptr, '*', "b"), 0u);
    // The suffix is widened with its sign: 0xE9 is -23 as a signed char, hence 0xFFFFFFE9.
    EXPECT_EQ(HashNoCaseWithSuffix("", '\xE9'), 0xFFFFFFE9u);

    uint32 state = kFNVOffsetBasis;
    FNV1HashAppendNoCase(state, 'F');
    // A piece ends at its length or its terminator, whichever comes first: 2 takes "OO" and leaves
    // the Z, while 99 stops after "bar". The state carries over between calls.
    FNV1HashAppendNoCase(state, "OOZ", 2);
    EXPECT_EQ(FNV1HashAppendNoCase(state, "bar", 99), FNV1HashNoCase("foobar"));
}

std::string MD5Of(std::string_view bytes, std::size_t step) {
    MD5Context context;
    MD5Init(context);
    // The last piece may be shorter: 14 bytes in steps of 3 go in as 3, 3, 3, 3 and 2. An empty
    // input makes no update at all, and step must not be 0.
    for (std::size_t offset = 0; offset < bytes.size(); offset += step)
        MD5Update(context, &bytes[offset], static_cast<uint_size>(std::min(step, bytes.size() - offset)));
    MD5Final(context);
    char hex[33];
    MD5ToHex(context.digest, hex);
    return hex;
}

TEST(Hashes, MD5AgreesWithItsStandardAndWithMd5sum) {
    EXPECT_EQ(MD5Of("", 1), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(MD5Of("message digest", 3), "F96B697D7CB7938D525A2F31AAF161D0");

    // Padding needs one byte plus an 8-byte length, so 55 bytes just fill a 64-byte block and 56
    // spill into another. 120 does the same one block later.
    for (const std::size_t size : {55, 56, 63, 64, 65, 120, 10'000}) {
        const std::string bytes = Testing::RandomBytes(size);
        Testing::WriteFile("data", bytes);
        // The first 32 characters are the digest, before the file name. md5sum prints lowercase
        // and MD5ToHex uppercase, so the comparison ignores case.
        const std::string expected = Testing::RunCommand("md5sum data").substr(0, 32);
        for (const std::size_t step : {7, 200})
            EXPECT_STRCASEEQ(MD5Of(bytes, step).c_str(), expected.c_str()) << size;
    }
}

} // namespace
} // namespace Zorv
