// Test-only stand-ins for the two windowing-system calls of the refusal DLL. The entry point
// calls MessageBeep and MessageBoxA through their import cells; defining those cells here, in
// an object the linker sees before USER32's import library, points them at recorders. The
// recorders hand each call to the program that loads the DLL, which exports the sink: the DLL
// is unloaded again as soon as its refusal is through.
#include <windows.h>

#include <cstdint>

namespace {

using Sink = void (*)(const char* call, uintptr_t owner, const char* text, const char* caption, uint32_t style);

Sink sink() {
    return reinterpret_cast<Sink>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), "kelvorTestRecordUiCall")));
}

BOOL WINAPI recordBeep(UINT type) {
    if (Sink s = sink()) s("MessageBeep", 0, nullptr, nullptr, type);
    return TRUE;
}

int WINAPI recordBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    if (Sink s = sink()) s("MessageBoxA", reinterpret_cast<uintptr_t>(owner), text, caption, style);
    return IDOK;
}

}  // namespace

// The import cells' names: "__imp_" + the symbol of the function, which on 32-bit Windows is the
// decorated stdcall name and on 64-bit Windows (one calling convention, no decoration) the plain one.
#if defined(_WIN64)
extern decltype(&MessageBeep) const importedMessageBeep __asm__("__imp_MessageBeep");
extern decltype(&MessageBoxA) const importedMessageBoxA __asm__("__imp_MessageBoxA");
#else
extern decltype(&MessageBeep) const importedMessageBeep __asm__("__imp__MessageBeep@4");
extern decltype(&MessageBoxA) const importedMessageBoxA __asm__("__imp__MessageBoxA@16");
#endif
decltype(&MessageBeep) const importedMessageBeep = &recordBeep;
decltype(&MessageBoxA) const importedMessageBoxA = &recordBox;
