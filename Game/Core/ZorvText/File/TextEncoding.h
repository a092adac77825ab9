#pragma once

#include "ZorvStandard/Types.h"

#include <string_view>
#include <vector>

namespace Zorv {

inline constexpr std::string_view kUTF8ByteOrderMark = "\xEF\xBB\xBF";

/// Replaces `out` with the bytes of a text file, less a UTF-8 byte-order mark, and a terminator. The bytes
/// are not validated. UTF-16 with a mark is refused: an error is logged and `out` stays as it was.
bool BufferToUTF8(const void* data, uint32 size, std::vector<char>& out);

} // namespace Zorv
