#pragma once

namespace Zorv::Platform {

/// Copies the data of the open regular file `source` into the empty file `destination`, and with it the
/// permission bits, the times and those extended attributes (access lists included) that the
/// destination's volume takes. False when the data, bits or times could not be copied.
bool CopyFileContents(int source, int destination);

} // namespace Zorv::Platform
