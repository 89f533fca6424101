// Status names for the tool's messages.
#include "tool_error.h"

namespace kelvor::tool {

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
    default: return "status " + std::to_string(status);
    }
}

void checkStatus(Status status, const char* exportName) {
    if (status >= 0) return;
    throw ToolError(std::string(exportName) + " failed with " + statusName(status) + " (" +
                    std::to_string(status) + ")");
}

}  // namespace kelvor::tool
