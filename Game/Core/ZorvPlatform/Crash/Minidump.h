#pragma once

#include "ZorvPlatform/Crash/Faults.h"
#include "ZorvPlatform/Crash/Suspension.h"
#include "ZorvPlatform/Machine.h"

namespace Zorv::Platform {

/// What a dump says about the machine. It is gathered ahead, while the process is sound.
struct MinidumpSystem {
    static MinidumpSystem Gather() { return {ReadKernelVersion(), IdentifyProcessor(), ProcessorCount()}; }

    KernelVersion kernel;
    ProcessorIdentity processor;
    std::uint32_t processorCount = 0;
};

/// Writes a minidump of this process, with the calling thread and `threads`, into an empty file that is open
/// for reading and writing. Docs/Formats.md describes it.
///
/// It allocates nothing, takes no lock, follows no pointer of the crashed program and needs one free
/// descriptor. The header is written last, so a dump that could not be completed has none.
void WriteMinidump(int file, const MinidumpSystem& system, const Fault& fault,
                   const SuspendedThread* threads);

} // namespace Zorv::Platform
