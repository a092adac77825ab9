#pragma once

#include <cstddef>

// What C libraries offer under different names, in different forms or not at all.

namespace Zorv::Platform {

/// The usable bytes of a block from `malloc`; 0 for null.
std::size_t UsableBlockSize(void* block);

/// Writes the text of an error number, cut to fit and terminated. Returns 0, EINVAL for an unknown
/// number or ERANGE when the text was cut.
int DescribeError(int error, char* buffer, std::size_t size);

} // namespace Zorv::Platform
