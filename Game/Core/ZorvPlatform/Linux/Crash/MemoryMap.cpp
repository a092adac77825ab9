/*
 * Turns each line of the kernel's memory map into a Mapping by taking fields off its front, in the
 * order the kernel prints them. The results are views of the line or plain numbers, so nothing is
 * allocated.
 */
#include "ZorvPlatform/Linux/Crash/MemoryMap.h"

#include <charconv>

namespace Zorv::Platform {
namespace {

std::string_view TakeField(std::string_view& line, char separator = ' ') {
    const std::string_view field = line.substr(0, line.find(separator));
    // Skips a whole run of separators, as the name is padded with spaces. At the end of the line
    // the search gives npos, which `min` turns into the full length.
    line.remove_prefix(std::min(line.find_first_not_of(separator, field.size()), line.size()));
    return field;
}

std::uint64_t FromHex(std::string_view digits) {
    std::uint64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return value;
}

} // namespace

std::optional<Mapping> MemoryMap::Next() {
    // "start-end permissions offset device inode name"
    std::optional<std::string_view> line = mLines.Next();
    if (!line)
        return std::nullopt;

    Mapping mapping;
    mapping.start = FromHex(TakeField(*line, '-'));
    mapping.end = FromHex(TakeField(*line));
    const std::string_view permissions = TakeField(*line);
    mapping.isReadable = permissions.starts_with('r');
    mapping.isExecutable = permissions.find('x') != std::string_view::npos;
    mapping.fileOffset = FromHex(TakeField(*line));
    TakeField(*line);
    TakeField(*line);
    mapping.name = *line;
    return mapping;
}

} // namespace Zorv::Platform
