// Finding reports of the fuzz harness.
#include "fuzz_report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace fuzz {
namespace {
// Only the pointer is kept, so a name given to setCurrentExport must stay alive until the last
// message that prints it.
const char* g_export = "?";
void (*g_hook)() = nullptr;
}  // namespace

void setFindingHook(void (*hook)()) { g_hook = hook; }

void setCurrentExport(const char* name) { g_export = name; }
const char* currentExport() { return g_export; }

void fail(const char* format, ...) {
    std::fprintf(stderr, "\n==kelvor fuzz finding== %s: ", g_export);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
    // The message is already flushed when the hook runs, and a hook that returns still ends in
    // abort(), which keeps the [[noreturn]] promise.
    if (g_hook) g_hook();
    std::abort();
}

void expectStatus(Status got, Status want) {
    if (got != want) fail("status %d, the documented checks give %d", int(got), int(want));
}

}  // namespace fuzz
