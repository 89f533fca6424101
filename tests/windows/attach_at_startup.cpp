// Runs the DLL entry point's process attach during this program's start-up, as the loader
// would before anything can call an export, and keeps what it saw for the tests.
#include "windows/attach_at_startup.h"

#include "frame/slots.h"

namespace attachtest {
namespace {

StartupAttach attachNow() {
    StartupAttach seen;
    for (kelvor::AnyFn slot : kelvor::g_slots) seen.slotsNullBefore = seen.slotsNullBefore && slot == nullptr;
    seen.result = DllMain(GetModuleHandleA(nullptr), DLL_PROCESS_ATTACH, nullptr);
    return seen;
}

}  // namespace

const StartupAttach& startupAttach() {
    static const StartupAttach seen = attachNow();
    return seen;
}

// Attach before main, so the binding tests find every slot written.
const StartupAttach& g_attachedBeforeMain = startupAttach();

}  // namespace attachtest
