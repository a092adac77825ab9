#pragma once

#include "ZorvPlatform/Linux/Crash/MinidumpFile.h"

namespace Zorv::Platform::Minidump {

/// Writes the list of the program and its libraries, the program first.
///
/// They are found in the memory map: the loader's own list needs its lock, and the crash may have damaged it.
Location WriteModules(File& file);

} // namespace Zorv::Platform::Minidump
