// Status names for the tool's messages.
#include "tool_error.h"

#include <cstdio>

namespace kelvor::tool {
namespace {
// Only the pointer is kept, so the string given to setCommandName must outlive later warn calls
// and must not be null.
const char* g_commandName = "";
}

void setCommandName(const char* name) { g_commandName = name; }

void warn(const std::string& message) {
    // An empty name drops its leading space too: "kelvor: warning: ..." against "kelvor resize:
    // warning: ...".
    std::fprintf(stderr, "kelvor%s%s: warning: %s\n", *g_commandName ? " " : "", g_commandName, message.c_str());
}

std::string statusName(Status status) {
    switch (status) {
    case StatusOk: return "StatusOk";
    case StatusNoOperation: return "StatusNoOperation";
    case StatusDivideByZeroWarning: return "StatusDivideByZeroWarning";
    case StatusSizeError: return "StatusSizeError";
    case StatusRangeError: return "StatusRangeError";
    case StatusNullPointerError: return "StatusNullPointerError";
    case StatusMemoryError: return "StatusMemoryError";
    case StatusDivideByZeroError: return "StatusDivideByZeroError";
    case StatusStepError: return "StatusStepError";
    case StatusInterpolationError: return "StatusInterpolationError";
    case StatusResizeFactorError: return "StatusResizeFactorError";
    case StatusDivisorError: return "StatusDivisorError";
    case StatusHistogramLevelsError: return "StatusHistogramLevelsError";
    // Codes without a case still yield a usable text, so checkStatus can report any value.
    default: return "status " + std::to_string(status);
    }
}

// The sign alone decides: zero and positive codes return, negative ones throw. The message carries
// name and number, so a code unknown to statusName shows its number twice.
void checkStatus(Status status, const char* exportName) {
    if (status >= 0) return;
    throw ToolError(std::string(exportName) + " failed with " + statusName(status) + " (" +
                    std::to_string(status) + ")");
}

}  // namespace kelvor::tool
