// Every version of the extraction and fill rows that the kernel table can hold on this
// processor, called directly, against the per-byte models: rows of every short width and some
// long ones, destinations at every byte position within 32 bytes (so that every number of
// bytes before the first aligned block and after the last one occurs), sources that end at
// the end of their allocation (a read past the last pixel's byte is caught by AddressSanitizer),
// and guard bytes around every destination. The exports reach only the version the load hook
// picked; this compares every one, and this program's exports run the best one.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "memory/memory_kernel_table.h"
#include "support/best_kernels.h"

KELVOR_TEST_INSTALLS_BEST_KERNELS(kelvor::installMemoryKernels)

namespace {

constexpr unsigned char kGuard = 0xA5;
constexpr size_t kGuardBytes = 40;

// Offset into `buffer` at which an address has the given position within 32 bytes.
size_t offsetForPhase(const unsigned char* buffer, size_t phase) {
    return (phase - (reinterpret_cast<uintptr_t>(buffer) & 31)) & 31;
}

// Widths: every one up to 200, then some that end at every position of a long row.
std::vector<size_t> rowWidths() {
    std::vector<size_t> widths;
    for (size_t w = 1; w <= 200; ++w) widths.push_back(w);
    for (size_t w = 1000; w < 1040; ++w) widths.push_back(w);
    widths.push_back(4099);
    return widths;
}

struct ExtractEntry {
    const char* name;
    kelvor::ExtractRowFn* kelvor::MemoryKernels::*fn;
};
const ExtractEntry kExtractEntries[] = {{"extractRow", &kelvor::MemoryKernels::extractRow},
                                        {"extractRowStreaming", &kelvor::MemoryKernels::extractRowStreaming}};

TEST(MovementVersions, ExtractRowsMatchTheModel) {
    std::mt19937 rng(41);
    for (const auto& column : testisa::columnsOnThisProcessor()) {
        const kelvor::MemoryKernels kernels = kelvor::memoryKernelsFor(column.isa);
        for (const ExtractEntry& entry : kExtractEntries) {
            for (size_t width : rowWidths()) {
                // The source's last byte (pixel width - 1) is the last byte of its allocation.
                std::vector<unsigned char> src(3 * (width - 1) + 1 + rng() % 3);
                for (unsigned char& b : src) b = static_cast<unsigned char>(rng());
                const unsigned char* in = src.data() + (src.size() - (3 * (width - 1) + 1));
                std::vector<unsigned char> dst(width + 32 + 2 * kGuardBytes);
                for (size_t phase = 0; phase < 32; ++phase) {
                    SCOPED_TRACE(column.name + " " + entry.name + " width " + std::to_string(width) + " phase " +
                                 std::to_string(phase));
                    std::memset(dst.data(), kGuard, dst.size());
                    const size_t at = kGuardBytes + offsetForPhase(dst.data() + kGuardBytes, phase);
                    (kernels.*entry.fn)(in, dst.data() + at, width);
                    for (size_t x = 0; x < width; ++x) ASSERT_EQ(dst[at + x], in[3 * x]) << "x " << x;
                    for (size_t i = 0; i < dst.size(); ++i) {
                        if (i < at || i >= at + width) {
                            ASSERT_EQ(dst[i], kGuard) << "guard byte " << i;
                        }
                    }
                }
            }
        }
    }
}

struct FillEntry {
    const char* name;
    kelvor::FillRunFn* kelvor::MemoryKernels::*fn;
};
const FillEntry kFillEntries[] = {{"fillRun", &kelvor::MemoryKernels::fillRun},
                                  {"fillLargeRun", &kelvor::MemoryKernels::fillLargeRun}};

// Patterns whose four bytes differ, so a store out of phase shows; a signalling NaN and -0.0.
const uint32_t kFillPatterns[] = {0x04030201u, 0x7F800001u, 0x80000000u};

TEST(MovementVersions, FillRunsMatchTheModel) {
    for (const auto& column : testisa::columnsOnThisProcessor()) {
        const kelvor::MemoryKernels kernels = kelvor::memoryKernelsFor(column.isa);
        for (const FillEntry& entry : kFillEntries) {
            for (uint32_t bits : kFillPatterns) {
                for (size_t count : rowWidths()) {
                    --count;  // counts from 0
                    std::vector<unsigned char> dst(4 * count + 32 + 2 * kGuardBytes);
                    for (size_t phase = 0; phase < 32; ++phase) {
                        SCOPED_TRACE(column.name + " " + entry.name + " count " + std::to_string(count) + " phase " +
                                     std::to_string(phase) + " bits " + std::to_string(bits));
                        std::memset(dst.data(), kGuard, dst.size());
                        const size_t at = kGuardBytes + offsetForPhase(dst.data() + kGuardBytes, phase);
                        (kernels.*entry.fn)(dst.data() + at, count, bits);
                        for (size_t i = 0; i < count; ++i) {
                            uint32_t got;
                            std::memcpy(&got, dst.data() + at + 4 * i, 4);
                            ASSERT_EQ(got, bits) << "element " << i;
                        }
                        for (size_t i = 0; i < dst.size(); ++i) {
                            if (i < at || i >= at + 4 * count) {
                                ASSERT_EQ(dst[i], kGuard) << "guard byte " << i;
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
