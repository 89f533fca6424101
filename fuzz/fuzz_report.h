// How the harness reports a finding: a message naming the export and what was wrong, then
// abort(), which libFuzzer records as a crash together with the input that caused it.
#pragma once

#include "kelvorfuncs.h"

namespace fuzz {

// The export being driven, for the messages.
void setCurrentExport(const char* name);
const char* currentExport();

[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Called by fail() before it aborts (the replay runner saves the input there).
void setFindingHook(void (*hook)());

// The status the documented checks give for the call, against the one it returned.
void expectStatus(Status got, Status want);

}  // namespace fuzz

#define FUZZ_REQUIRE(cond, ...)            \
    do {                                   \
        if (!(cond)) ::fuzz::fail(__VA_ARGS__); \
    } while (0)
