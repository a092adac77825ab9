#pragma once

#include "Vantor/Support/VantorLog.h"
#include "ZorvPlatform/Threads.h"

#include <exception>

/// Runs `body`, whose result is 1 or 0, where no exception may get out: in an exported function or at the
/// top of a thread. An exception is logged and gives 0.
template <typename Body>
int Vantor_Guard(Body&& body) {
    try {
        return body();
    } catch (const std::exception& failure) {
        Vantor_LogFormat(kVantorError, kVantorEntrySize, "Stopped by an exception: %s\n", failure.what());
        return 0;
    } catch (...) {
        Zorv::Platform::RethrowIfCancelled();
        return Vantor_Fail("Stopped by an exception.\n");
    }
}
