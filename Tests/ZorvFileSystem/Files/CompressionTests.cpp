/*
 * Each wrapper goes through Convert, which hands it blocks of exact size and pairs its result with
 * its output, so that one comparison checks both. The gzip tests run against the gzip program in
 * both directions, and InflateThroughAFile lets the file reader share the cases of GunzipBuffer.
 * The LZF tests build and strip the size prefix by hand to tie the plain and prefixed calls
 * together.
 */
#include "Fixtures.h"
#include "Support/ZipBuilder.h"
#include "ZorvFileSystem/Compression/Gzip.h"
#include "ZorvFileSystem/Compression/Lzf.h"

namespace Zorv {
namespace {

using namespace Testing;

/// A wrapper's result, and its output cut to the length that it reported.
template <typename Wrapper>
auto Convert(Wrapper wrapper, std::string_view input, std::size_t capacity) {
    // Blocks of the exact sizes, so that the address sanitizer sees any step beyond them.
    const std::vector<uint8> source(input.begin(), input.end());
    const auto dest = std::make_unique<uint8[]>(capacity);
    // Carries the capacity in and the output's length back out. A wrapper may report more than the
    // capacity when it asks for a larger block, hence the minimum below.
    auto length = static_cast<uint32>(capacity);
    const auto result = wrapper(dest.get(), length, source.data(), static_cast<uint32>(source.size()));
    return std::pair(result, std::string(dest.get(), dest.get() + std::min<std::size_t>(length, capacity)));
}

int InflateThroughAFile(uint8* dest, uint32& destLength, const uint8* source, uint32 sourceLength) {
    WriteFile("packed", {reinterpret_cast<const char*>(source), sourceLength});
    // The temporary pointer lives until the end of the full expression, so the file stays open
    // during the call.
    return InflateFile(std::unique_ptr<File::IFile>(File::Open("packed", "rb")).get(), dest, destLength);
}

TEST(Gzip, AgreesWithTheGzipProgram) {
    // The last takes InflateFile three passes.
    for (const std::string& content : {std::string(), RandomBytes(50'000, 4), RandomBytes(2'500'000)}) {
        // Even empty content packs to a header and a trailer, so the capacity has to exceed the
        // input's size.
        const auto [result, ours] = Convert(GzipBuffer, content, content.size() + 1000);
        EXPECT_EQ(result, 0);
        WriteFile("ours.gz", ours);
        EXPECT_TRUE(RunCommand("gzip -dc ours.gz") == content);

        WriteFile("plain", content);
        const std::string theirs = RunCommand("gzip -c plain");
        const std::pair expected(0, content);
        EXPECT_TRUE(Convert(GunzipBuffer, theirs, content.size()) == expected);
        // The 9 spare bytes show that the reported length is that of the content, not the
        // capacity.
        EXPECT_TRUE(Convert(InflateThroughAFile, theirs, content.size() + 9) == expected);
        EXPECT_TRUE(Convert(InflateThroughAFile, ZlibStream(content), content.size()) == expected);
    }
}

TEST(Gzip, ReadsOnlyTheFirstOfConcatenatedMembers) {
    WriteFile("first", "The first member");
    WriteFile("second", "and the second");
    const std::string both = RunCommand("gzip -c first") + RunCommand("gzip -c second");
    WriteFile("both.gz", both);
    ASSERT_EQ(RunCommand("gzip -dc both.gz"), "The first memberand the second");
    // Both texts need 16 + 14 = 30 bytes, so with room for 100 it is not a lack of space that ends
    // the output after the first.
    for (const auto unpack : {GunzipBuffer, InflateThroughAFile})
        EXPECT_EQ(Convert(unpack, both, 100), std::pair(0, std::string("The first member")));
}

TEST(Gzip, TellsASmallBufferFromBadInput) {
    const std::string content = RandomBytes(1000, 4);
    const std::string packed = Convert(GzipBuffer, content, 1000).second;
    EXPECT_EQ(Convert(GzipBuffer, content, packed.size() - 1).first, -5);
    EXPECT_EQ(Convert(GunzipBuffer, ZlibStream(content), 1000).first, -3);
    for (const auto unpack : {GunzipBuffer, InflateThroughAFile}) {
        EXPECT_EQ(Convert(unpack, packed, 999).first, -5);
        // Room for 1000 bytes rules out -5 here. The last two cases lose the final byte and have
        // the CRC zeroed, which starts 8 bytes before the end of a gzip member.
        for (const std::string& bad : {content, std::string(), packed.substr(0, packed.size() - 1),
                                       Patched(packed, packed.size() - 8, uint32{})})
            EXPECT_EQ(Convert(unpack, bad, 1000).first, -3);
    }
}

TEST(Lzf, RestoresItsInputWithAndWithoutThePrefix) {
    const std::string content = RandomBytes(5000, 2);
    const auto [fits, bare] = Convert(LzfCompress, content, 5000);
    ASSERT_TRUE(fits);
    const std::string prefixed = Pack(uint32{5000}) + bare;
    EXPECT_EQ(Convert(LzfDecompress, bare, 6000), std::pair(true, content));
    EXPECT_EQ(Convert(LzfDecompressWithSize, prefixed, 5000), std::pair(true, content));

    const std::string ours = Convert(LzfCompressWithSize, content, 5000).second;
    EXPECT_EQ(ours.substr(0, 4), Pack(uint32{5000}));
    EXPECT_EQ(Convert(LzfDecompress, ours.substr(4), 5000), std::pair(true, content));

    char small[10];
    // Too small a block and a null one both fail, yet set the length to the 5000 bytes needed,
    // even where 9999 was passed in.
    for (auto [dest, length] : {std::pair<void*, uint32>(small, sizeof small), {nullptr, 9999}}) {
        EXPECT_FALSE(LzfDecompressWithSize(dest, length, prefixed.data(), prefixed.size()));
        EXPECT_EQ(length, 5000u);
    }

    const std::pair failure(false, std::string());
    EXPECT_EQ(Convert(LzfDecompress, bare, 4999), failure);
    // The prefix must match exactly: 5001 is refused for a stream that yields 5000, although 6000
    // bytes are free.
    EXPECT_EQ(Convert(LzfDecompressWithSize, Patched(prefixed, 0, uint32{5001}), 6000), failure);
    // As input, 0 and 3 bytes cut the prefix short, 4 leave no data after it and 20 end within the
    // data.
    for (const std::size_t size : {0, 3, 4, 20}) {
        EXPECT_EQ(Convert(LzfCompressWithSize, content, size), failure) << size;
        EXPECT_EQ(Convert(LzfDecompressWithSize, prefixed.substr(0, size), 5000), failure) << size;
    }
}

} // namespace
} // namespace Zorv
