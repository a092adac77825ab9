#pragma once

#include <optional>
#include <string>

namespace Zorv {

/// Each text is UTF-8 of at most 1,023 bytes, and empty when the profiler gave none.
struct DisplayAdapter {
    std::string model;
    std::string videoMemory; ///< Such as "512 MB".
    std::string efiVersion;
};

/// The first adapter in the display profiler's XML property list. Empty when the text is no such list or
/// names no adapter.
std::optional<DisplayAdapter> ParseDisplayProfile(const std::string& propertyList);

} // namespace Zorv
