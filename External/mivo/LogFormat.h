#pragma once

#include "mivo/Logger.h"

#include <boost/format.hpp>

#include <exception>

namespace mivo::detail {

/// Log `format` with the argument in place of its "%1%".
template <typename Argument>
MIVO_EXPORT void logError(const std::string& format, const Argument& argument) {
    logError((boost::format(format) % argument).str());
}

template <typename Argument>
MIVO_EXPORT void logWarning(const std::string& format, const Argument& argument) {
    logWarning((boost::format(format) % argument).str());
}

extern template void logError(const std::string&, const char* const&);
extern template void logWarning(const std::string&, const char* const&);
extern template void logWarning(const std::string&, const std::string&);

/// Returns what `action` returns. A standard exception is logged as an error, with its message in place of
/// the "%1%" of `format`, and gives false or an empty result.
template <typename Action>
auto LogIfThrown(const char* format, Action action) {
    try {
        return action();
    } catch (const std::exception& failure) {
        logError(format, failure.what());
        return decltype(action())();
    }
}

} // namespace mivo::detail
