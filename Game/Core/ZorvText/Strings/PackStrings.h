#pragma once

#include "ZorvStandard/Types.h"

#include <string>
#include <vector>

namespace Zorv {

/// Appends each string with a terminator to `block`, and the index at which it starts to `offsets`. An empty
/// string adds to neither.
template <typename Char>
void PackStrings(std::vector<Char>& block, std::vector<uint32>& offsets,
                 const std::vector<std::basic_string<Char>>& strings) {
    for (const std::basic_string<Char>& text : strings) {
        if (text.empty())
            continue;
        const auto offset = static_cast<uint32>(block.size());
        block.insert(block.end(), text.c_str(), text.c_str() + text.size() + 1);
        offsets.push_back(offset);
    }
}

} // namespace Zorv
