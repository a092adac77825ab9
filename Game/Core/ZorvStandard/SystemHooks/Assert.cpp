#include "ZorvStandard/SystemHooks/Assert.h"

#include "ZorvPlatform/Threads.h"

#include <cerrno>
#include <cstdlib>

namespace Zorv {

__attribute__((no_sanitize("undefined"))) void FailAssert(const char* expression, const char* file, int line,
                                                          const char* function, const char* description) {
    const Platform::CancellationGuard noCancellation;
    try {
        ReportAssert(expression, description, file, line, function);
    } catch (...) {
        // A report that cannot be written must not let the caller run on.
    }

    // Both volatiles are needed: one hides the address from the optimiser, the other keeps the store.
    volatile int32* volatile nowhere = nullptr;
    *nowhere = std_errno();
    std::abort();
}

void BuildAssertMessage(std::string& out, const char* expression, const char* file, int line,
                        const char* function, const char* description) {
    out = "Assertion failed!";
    out.append("\n\nFile: ").append(file).append("\nLine: ").append(std::to_string(line));
    out.append("\n\nFunction: ").append(function);
    out.append("\n\nExpression: ").append(expression);
    if (description && *description)
        out.append("\n\nDescription: ").append(description);
}

int std_errno() {
    return errno;
}

} // namespace Zorv
