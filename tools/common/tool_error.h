// Errors of the kelvor tool. Every failure becomes one of these two exceptions, caught once in
// main(), which prints the message and picks the exit status: 2 for bad arguments, 1 for
// everything else (unreadable or malformed files, a library call that refused its input).
#pragma once

#include <stdexcept>
#include <string>

#include "kelvorfuncs.h"

namespace kelvor::tool {

// An input that cannot be processed: a missing file, a malformed image or JPEG stream, a depth
// that the library's exports do not take.
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A command line that does not make sense; main() adds a pointer to the command's --help.
class UsageError : public ToolError {
public:
    using ToolError::ToolError;
};

// The command whose messages are printed ("resize"); main() sets it.
void setCommandName(const char* name);
// Prints "kelvor COMMAND: warning: MESSAGE" on standard error. Warnings are printed whether or not
// --verbose is given: they say that something was ignored or may not be what was asked.
void warn(const std::string& message);

// The name of a library status code, e.g. "StatusSizeError"; "status N" for unknown values.
std::string statusName(Status status);

// Throws ToolError naming the export when `status` is an error; warnings and StatusOk pass.
void checkStatus(Status status, const char* exportName);

}  // namespace kelvor::tool
