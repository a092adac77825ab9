#pragma once

#include "ZorvPlatform/Descriptor.h"

#include <optional>
#include <string_view>

namespace Zorv::Platform {

/// Reads one of the kernel's text files without allocating, so it also serves after a crash. A text that
/// it returns is valid until the next call. A file that cannot be read has no lines.
class LineReader {
public:
    explicit LineReader(const char* path);

    /// The next line without its end. One that is longer than the buffer comes in pieces.
    std::optional<std::string_view> Next();

    /// The value of the next line of the form "name: value"; empty when there is none.
    std::string_view FindValue(std::string_view name);

private:
    UniqueDescriptor mFile;
    char mBuffer[8192];
    std::string_view mUnread;
};

} // namespace Zorv::Platform
