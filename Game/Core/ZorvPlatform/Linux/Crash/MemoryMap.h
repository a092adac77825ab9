#pragma once

#include "ZorvPlatform/Linux/LineReader.h"

#include <cstdint>

namespace Zorv::Platform {

struct Mapping {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t fileOffset = 0;
    bool isReadable = false;
    bool isExecutable = false;
    std::string_view name; ///< A path, a word in brackets or nothing. Valid until the next mapping is read.
};

/// Reads the mappings of this process in ascending order, without allocating.
class MemoryMap {
public:
    std::optional<Mapping> Next();

private:
    // The file of the process as a whole is empty once its first thread has ended.
    LineReader mLines{"/proc/thread-self/maps"};
};

} // namespace Zorv::Platform
