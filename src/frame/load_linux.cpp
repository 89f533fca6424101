// Load-time binding on ELF platforms: a constructor runs while the library is being loaded,
// before any caller can reach an export.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "dispatch.h"
#include "frame/isa_support.h"

namespace kelvor {
namespace {

void copyText(char* buffer, const char* text) { std::strcpy(buffer, text); }
void noBeep(uint32_t) {}

// No windowing system: the caption and the text go to standard error, written directly so
// nothing depends on the C library's stream state this early in the process.
void reportOnStderr(const char* text, const char* caption, uint32_t) {
    const auto put = [](const char* s) { (void)!::write(STDERR_FILENO, s, std::strlen(s)); };
    put(caption);
    put(":");
    put(text);
    put("\n");
}

constexpr RefusalReporter kStderrReporter = {copyText, noBeep, reportOnStderr};

__attribute__((constructor)) void bindExportsAtLoad() {
    const int cpuClass = cpuClassFromType(cpuTypeFromRegs(probeCpuid()));
    if (attachProcess(dispatchRows(), kExportCount, cpuClass, kStderrReporter)) {
        installKernelVersions(detectIsaSupport());
        return;
    }
    // The ELF loader cannot be told to refuse the load. _exit ends the process at once:
    // exit() would run atexit handlers and static destructors of a program whose
    // initialisation is half done, while the loader's lock is held (a deadlock if any of them
    // loads or unloads a library), and returning would leave exports that jump through null.
    ::_exit(EXIT_FAILURE);
}

}  // namespace
}  // namespace kelvor
