/*
 * Builds one text from the details of a failed assertion and logs it: ReportAssert at level ERROR,
 * ReportAssertFormat through LogDebugText, which drops it unless debug text is on.
 */
#include "ZorvLogging/Log.h"
#include "ZorvStandard/SystemHooks/Assert.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

namespace Zorv {

void ReportAssert(const char* expression, const char* description, const char* file, int line,
                  const char* function) {
    std::string report;
    BuildAssertMessage(report, expression, file, line, function, description);
    LogAssertMessage(report.c_str());
}

void ReportAssertFormat(const char* expression, const char* file, int line, const char* function,
                        const char* format, ...) {
    char description[1024];
    va_list args;
    va_start(args, format);
    std_vsnprintf(description, sizeof description, format, args);
    va_end(args);

    std::string report;
    BuildAssertMessage(report, expression, file, line, function, description);
    LogDebugText(report.c_str());
}

// The text is an argument of "%s", since a percent sign in the asserted expression would otherwise
// be read as a format.
void LogAssertMessage(const char* text) {
    Log(kLogError, kLogGroupDBG, "%s", OrEmpty(text));
}

} // namespace Zorv
