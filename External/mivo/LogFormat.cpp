/*
 * Instantiates the formatted log calls once, for the argument types that the header declares
 * extern.
 */
#include "mivo/LogFormat.h"

namespace mivo::detail {

template void logError(const std::string&, const char* const&);
template void logWarning(const std::string&, const char* const&);
template void logWarning(const std::string&, const std::string&);

} // namespace mivo::detail
