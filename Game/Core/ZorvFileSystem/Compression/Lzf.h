#pragma once

#include "ZorvStandard/Types.h"

// `destLength` is the room in `dest` and then the number of bytes produced, which is 0 on failure: when the
// output does not fit, or the input is corrupt or empty.

namespace Zorv {

bool LzfCompress(void* dest, uint32& destLength, const void* source, uint32 sourceLength);
bool LzfDecompress(void* dest, uint32& destLength, const void* source, uint32 sourceLength);

/// Puts `sourceLength`, as four bytes, in front of the compressed data.
bool LzfCompressWithSize(void* dest, uint32& destLength, const void* source, uint32 sourceLength);
/// When `dest` is null or too small, fails with the size that is needed in `destLength`.
bool LzfDecompressWithSize(void* dest, uint32& destLength, const void* source, uint32 sourceLength);

} // namespace Zorv
