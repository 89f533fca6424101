// The refusal DLL: a table in which no variant is complete makes LoadLibrary fail, after the
// beep of type 16 and then the message box (no owner, the caption, the text in its zero-filled
// 256-byte buffer, style 16). The DLL's two windowing calls arrive here.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;

}  // namespace

extern "C" __declspec(dllexport) void kelvorTestRecordUiCall(const char* call, uintptr_t owner, const char* text,
                                                             const char* caption, uint32_t style) {
    std::string line = std::string(call) + " style " + std::to_string(style);
    if (text) {
        line += " owner " + std::to_string(owner) + " caption [" + caption + "] text [" + text + "]";
        // The text sits in a 256-byte buffer that was zero-filled before the copy.
        bool zeroTail = true;
        for (size_t i = std::char_traits<char>::length(text); i < 256; ++i) zeroTail = zeroTail && text[i] == 0;
        if (!zeroTail) line += " (buffer not zero-filled)";
    }
    g_calls.push_back(line);
}

namespace {

const std::vector<std::string> kExpectedCalls = {
    "MessageBeep style 16",
    "MessageBoxA style 16 owner 0 caption [Set nuq library error] text [ No nuq matching to CPU was found during "
    "the Waterfall]",
};

TEST(RefusalDll, LoadFailsAfterTheBeepAndTheBox) {
    g_calls.clear();
    SetLastError(0);
    HMODULE module = LoadLibraryA("kelvorfuncs_refusal.dll");
    const DWORD error = GetLastError();
    if (module) FreeLibrary(module);
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(error, DWORD(ERROR_DLL_INIT_FAILED));
    EXPECT_EQ(g_calls, kExpectedCalls);
    EXPECT_EQ(GetModuleHandleA("kelvorfuncs_refusal.dll"), nullptr);
}

// Nothing is remembered from one refusal to the next: each load attempt binds afresh.
TEST(RefusalDll, EveryAttemptIsRefused) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        g_calls.clear();
        HMODULE module = LoadLibraryA("kelvorfuncs_refusal.dll");
        if (module) FreeLibrary(module);
        EXPECT_EQ(module, nullptr) << attempt;
        EXPECT_EQ(g_calls, kExpectedCalls) << attempt;
    }
}

}  // namespace
