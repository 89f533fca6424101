// The DLL entry point, linked into a test program, and what its start-up attach found.
#pragma once

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID);

namespace attachtest {

struct StartupAttach {
    bool slotsNullBefore = true;
    BOOL result = FALSE;
};
const StartupAttach& startupAttach();

}  // namespace attachtest
