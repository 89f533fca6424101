// Load-time binding on Windows: the DLL entry point binds the exports when the library is
// attached to a process and refuses the load, after a beep and a message box, when no variant
// of the waterfall is complete. Thread notifications and detach do nothing.
#include <windows.h>

#include "dispatch.h"
#include "frame/isa_support.h"

namespace kelvor {
namespace {

void copyText(char* buffer, const char* text) { lstrcpyA(buffer, text); }
void beep(uint32_t type) { MessageBeep(type); }
// No owner window: the box belongs to no window of the process that is loading the library.
void showBox(const char* text, const char* caption, uint32_t style) { MessageBoxA(nullptr, text, caption, style); }

constexpr RefusalReporter kWindowsReporter = {copyText, beep, showBox};

}  // namespace
}  // namespace kelvor

// The loader serialises this call, so the slots are written before any caller can reach an
// export. FALSE on process attach makes LoadLibrary fail (ERROR_DLL_INIT_FAILED).
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    const int cpuClass = kelvor::cpuClassFromType(kelvor::cpuTypeFromRegs(kelvor::probeCpuid()));
    if (!kelvor::attachProcess(kelvor::dispatchRows(), kelvor::kExportCount, cpuClass, kelvor::kWindowsReporter))
        return FALSE;
    kelvor::installKernelVersions(kelvor::detectIsaSupport());
    return TRUE;
}
