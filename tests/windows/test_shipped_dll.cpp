// The shipped kelvorfuncs.dll as a program loads it: its file and module name, every export
// found by name and by its ordinal at the same address, nothing else exported, only system
// DLLs imported, and calls that arrive at the generic code with their arguments intact.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "frame/export_list.h"
#include "kelvorfuncs.h"
#include "windows/pe_image.h"

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

class ShippedDll : public ::testing::Test {
protected:
    static void SetUpTestSuite() { module_ = LoadLibraryA("kelvorfuncs.dll"); }
    static void TearDownTestSuite() {
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(module_, nullptr) << "LoadLibrary failed, error " << GetLastError(); }

    template <typename Fn> static Fn* entry(const char* name) {
        return reinterpret_cast<Fn*>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

    static inline HMODULE module_ = nullptr;
};

TEST_F(ShippedDll, FileAndModuleNameAreKelvorfuncsDll) {
    char path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(module_, path, MAX_PATH), 0u);
    const std::string file = lower(path);
    const std::string expected = "\\kelvorfuncs.dll";
    ASSERT_GE(file.size(), expected.size());
    EXPECT_EQ(file.substr(file.size() - expected.size()), expected) << path;
    EXPECT_EQ(peimage::exportsOf(module_).moduleName, "kelvorfuncs.dll");
}

TEST_F(ShippedDll, EveryExportByNameAndByOrdinalAtOneAddress) {
    std::set<FARPROC> addresses;
    for (const kelvor::ExportInfo& e : kelvor::kExportList) {
        const std::string name(e.name);
        const FARPROC byName = GetProcAddress(module_, name.c_str());
        const FARPROC byOrdinal = GetProcAddress(module_, MAKEINTRESOURCEA(e.ordinal));
        EXPECT_NE(byName, nullptr) << name;
        EXPECT_EQ(byName, byOrdinal) << name << " @" << e.ordinal;
        addresses.insert(byName);
    }
    // Every export is its own entry, nuqiMalloc_32f_C1 included.
    EXPECT_EQ(addresses.size(), kelvor::kExportCount);
}

TEST_F(ShippedDll, NoOrdinalBeyondTheLast) {
    EXPECT_EQ(GetProcAddress(module_, MAKEINTRESOURCEA(43)), nullptr);
    EXPECT_EQ(GetProcAddress(module_, "DllMain"), nullptr);
}

// The export directory holds exactly the list: ordinals 1..42, names in byte order, the i-th
// name carrying ordinal i + 1.
TEST_F(ShippedDll, ExportTableIsExactlyTheList) {
    const peimage::ExportDirectory d = peimage::exportsOf(module_);
    EXPECT_EQ(d.ordinalBase, 1u);
    EXPECT_EQ(d.functionCount, kelvor::kExportCount);
    std::vector<std::string> expected;
    for (const kelvor::ExportInfo& e : kelvor::kExportList) expected.emplace_back(e.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(d.names, expected);
    for (size_t i = 0; i < d.ordinals.size(); ++i) EXPECT_EQ(d.ordinals[i], i + 1) << d.names[i];
}

// Linked statically against the compiler's run-time libraries: only system DLLs remain, and
// from the windowing system only the two calls of the load refusal.
TEST_F(ShippedDll, ImportsOnlyKernel32User32AndMsvcrt) {
    std::set<std::string> dlls;
    for (const peimage::ImportedDll& d : peimage::importsOf(module_)) {
        dlls.insert(lower(d.name));
        if (lower(d.name) == "user32.dll") {
            std::vector<std::string> functions = d.functions;
            std::sort(functions.begin(), functions.end());
            EXPECT_EQ(functions, (std::vector<std::string>{"MessageBeep", "MessageBoxA"}));
        }
    }
    EXPECT_EQ(dlls, (std::set<std::string>{"kernel32.dll", "msvcrt.dll", "user32.dll"}));
    EXPECT_EQ(peimage::delayImportCount(module_), 0u);
}

// A signalling NaN passed by value reaches every element unchanged: no x87 load on the way
// through the entry and into the fill.
TEST_F(ShippedDll, FillKeepsASignallingNaNThroughTheExport) {
    auto* mallocF = entry<decltype(nuqiMalloc_32f_C1)>("nuqiMalloc_32f_C1");
    auto* set = entry<decltype(nuqiSet_32f_C1R)>("nuqiSet_32f_C1R");
    auto* release = entry<decltype(nuqiFree)>("nuqiFree");
    ASSERT_TRUE(mallocF && set && release);
    int32_t step = 0;
    Nuqi32f* image = mallocF(5, 3, &step);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(step, 32);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image) % 32, 0u);
    for (const uint32_t bits : {0x7F800001u, 0xFF800001u, 0x7FC12345u}) {
        Nuqi32f value;
        std::memcpy(&value, &bits, sizeof value);
        ASSERT_EQ(set(value, image, step, ImageSize{5, 3}), StatusOk);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                uint32_t got;
                std::memcpy(&got, reinterpret_cast<unsigned char*>(image) + y * step + 4 * x, sizeof got);
                ASSERT_EQ(got, bits) << "x " << x << " y " << y;
            }
    }
    release(image);
}

// Two exports whose arguments include records and doubles passed by value: on the stack on
// 32-bit Windows; on 64-bit Windows ImageSize in a register or stack slot, ImageRect through a
// hidden pointer to a copy and the doubles in registers or stack slots, by position.
TEST_F(ShippedDll, RecordsAndDoublesArriveInOrder) {
    auto* resize = entry<decltype(nuqiResize_8u_C1R)>("nuqiResize_8u_C1R");
    auto* count = entry<decltype(nuqiCountInRange_8u_C1R)>("nuqiCountInRange_8u_C1R");
    ASSERT_TRUE(resize && count);
    const Nuqi8u src[2 * 2] = {10, 20, 30, 40};
    Nuqi8u dst[4 * 4] = {};
    // Nearest neighbour at factor 2 doubles every pixel in both directions.
    ASSERT_EQ(resize(src, {2, 2}, 2, {0, 0, 2, 2}, dst, 4, {4, 4}, 2.0, 2.0, InterpolationNearest), StatusOk);
    const Nuqi8u expected[16] = {10, 10, 20, 20, 10, 10, 20, 20, 30, 30, 40, 40, 30, 30, 40, 40};
    EXPECT_EQ(std::memcmp(dst, expected, sizeof dst), 0);
    int32_t n = -1;
    EXPECT_EQ(count(dst, 4, {4, 4}, &n, 15, 35), StatusOk);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(count(dst, 4, {4, 4}, &n, 35, 15), StatusRangeError);
    EXPECT_EQ(resize(src, {2, 2}, 2, {0, 0, 2, 2}, dst, 4, {4, 4}, 0.0, 2.0, InterpolationNearest),
              StatusResizeFactorError);
}

// The floating-point control state of the x87 unit and of SSE, as the processor holds it (the
// x87 unit and its control word are there on 64-bit Windows too, though compilers leave it unused).
struct FpState {
    uint16_t x87Control = 0;
    uint32_t mxcsr = 0;
    bool operator==(const FpState&) const = default;
};
FpState currentFpState() {
    FpState s;
    __asm__ volatile("fnstcw %0" : "=m"(s.x87Control));
    __asm__ volatile("stmxcsr %0" : "=m"(s.mxcsr));
    return s;
}
void setFpState(const FpState& s) {
    __asm__ volatile("fldcw %0" : : "m"(s.x87Control));
    __asm__ volatile("ldmxcsr %0" : : "m"(s.mxcsr));
}
DWORD WINAPI recordThreadFpState(void* out) {
    *static_cast<FpState*>(out) = currentFpState();
    return 0;
}
// What a thread started now begins with, after the attach notifications of the loaded DLLs.
FpState newThreadFpState() {
    FpState s;
    HANDLE t = CreateThread(nullptr, 0, recordThreadFpState, &s, 0, nullptr);
    if (t) {
        WaitForSingleObject(t, INFINITE);
        CloseHandle(t);
    }
    return s;
}

// Neither the DLL nor its run-time start-up touches the floating-point settings: not those of
// the thread that loads it, not those of threads started while it is loaded. (Wine gives a new
// thread its initial state after the attach notifications, so under Wine only the loading
// thread's half can catch a change.)
TEST(ShippedDllLoad, LeavesTheFloatingPointSettingsAlone) {
    const FpState saved = currentFpState();
    // Double precision with every x87 exception masked, and SSE flushing denormals to zero:
    // values no start-up code would choose.
    const FpState unusual{0x027F, 0x9FC0};
    setFpState(unusual);
    const FpState threadBefore = newThreadFpState();
    HMODULE module = LoadLibraryA("kelvorfuncs.dll");
    const FpState afterLoad = currentFpState();
    const FpState threadWhileLoaded = newThreadFpState();
    const BOOL freed = module ? FreeLibrary(module) : FALSE;
    const FpState afterFree = currentFpState();
    setFpState(saved);
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(freed);
    EXPECT_TRUE(afterLoad == unusual);
    EXPECT_TRUE(threadWhileLoaded == threadBefore);
    EXPECT_TRUE(afterFree == unusual);
}

}  // namespace
