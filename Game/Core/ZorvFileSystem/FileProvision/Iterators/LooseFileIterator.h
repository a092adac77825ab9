#pragma once

#include "ZorvFileSystem/FileProvision/Iterators/FileIteratorBase.h"

namespace Zorv::File {

/// Lists what the shell pattern matches on disk, in the volume's order. As in the shell, a wildcard does not
/// match a leading dot. A name with a backslash is left out, since no path of this layer can spell it.
/// An entry is read-only when its owner may not write it. The caller owns the result, which is never null.
[[nodiscard]] FileIteratorBase* CreateLooseFileIterator(const char* pattern, IteratorFlags flags);

} // namespace Zorv::File
