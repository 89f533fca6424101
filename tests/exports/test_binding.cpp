// The load hook has run before main: every slot holds column 0 of the shipped table, which is
// each export's own generic implementation.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/dispatch.h"
#include "frame/export_list.h"
#include "frame/generic_ops.h"
#include "frame/isa_support.h"
#include "frame/slots.h"
#include "arith/arith_kernel_table.h"
#include "convert/convert_kernel_table.h"
#include "filter/filter_kernel_table.h"
#include "jpeg/jpeg_kernel_table.h"
#include "resize/general/resize_kernel_table.h"
#include "resize/super/super_sample_kernel_table.h"
#include "memory/memory_kernel_table.h"
#include "stats/stats_kernel_table.h"

namespace {

TEST(LoadBinding, EverySlotHoldsTheGenericVariant) {
    const kelvor::DispatchEntry* rows = kelvor::dispatchRows();
    for (size_t i = 0; i < kelvor::kExportCount; ++i) {
        // Compares addresses, not contents, which ties row i to slot i. Rows 5 and 6 hold the same
        // function, so a swap of their slots would pass a comparison of values alone.
        EXPECT_EQ(rows[i].slot, &kelvor::g_slots[i]) << kelvor::kExportList[i].name;
        // Checked separately because a null slot beside a null variant would satisfy the equality
        // that follows.
        EXPECT_NE(rows[i].variant[0], nullptr) << kelvor::kExportList[i].name;
        EXPECT_EQ(kelvor::g_slots[i], rows[i].variant[0]) << kelvor::kExportList[i].name;
        // Column 0 is the only one filled, so a table that gains a variant in a later column has
        // to change this expectation too.
        for (int v = 1; v < kelvor::kVariantCount; ++v) EXPECT_EQ(rows[i].variant[v], nullptr);
    }
}

// Right after binding, the load hook installed in every kernel table the versions this
// processor allows.
TEST(LoadBinding, KernelTablesHoldTheVersionsTheProcessorAllows) {
    // The expected tables are worked out from the processor running the test, so the same
    // assertions hold on machines with different instruction sets. They show that installation
    // matches selection, not that the selection itself is right.
    const kelvor::IsaSupport isa = kelvor::detectIsaSupport();
    const kelvor::JpegKernels jpeg = kelvor::jpegKernelsFor(isa);
    EXPECT_EQ(kelvor::jpegKernels.forwardBlock, jpeg.forwardBlock);
    EXPECT_EQ(kelvor::jpegKernels.inverseBlock, jpeg.inverseBlock);
    const kelvor::MemoryKernels memory = kelvor::memoryKernelsFor(isa);
    EXPECT_EQ(kelvor::memoryKernels.extractRow, memory.extractRow);
    EXPECT_EQ(kelvor::memoryKernels.extractRowStreaming, memory.extractRowStreaming);
    EXPECT_EQ(kelvor::memoryKernels.fillRun, memory.fillRun);
    EXPECT_EQ(kelvor::memoryKernels.fillLargeRun, memory.fillLargeRun);
    const kelvor::StatsKernels stats = kelvor::statsKernelsFor(isa);
    EXPECT_EQ(kelvor::statsKernels.minOfRow, stats.minOfRow);
    EXPECT_EQ(kelvor::statsKernels.maxOfRow, stats.maxOfRow);
    EXPECT_EQ(kelvor::statsKernels.minMaxOfRow, stats.minMaxOfRow);
    EXPECT_EQ(kelvor::statsKernels.countInSpan8u, stats.countInSpan8u);
    EXPECT_EQ(kelvor::statsKernels.countInSpan16s, stats.countInSpan16s);
    // The tables hold nothing but function pointers: the same bytes are the same versions.
    const auto sameTable = [](const auto& installed, const auto& expected) {
        // A member that brought padding with it would break this comparison, since padding bytes
        // may differ between tables whose members are equal.
        return std::memcmp(&installed, &expected, sizeof expected) == 0;
    };
    EXPECT_TRUE(sameTable(kelvor::arithKernels, kelvor::arithKernelsFor(isa)));
    EXPECT_TRUE(sameTable(kelvor::convertKernels, kelvor::convertKernelsFor(isa)));
    EXPECT_TRUE(sameTable(kelvor::filterKernels, kelvor::filterKernelsFor(isa)));
    EXPECT_TRUE(sameTable(kelvor::resizeKernels, kelvor::resizeKernelsFor(isa)));
    EXPECT_TRUE(sameTable(kelvor::superSampleKernels, kelvor::superSampleKernelsFor(isa)));
}

TEST(LoadBinding, RowsFiveAndSixShareOneImplementation) {
    const kelvor::DispatchEntry* rows = kelvor::dispatchRows();
    // These are zero-based positions in the table, so an entry inserted ahead of them shifts the
    // literals. Together with the next check, this pins row 6 to Malloc_32s_C1 as well.
    EXPECT_EQ(rows[5].variant[0], rows[6].variant[0]);
    EXPECT_EQ(rows[5].variant[0], kelvor::asAny(&generic::Malloc_32s_C1));
    EXPECT_EQ(rows[36].variant[0], kelvor::asAny(&generic::Abs_16s_C1IR));
}

TEST(LoadBinding, EntriesReachTheirImplementation) {
    int32_t step = 0;
    Nuqi32f* image = nuqiMalloc_32f_C1(3, 2, &step);
    ASSERT_NE(image, nullptr);
    // Three floats take 12 bytes, and the row is padded to 32.
    EXPECT_EQ(step, 32);
    EXPECT_EQ(nuqiSet_32f_C1R(1.5f, image, step, ImageSize{3, 2}), StatusOk);
    EXPECT_EQ(image[2], 1.5f);
    nuqiFree(image);
}

// A signalling NaN passed by value keeps its payload through the entry and into every element:
// nothing on the way may load it into an x87 register (32-bit x86 returns floats there).
TEST(LoadBinding, FillValueKeepsItsBitsThroughTheEntry) {
    int32_t step = 0;
    Nuqi32f* image = nuqiMalloc_32f_C1(3, 2, &step);
    ASSERT_NE(image, nullptr);
    // Both patterns have all exponent bits set, the quiet bit clear and a payload of 1; they
    // differ in sign. Quieting the first would turn it into 0x7FC00001, which the integer
    // comparison below catches.
    for (const uint32_t bits : {0x7F800001u, 0xFF800001u}) {
        Nuqi32f value;
        std::memcpy(&value, &bits, sizeof value);
        ASSERT_EQ(nuqiSet_32f_C1R(value, image, step, ImageSize{3, 2}), StatusOk);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x) {
                uint32_t got;
                // The step counts bytes, so the offset is added to a byte pointer: x 2, y 1 lies
                // at 32 + 8 = 40 when the step is 32. The element is read back as an integer
                // because a NaN never compares equal to itself as a float.
                std::memcpy(&got, reinterpret_cast<unsigned char*>(image) + y * step + 4 * x, sizeof got);
                EXPECT_EQ(got, bits) << "x " << x << " y " << y;
            }
    }
    nuqiFree(image);
}

TEST(ExportList, OrdinalsFollowTheByteOrderOfTheNames) {
    for (const auto& a : kelvor::kExportList) {
        int before = 0;
        // Counts the names that sort before this one, whatever the order of the list; a name with
        // two before it must have ordinal 3. Equal names would get the same rank.
        for (const auto& b : kelvor::kExportList) before += b.name < a.name;
        EXPECT_EQ(a.ordinal, before + 1) << a.name;
    }
}

}  // namespace
