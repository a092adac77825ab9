#pragma once

#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <exception>

namespace Zorv {

/// The library's exception. It holds its text, cut at 1,023 characters, without allocating.
class std_exception : public std::exception {
public:
    explicit std_exception(const char* text = "unknown") {
        std_strncpy(mMessage, sizeof mMessage, text, TRUNCATE);
    }

    const char* what() const noexcept override { return mMessage; }

private:
    char mMessage[1024];
};

} // namespace Zorv
