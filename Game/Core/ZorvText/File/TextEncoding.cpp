/*
 * Picks a converter by the byte-order mark at the start of the data. The table is searched in
 * order and the first match is called; UTF-8 and unmarked bytes are copied, marked UTF-16 is
 * refused.
 */
#include "ZorvText/File/TextEncoding.h"

#include "ZorvLogging/Log.h"

#include <algorithm>

namespace Zorv {
namespace {

using Converter = bool (*)(const void* data, uint32 size, std::vector<char>& out);

bool RefuseUTF16(const void*, uint32, std::vector<char>&) {
    Log(kLogError, kLogGroupDBG, "UTF16 is currently not supported as a file format.");
    return false;
}

constexpr Converter UTF16NonNativeToUTF8 = RefuseUTF16;
constexpr Converter UTF16NativeToUTF8 = RefuseUTF16;

bool NoBOMToUTF8(const void* data, uint32 size, std::vector<char>& out) {
    // Widened before adding 1, so that a size of 4294967295 does not wrap to 0. The elements start
    // as zero, which leaves the last one as the terminator.
    std::vector<char> text(std::size_t{size} + 1);
    std::copy_n(static_cast<const char*>(data), size, text.data());
    out = std::move(text);
    return true;
}

bool UTF8BOMToUTF8(const void* data, uint32 size, std::vector<char>& out) {
    constexpr uint32 kMarkSize = kUTF8ByteOrderMark.size();
    // The mark has matched, so size is at least kMarkSize and the subtraction cannot wrap.
    return NoBOMToUTF8(static_cast<const char*>(data) + kMarkSize, size - kMarkSize, out);
}

struct Encoding {
    std::string_view mark;
    Converter convert;
};

constexpr Encoding kEncodings[] = {
    {"\xFE\xFF", UTF16NonNativeToUTF8},
    {"\xFF\xFE", UTF16NativeToUTF8},
    {kUTF8ByteOrderMark, UTF8BOMToUTF8},
    {"", NoBOMToUTF8}, // Matches whatever is left.
};

} // namespace

bool BufferToUTF8(const void* data, uint32 size, std::vector<char>& out) {
    const std::string_view bytes(static_cast<const char*>(data), size);
    const auto matches = [bytes](const Encoding& encoding) { return bytes.starts_with(encoding.mark); };
    return std::ranges::find_if(kEncodings, matches)->convert(data, size, out);
}

} // namespace Zorv
