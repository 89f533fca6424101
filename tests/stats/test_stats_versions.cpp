// Every version of the row reductions that the kernel table can hold on this processor, called
// directly, against plain per-element models: rows of every short width and some long ones
// (so every number of elements after the last whole vector occurs), rows at every byte
// position within 32 bytes, each row ending at the end of its allocation (a read past it is
// caught by AddressSanitizer), with uniform values, narrow ranges that keep 0 and 255 (or the
// 16-bit ends) away, and the extreme values at the first and the last element. The exports
// reach only the version the load hook picked; this compares every one, and this program's
// exports run the best one.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "stats/stats_kernel_table.h"
#include "support/best_kernels.h"

KELVOR_TEST_INSTALLS_BEST_KERNELS(kelvor::installStatsKernels)

namespace {

std::vector<size_t> rowWidths() {
    std::vector<size_t> widths;
    for (size_t w = 1; w <= 300; ++w) widths.push_back(w);
    for (size_t w = 4096 - 40; w < 4096 + 40; ++w) widths.push_back(w);
    widths.push_back(40000);  // more than one flush of the byte and 16-bit counters
    widths.push_back(300000);
    return widths;
}

// A row of n bytes `lead` bytes into an allocation of exactly lead + n bytes, so that it ends at
// the allocation's end. The allocation starts at a multiple of 16, so leads 0 .. 31 put the row
// at every position within 32 bytes.
unsigned char* placeRow(std::vector<unsigned char>& storage, size_t n, size_t lead) {
    storage = std::vector<unsigned char>(lead + n);
    return storage.data() + lead;
}

// Byte values for round r: every kind once per eight rounds.
void fillBytes(unsigned char* row, size_t n, int round, std::mt19937& rng) {
    for (size_t i = 0; i < n; ++i) {
        switch (round % 8) {
            case 0: row[i] = static_cast<unsigned char>(rng()); break;
            case 1: row[i] = static_cast<unsigned char>(16 + rng() % 224); break;  // neither 0 nor 255
            case 2: row[i] = 77; break;
            case 3: row[i] = static_cast<unsigned char>(1 + rng() % 254); break;
            default: row[i] = static_cast<unsigned char>(100 + rng() % 20); break;
        }
    }
    if (round % 8 == 4) row[0] = 0, row[n - 1] = 255;
    if (round % 8 == 5) row[n - 1] = 0;
    if (round % 8 == 6) row[n - 1] = 255, row[0] = 3;
}

TEST(StatsVersions, ByteReductionsMatchTheModel) {
    const kelvor::StatsKernels base = kelvor::statsKernelsFor({});
    for (const auto& column : testisa::columnsOnThisProcessor()) {
        const kelvor::StatsKernels k = kelvor::statsKernelsFor(column.isa);
        std::mt19937 rng(61);
        std::vector<unsigned char> storage;
        int round = 0;
        for (size_t n : rowWidths()) {
            for (size_t lead = 0; lead < 32; lead += n < 400 ? 1 : 7, ++round) {
                SCOPED_TRACE(column.name + " width " + std::to_string(n) + " lead " + std::to_string(lead) +
                             " round " + std::to_string(round));
                unsigned char* row = placeRow(storage, n, lead);
                fillBytes(row, n, round, rng);
                const uint8_t start = static_cast<uint8_t>(round % 3 == 0 ? row[0] : rng());
                uint8_t lo = start, hi = start;
                for (size_t i = 0; i < n; ++i) lo = std::min(lo, row[i]), hi = std::max(hi, row[i]);
                const uint8_t lower = static_cast<uint8_t>(rng()), upper = static_cast<uint8_t>(rng());
                const uint8_t b = std::min(lower, upper), span = static_cast<uint8_t>(std::max(lower, upper) - b);
                uint32_t count = 0;
                for (size_t i = 0; i < n; ++i) count += b <= row[i] && row[i] <= b + span;
                ASSERT_EQ(k.minOfRow(row, n, start), lo);
                ASSERT_EQ(k.maxOfRow(row, n, start), hi);
                const kelvor::Extremes8u e = k.minMaxOfRow(row, n, {start, start});
                ASSERT_EQ(e.lo, lo);
                ASSERT_EQ(e.hi, hi);
                ASSERT_EQ(k.countInSpan8u(row, n, b, span), count) << "base " << int(b) << " span " << int(span);
                ASSERT_EQ(base.countInSpan8u(row, n, b, span), count);
                // The ends of the value range: every pixel inside, and a span of one value.
                ASSERT_EQ(k.countInSpan8u(row, n, 0, 255), uint32_t(n));
                uint32_t ones = 0;
                for (size_t i = 0; i < n; ++i) ones += row[i] == row[n - 1];
                ASSERT_EQ(k.countInSpan8u(row, n, row[n - 1], 0), ones);
            }
        }
    }
}

TEST(StatsVersions, SixteenBitCountMatchesTheModel) {
    for (const auto& column : testisa::columnsOnThisProcessor()) {
        const kelvor::StatsKernels k = kelvor::statsKernelsFor(column.isa);
        std::mt19937 rng(62);
        std::vector<unsigned char> storage;
        int round = 0;
        for (size_t n : rowWidths()) {
            for (size_t lead = 0; lead < 32; lead += n < 400 ? 1 : 7, ++round) {
                SCOPED_TRACE(column.name + " width " + std::to_string(n) + " lead " + std::to_string(lead));
                // Elements at odd addresses too: the row starts at any byte.
                unsigned char* row = placeRow(storage, 2 * n, lead);
                std::vector<int16_t> v(n);
                for (size_t i = 0; i < n; ++i) {
                    switch (round % 4) {
                        case 0: v[i] = int16_t(uint16_t(rng())); break;
                        case 1: v[i] = int16_t(int(rng() % 3) - 1 + (rng() % 2 ? 32766 : -32767)); break;  // the ends
                        case 2: v[i] = int16_t(int(rng() % 200) - 100); break;
                        default: v[i] = 5; break;
                    }
                }
                std::memcpy(row, v.data(), 2 * n);
                // Intervals: random ones, the whole range, one value, and the two ends.
                int32_t a = int16_t(uint16_t(rng())), c = int16_t(uint16_t(rng()));
                if (a > c) std::swap(a, c);
                const int32_t spans[][2] = {{a, c}, {-32768, 32767}, {v[n - 1], v[n - 1]}, {-32768, -32767},
                                            {32766, 32767}, {-1, 1}};
                for (const auto& s : spans) {
                    uint32_t want = 0;
                    for (size_t i = 0; i < n; ++i) want += s[0] <= v[i] && v[i] <= s[1];
                    ASSERT_EQ(k.countInSpan16s(row, n, int16_t(s[0]), uint16_t(s[1] - s[0])), want)
                        << "interval " << s[0] << " .. " << s[1];
                }
            }
        }
    }
}

}  // namespace
