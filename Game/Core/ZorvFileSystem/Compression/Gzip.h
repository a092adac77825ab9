#pragma once

#include "ZorvFileSystem/FileOperations/IFile.h"

// `destLength` is the room in `dest` and, after a success, the number of bytes produced. The result is a code
// of zlib: 0 for success, -5 when `dest` is too small, -3 for corrupt or incomplete input. Nothing is logged.
// Of gzip data that holds several members one after the other, only the first is unpacked, and the rest is
// ignored.

namespace Zorv {

int GzipBuffer(uint8* dest, uint32& destLength, const uint8* source, uint32 sourceLength);
int GunzipBuffer(uint8* dest, uint32& destLength, const uint8* source, uint32 sourceLength);

/// Unpacks the gzip or zlib stream at the file's position, reading 1 MiB at a time.
int InflateFile(File::IFile* file, uint8* dest, uint32& destLength);

} // namespace Zorv
