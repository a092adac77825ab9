#pragma once

#include "ZorvStandard/Types.h"

#include <string>

/// ZORV_ASSERT(expression) or ZORV_ASSERT(expression, description), checked in every build. A failure is
/// logged and ends the process with an access fault, which the crash handler records like any other.
#define ZORV_ASSERT(expression, ...)                                                                         \
    ((expression) ? void()                                                                                   \
                  : ::Zorv::FailAssert(#expression, __FILE__, __LINE__,                                      \
                                       __PRETTY_FUNCTION__ __VA_OPT__(, ) __VA_ARGS__))

namespace Zorv {

/// The failure path of ZORV_ASSERT.
[[noreturn, gnu::cold]] void FailAssert(const char* expression, const char* file, int line,
                                        const char* function, const char* description = nullptr);

/// Replaces `out` with the text of a report. A null or empty description is left out.
void BuildAssertMessage(std::string& out, const char* expression, const char* file, int line,
                        const char* function, const char* description);

/// The calling thread's `errno`.
int std_errno();

// The three reports below are defined by the logging module. All log at level ERROR in group DBG and return.

void ReportAssert(const char* expression, const char* description, const char* file, int line,
                  const char* function);

/// The soft report: logged only while Logger::SetDebugText is on. The description is cut at 1,023 characters.
ZORV_PRINTF(5, 6)
void ReportAssertFormat(const char* expression, const char* file, int line, const char* function,
                        const char* format, ...);

void LogAssertMessage(const char* text);

} // namespace Zorv
