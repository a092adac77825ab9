#pragma once

#include "ZorvFileSystem/FileProvision/Zip/ZipFileProvider.h"

namespace Zorv::File {

/// Lists one directory of the mounted archives. The caller owns the result, which is null when none is
/// mounted.
///
/// The pattern is no shell pattern. Files are listed for "*" and, by their exact extension, for "*.ext", but
/// for nothing else. A directory is listed when its name contains, in any case, what stands before the last
/// "*" of the pattern's name, and always for kIterateDirectoriesOnly or a name that starts with "*".
[[nodiscard]] FileIteratorBase*
CreateZipIterator(const char* pattern, IteratorFlags flags,
                  const ZipFileProvider& provider = *ZipFileProvider::GetInstance());

} // namespace Zorv::File
