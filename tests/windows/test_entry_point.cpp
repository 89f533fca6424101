// The DLL entry point: process attach binds every slot and accepts the load; the other three
// notifications change nothing and report TRUE.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "frame/dispatch.h"
#include "frame/slots.h"
#include "windows/attach_at_startup.h"

namespace {

TEST(EntryPoint, ProcessAttachBindsEverySlot) {
    const attachtest::StartupAttach& seen = attachtest::startupAttach();
    EXPECT_TRUE(seen.slotsNullBefore);
    EXPECT_EQ(seen.result, TRUE);
    const kelvor::DispatchEntry* rows = kelvor::dispatchRows();
    for (size_t i = 0; i < kelvor::kExportCount; ++i) EXPECT_EQ(kelvor::g_slots[i], rows[i].variant[0]) << i;
}

TEST(EntryPoint, OtherNotificationsDoNothing) {
    ASSERT_EQ(attachtest::startupAttach().result, TRUE);
    kelvor::AnyFn before[kelvor::kExportCount];
    std::copy(std::begin(kelvor::g_slots), std::end(kelvor::g_slots), before);
    for (const DWORD reason : {DWORD(DLL_PROCESS_DETACH), DWORD(DLL_THREAD_ATTACH), DWORD(DLL_THREAD_DETACH)}) {
        EXPECT_EQ(DllMain(GetModuleHandleA(nullptr), reason, nullptr), TRUE) << reason;
        EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(kelvor::g_slots))) << reason;
    }
}

}  // namespace
