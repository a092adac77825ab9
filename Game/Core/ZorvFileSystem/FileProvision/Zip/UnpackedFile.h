#pragma once

#include "ZorvFileSystem/FileOperations/IFile.h"

#include <vector>

namespace Zorv::File {

/// A read-only file over content in memory, which counts as open unless it is empty. The caller owns it.
///
/// Unlike a stdio stream, it is at its end as soon as the last byte was read, a seek stops at either end,
/// and Gets drops carriage returns and ends a line at a NUL too.
[[nodiscard]] IFile* CreateUnpackedFile(const char* name, std::vector<uint8> content);

} // namespace Zorv::File
