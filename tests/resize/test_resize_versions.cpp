// Every version of every entry of the resize kernel tables this processor allows, called
// directly, against the baseline entry on the same inputs: random rows (and rows of 0 and the
// maximum side by side) through the engine's own column tables and lane plans for factors that
// give every plan shape, odd widths, 16u rows at odd addresses; blends over random and extreme
// row values at every kind of weight; the 2 x 2 means over random rows. The exports reach only
// the version the load hook picked; this compares every one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "resize/general/resize_kernel_table.h"
#include "resize/general/resize_general_internal.h"
#include "resize/super/super_sample_kernel_table.h"
#include "support/best_kernels.h"

KELVOR_TEST_INSTALLS_BEST_KERNELS(kelvor::installResizeKernels)

namespace {

using kelvor::ResizeKernels;

// Built from an empty feature set, so it stands for the plain column of the table. Its lane
// entries are called below as the expected side, so they have to be callable even though this
// table reports no lane plans.
const ResizeKernels kBaseline = kelvor::resizeKernelsFor({});
// Each factor is tried with each layout, and one whose plan comes back empty is skipped. The
// spread therefore has to give enough plans for the count at the end of the main test.
const double kFactors[] = {0.5, 2.0, 0.37, 1.0, 1.5, 0.25, 1.0 / 3.0, 0.3, 0.2, 3.7, 0.13, 0.75};
constexpr int32_t kWidth = 403;  // source columns of every row

// A source row of kWidth elements, at an odd byte address for 16u, ending at its buffer's end.
template <typename T> struct Row {
    // Parentheses make this a count of zero bytes. A 16u row fills bytes 1 to 806 of 807, so a
    // read past its last sample leaves the buffer; an 8u row fills bytes 0 to 402 of 404.
    std::vector<unsigned char> bytes = std::vector<unsigned char>(1 + kWidth * sizeof(T));
    // Vector storage starts at an even address, so adding one byte makes the 16u pointer odd. The
    // result is for handing to the kernels; test code should not dereference it as T.
    const T* ptr() const { return reinterpret_cast<const T*>(bytes.data() + (sizeof(T) == 2 ? 1 : 0)); }
    // Kind 0 draws each sample from the generator. Any other kind leaves the generator untouched
    // and writes a fixed pattern with the maximum at columns 0, 5, 7, 9 and so on, repeating every
    // nine columns, so the gaps between peaks vary.
    void fill(std::mt19937& rng, int kind) {
        const T high = T(~T(0));
        for (int32_t x = 0; x < kWidth; ++x) {
            T v = kind == 0 ? T(rng()) : ((x * 7 + x / 3) % 3 == 0 ? high : T(0));
            // Copied bytewise because a 16u sample sits at an odd address here, where a plain
            // store through a T pointer would be undefined.
            std::memcpy(bytes.data() + (sizeof(T) == 2 ? 1 : 0) + x * sizeof(T), &v, sizeof v);
        }
    }
};

// The column tables and plan of one method at one factor (over the whole row).
struct Columns {
    kelvor::AxisPlan plan;
    std::vector<int32_t> indices;
    // Two weights per column, filled for linear only and left at zero for the other methods.
    std::vector<int16_t> pairs;
    std::vector<int16_t> right;
    std::vector<float> fractions;
    // Per-column cubic terms derived from the fractions; they stay empty unless the method is
    // cubic.
    std::vector<double> s, q, r;
    // Backing memory of the lane plan, which starts at an aligned address inside it. Moving a
    // Columns keeps this heap block and so the plan; a copy would get a new block while its plan
    // still referred to the old one.
    std::vector<unsigned char> storage;
    kelvor::LanePlan lanes;
};

Columns columnsFor(kelvor::ResizeMethod method, double factor, int32_t elementBytes, const kelvor::LaneLayout& layout) {
    Columns c;
    c.plan = kelvor::planAxis(method, kWidth, factor, 1 << 20);
    const int32_t n = c.plan.count;
    c.indices.resize(size_t(n));
    c.pairs.resize(2 * size_t(n));
    c.fractions.resize(size_t(n));
    if (method == kelvor::ResizeMethod::Cubic) {
        kelvor::fillCubicTable(c.plan, 0, kWidth, c.indices.data(), c.fractions.data());
        c.s.resize(size_t(n)), c.q.resize(size_t(n)), c.r.resize(size_t(n));
        kelvor::cubicFactors(c.fractions.data(), n, c.s.data(), c.q.data(), c.r.data());
    } else if (method == kelvor::ResizeMethod::Linear) {
        kelvor::fillLinearCols(c.plan, kWidth - 1, c.indices.data(), c.pairs.data());
        c.right.resize(size_t(n));
        kelvor::fillDoubledRightWeights(c.pairs.data(), n, c.right.data());
    } else {
        kelvor::fillNearestTable(c.plan, kWidth, c.indices.data());
    }
    c.storage.resize(size_t(kelvor::lanePlanBytes(n, layout)) + 32);
    auto* aligned = reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(c.storage.data()) + 15) & ~uintptr_t{15});
    c.lanes = kelvor::buildLanePlan(aligned, c.indices.data(), n, elementBytes, layout);
    return c;
}

template <typename T> void compareNearest(const ResizeKernels& v, int32_t* planned) {
    std::mt19937 rng(31);
    for (double f : kFactors)
        for (const auto& layout : {sizeof(T) == 1 ? kelvor::kNearestLanes8u : kelvor::kNearestLanes16u,
                                   sizeof(T) == 1 ? kelvor::kNearestHalfLanes8u : kelvor::kNearestHalfLanes16u}) {
            const Columns c = columnsFor(kelvor::ResizeMethod::Nearest, f, sizeof(T), layout);
            if (c.lanes.groups == 0) continue;
            ++*planned;
            Row<T> row;
            row.fill(rng, 0);
            const kelvor::NearestPlan nv{c.lanes};
            std::vector<T> a(c.indices.size()), b(c.indices.size());
            const int32_t n = int32_t(c.indices.size());
            if constexpr (sizeof(T) == 1) {
                kBaseline.nearestRow8u(row.ptr(), a.data(), n, c.indices.data(), nv);
                v.nearestRow8u(row.ptr(), b.data(), n, c.indices.data(), nv);
            } else {
                kBaseline.nearestRow16u(row.ptr(), a.data(), n, c.indices.data(), nv);
                v.nearestRow16u(row.ptr(), b.data(), n, c.indices.data(), nv);
            }
            ASSERT_EQ(a, b) << "factor " << f;
        }
}

template <typename T> void compareLinearRows(const ResizeKernels& v, int32_t* planned) {
    std::mt19937 rng(32);
    for (double f : kFactors)
        for (int kind : {0, 1}) {
            const Columns c = columnsFor(kelvor::ResizeMethod::Linear, f, sizeof(T),
                                         sizeof(T) == 1 ? kelvor::kLinearLanes8u : kelvor::kLinearLanes16u);
            if (c.lanes.groups == 0) continue;
            ++*planned;
            Row<T> upperRow, lowerRow;
            upperRow.fill(rng, kind);
            lowerRow.fill(rng, 0);
            kelvor::LinearPlan lv;
            lv.lanes = c.lanes;
            lv.rightWeights = c.right.data();
            const int32_t n = int32_t(c.indices.size());
            for (int32_t wy : {0, 1, 8191, 8192, 8193, 16383, 16384, int32_t(rng() % 16385)})
            for (bool keep : {true, false}) {
                lv.keepRows = keep;  // without it, only the destination row is defined
                const size_t cols = c.indices.size();
                std::vector<uint16_t> ua(cols), la(cols), ub(cols), lb(cols), ra(cols), rb(cols);
                std::vector<T> da(cols), db(cols);
                if constexpr (sizeof(T) == 1) {
                    kBaseline.linearRow8u(upperRow.ptr(), n, c.indices.data(), c.pairs.data(), lv, ra.data());
                    v.linearRow8u(upperRow.ptr(), n, c.indices.data(), c.pairs.data(), lv, rb.data());
                    kBaseline.linearPair8u(upperRow.ptr(), lowerRow.ptr(), da.data(), n, wy, c.indices.data(),
                                                c.pairs.data(), lv, ua.data(), la.data());
                    v.linearPair8u(upperRow.ptr(), lowerRow.ptr(), db.data(), n, wy, c.indices.data(),
                                        c.pairs.data(), lv, ub.data(), lb.data());
                } else {
                    kBaseline.linearRow16u(upperRow.ptr(), n, c.indices.data(), c.pairs.data(), lv, ra.data());
                    v.linearRow16u(upperRow.ptr(), n, c.indices.data(), c.pairs.data(), lv, rb.data());
                    kBaseline.linearPair16u(upperRow.ptr(), lowerRow.ptr(), da.data(), n, wy, c.indices.data(),
                                                 c.pairs.data(), lv, ua.data(), la.data());
                    v.linearPair16u(upperRow.ptr(), lowerRow.ptr(), db.data(), n, wy, c.indices.data(),
                                         c.pairs.data(), lv, ub.data(), lb.data());
                }
                ASSERT_EQ(ra, rb) << "row, factor " << f;
                if (keep) {
                    ASSERT_EQ(ua, ub) << "pair upper, factor " << f;
                    ASSERT_EQ(la, lb) << "pair lower, factor " << f;
                }
                ASSERT_EQ(da, db) << "pair blend, factor " << f << " wy " << wy;
            }
        }
}

// Feeds made-up intermediate rows straight to the blend, so no lane plan is needed and nothing is
// counted.
template <typename T> void compareLinearBlends(const ResizeKernels& v) {
    std::mt19937 rng(33);
    // For 8u the top is 255 * 64 = 16320; for 16u it is the full range of the type.
    const uint16_t top = sizeof(T) == 1 ? 16320 : 65535;  // the largest row value
    // Widths below, at and just past 16 columns, then longer ones with a remainder: 33 is 2 * 16 +
    // 1 and 250 is 15 * 16 + 10.
    for (int32_t n : {1, 15, 16, 33, 250}) {
        std::vector<uint16_t> upper = std::vector<uint16_t>(size_t(n)), lower = upper;
        for (int round = 0; round < 40; ++round) {
            for (int32_t k = 0; k < n; ++k) {
                // Kinds 0 and 1 set the rows to opposite extremes, and 2 and 3 are random. Adding
                // the round shifts the pattern, so even the single-column case meets all four
                // kinds within four rounds.
                const int kind = (round + k) % 4;
                // The unsigned 1 keeps 65535 + 1 at 65536 instead of wrapping, so the top value
                // itself can be drawn.
                upper[size_t(k)] = kind == 0 ? 0 : kind == 1 ? top : uint16_t(rng() % (top + 1u));
                lower[size_t(k)] = kind == 1 ? 0 : kind == 0 ? top : uint16_t(rng() % (top + 1u));
            }
            // The weights where the 8u blend changes form first, then random ones.
            constexpr int32_t kFormEdges[] = {0, 16384, 1, 16383, 8191, 8192, 8193};
            const int32_t wy = round < int(std::size(kFormEdges)) ? kFormEdges[round] : int32_t(rng() % 16385);
            // The extra byte lies after an 8u row and before a 16u row. It starts at zero in both
            // buffers and is part of the comparison, so a version that writes a different value
            // there is caught.
            std::vector<unsigned char> a(size_t(n) * sizeof(T) + 1), b(a.size());
            T* pa = reinterpret_cast<T*>(a.data() + (sizeof(T) == 2 ? 1 : 0));  // 16u rows at odd addresses
            T* pb = reinterpret_cast<T*>(b.data() + (sizeof(T) == 2 ? 1 : 0));
            if constexpr (sizeof(T) == 1) {
                kBaseline.linearBlend8u(pa, n, wy, upper.data(), lower.data());
                v.linearBlend8u(pb, n, wy, upper.data(), lower.data());
            } else {
                kBaseline.linearBlend16u(pa, n, wy, upper.data(), lower.data());
                v.linearBlend16u(pb, n, wy, upper.data(), lower.data());
            }
            ASSERT_EQ(a, b) << "columns " << n << " wy " << wy;
        }
    }
}

template <typename T> void compareCubicRows(const ResizeKernels& v, int32_t* planned) {
    std::mt19937 rng(34);
    for (double f : kFactors)
        for (int kind : {0, 1}) {
            const Columns c = columnsFor(kelvor::ResizeMethod::Cubic, f, sizeof(T), kelvor::kCubicLanes);
            if (c.lanes.groups == 0) continue;
            ++*planned;
            Row<T> row;
            row.fill(rng, kind);
            kelvor::CubicPlan cv;
            cv.lanes = c.lanes;
            cv.s = c.s.data(), cv.q = c.q.data(), cv.r = c.r.data();
            const int32_t n = int32_t(c.indices.size());
            std::vector<float> a = std::vector<float>(size_t(n)), b = a;
            if constexpr (sizeof(T) == 1) {
                kBaseline.cubicRow8u(row.ptr(), n, c.indices.data(), c.fractions.data(), cv, a.data());
                v.cubicRow8u(row.ptr(), n, c.indices.data(), c.fractions.data(), cv, b.data());
            } else {
                kBaseline.cubicRow16u(row.ptr(), n, c.indices.data(), c.fractions.data(), cv, a.data());
                v.cubicRow16u(row.ptr(), n, c.indices.data(), c.fractions.data(), cv, b.data());
            }
            ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float))) << "factor " << f;
        }
}

// Window rows as the row pass makes them (overshooting the range), some sums far outside it, a
// few tiny values, and every kind of row fraction the tables hold.
template <typename T> void compareCubicBlends(const ResizeKernels& v) {
    std::mt19937 rng(35);
    const float top = sizeof(T) == 1 ? 255.0f : 65535.0f;
    // For 8u this spans -76.5 to 331.5, so the blends have to clamp at both ends of the range.
    std::uniform_real_distribution<float> value(-0.3f * top, 1.3f * top);
    const float fractions[] = {0.0f, 0.5f, 2.0f, -0.75f, 1.25f, 0.999999f, 1e-6f, 0.37f};
    // Widths around 8, the number of floats in a 256-bit vector, plus longer rows that leave a
    // remainder.
    for (int32_t n : {1, 7, 8, 17, 130}) {
        std::vector<float> w[4];
        for (auto& row : w) row.resize(size_t(n));
        for (int round = 0; round < 30; ++round) {
            for (auto& row : w)
                for (int32_t k = 0; k < n; ++k) {
                    // The kind depends on the column and not on the window row, so the four rows
                    // are zero, top or tiny together, while kinds 4 to 6 give each row its own
                    // random value. Since 3 and 7 share no factor, a column meets all seven kinds
                    // in seven rounds.
                    const int kind = (round * 3 + k) % 7;
                    row[size_t(k)] = kind == 0 ? 0.0f : kind == 1 ? top : kind == 2 ? 1e-30f : kind == 3 ? -1e-30f : value(rng);
                }
            float ts[kelvor::kCubicSharedRows];
            // Odd rounds pick from the fixed list and even rounds draw from -1 to 2, so fractions
            // outside 0 to 1 are covered either way.
            for (float& t : ts) t = round % 2 ? fractions[rng() % 8] : std::uniform_real_distribution<float>(-1.0f, 2.0f)(rng);
            const int32_t step = n + 3;  // elements between destination rows
            // Tries each number of destination rows that may share one window, from a single row
            // up to the limit, since a version may group rows differently for each count.
            for (int32_t rows = 1; rows <= kelvor::kCubicSharedRows; ++rows) {
                std::vector<unsigned char> a(size_t(step) * size_t(rows) * sizeof(T) + 1), b(a.size());
                T* pa = reinterpret_cast<T*>(a.data() + (sizeof(T) == 2 ? 1 : 0));
                T* pb = reinterpret_cast<T*>(b.data() + (sizeof(T) == 2 ? 1 : 0));
                if constexpr (sizeof(T) == 1) {
                    kBaseline.cubicBlendRows8u(pa, step, rows, n, ts, w[0].data(), w[1].data(), w[2].data(), w[3].data());
                    v.cubicBlendRows8u(pb, step, rows, n, ts, w[0].data(), w[1].data(), w[2].data(), w[3].data());
                } else {
                    kBaseline.cubicBlendRows16u(pa, step, rows, n, ts, w[0].data(), w[1].data(), w[2].data(), w[3].data());
                    v.cubicBlendRows16u(pb, step, rows, n, ts, w[0].data(), w[1].data(), w[2].data(), w[3].data());
                }
                // Covers the three-element gaps after each row as well, which start at zero in
                // both buffers, so a store that runs over the row's end shows up.
                ASSERT_EQ(a, b) << "rows " << rows << " columns " << n;
            }
            // The single-row entry is separate from the multi-row one, so it is checked on its own
            // with the first fraction.
            std::vector<unsigned char> a(size_t(n) * sizeof(T) + 1), b(a.size());
            T* pa = reinterpret_cast<T*>(a.data() + (sizeof(T) == 2 ? 1 : 0));
            T* pb = reinterpret_cast<T*>(b.data() + (sizeof(T) == 2 ? 1 : 0));
            if constexpr (sizeof(T) == 1) {
                kBaseline.cubicBlend8u(pa, n, ts[0], w[0].data(), w[1].data(), w[2].data(), w[3].data());
                v.cubicBlend8u(pb, n, ts[0], w[0].data(), w[1].data(), w[2].data(), w[3].data());
            } else {
                kBaseline.cubicBlend16u(pa, n, ts[0], w[0].data(), w[1].data(), w[2].data(), w[3].data());
                v.cubicBlend16u(pb, n, ts[0], w[0].data(), w[1].data(), w[2].data(), w[3].data());
            }
            ASSERT_EQ(a, b) << "one row, columns " << n;
        }
    }
}

// Each helper seeds its own generator, so every column of the table is tested on the same inputs
// and a failure can be repeated by running the test again.
TEST(ResizeVersions, EveryEntryAgreesWithTheBaseline) {
    for (const auto& column : testisa::columnsOnThisProcessor()) {
        SCOPED_TRACE(column.name);
        const ResizeKernels v = kelvor::resizeKernelsFor(column.isa);
        int32_t planned = 0;
        compareNearest<uint8_t>(v, &planned);
        compareNearest<uint16_t>(v, &planned);
        compareLinearRows<uint8_t>(v, &planned);
        compareLinearRows<uint16_t>(v, &planned);
        compareLinearBlends<uint8_t>(v);
        compareLinearBlends<uint16_t>(v);
        compareCubicRows<uint8_t>(v, &planned);
        compareCubicRows<uint16_t>(v, &planned);
        compareCubicBlends<uint8_t>(v);
        compareCubicBlends<uint16_t>(v);
        // The most possible is 144: twelve factors, two layouts or row kinds, two element sizes
        // and three methods. Falling to 60 or below would mean the lane entries were hardly
        // exercised, even with no mismatch reported. A helper that stops early on a failure also
        // lowers the count.
        EXPECT_GT(planned, 60);
    }
}

// Every column's cubic blends, the baseline's included, against the scalar blend on window rows
// of every kind of float: the sample range's ends and the floats beside them, values the slack
// lifts to the next sample or not, sums far outside the range (to the float maximum and past
// 2^31, where a truncation before the clamp would wrap), infinities and NaNs, at every kind of
// row fraction. The vector blends clamp in double before truncating, as the scalar blend does,
// so they agree on every input, not only on those a row pass can make.
template <typename T> void compareCubicBlendsWithScalar(const ResizeKernels& v) {
    const float top = sizeof(T) == 1 ? 255.0f : 65535.0f;
    const float inf = std::numeric_limits<float>::infinity();
    const float edges[] = {0.0f, -0.0f, 1e-30f, -1e-30f, 0.5f, 0.99999988f, 0.9999999f, 1.0f, -0.5f, -1.0f,
                           top - 1.0f, std::nextafter(top, 0.0f), top, std::nextafter(top, 2.0f * top), top + 1.0f,
                           2.0f * top, 3.5f * top, -2.0f * top, 262143.0f, 2147483648.0f, -2147483648.0f, 6e9f,
                           -6e9f, 1e30f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), inf,
                           -inf, std::numeric_limits<float>::quiet_NaN()};
    constexpr int32_t kEdges = int32_t(std::size(edges));
    const float fractions[] = {0.0f, 0.5f, 2.0f, -1.0f, -0.75f, 1.25f, 0.999999f, 1e-6f, 0.37f, 1.5f};
    std::mt19937 rng(37);
    std::uniform_real_distribution<float> wide(-3.0f * top, 3.0f * top);
    const int32_t n = 67;  // columns: whole steps of every register width and a scalar tail
    std::vector<float> w[4];
    for (auto& row : w) row.resize(size_t(n));
    for (int round = 0; round < 4 * kEdges; ++round) {
        // Row m of column k takes edge (k * p_m + round) with p_m prime to the count, so the
        // rounds put every edge into every row beside every other; a quarter of the values random.
        const int32_t primes[4] = {1, 3, 7, 11};
        for (int m = 0; m < 4; ++m)
            for (int32_t k = 0; k < n; ++k)
                w[m][size_t(k)] = (k + round + m) % 4 == 0 ? wide(rng) : edges[(k * primes[m] + round) % kEdges];
        float ts[kelvor::kCubicSharedRows];
        for (int r = 0; r < kelvor::kCubicSharedRows; ++r)
            ts[r] = round % 3 ? fractions[size_t(round + 3 * r) % std::size(fractions)]
                              : std::uniform_real_distribution<float>(-1.0f, 2.0f)(rng);
        const int32_t step = n + 3;  // elements between destination rows
        for (int32_t rows = 1; rows <= kelvor::kCubicSharedRows; ++rows) {
            std::vector<unsigned char> want(size_t(step) * size_t(rows) * sizeof(T) + 1), got(want.size());
            T* pw = reinterpret_cast<T*>(want.data() + (sizeof(T) == 2 ? 1 : 0));
            T* pg = reinterpret_cast<T*>(got.data() + (sizeof(T) == 2 ? 1 : 0));
            for (int32_t r = 0; r < rows; ++r)
                kelvor::cubicBlendTail(pw + r * step, 0, n, ts[r], w[0].data(), w[1].data(), w[2].data(), w[3].data());
            if constexpr (sizeof(T) == 1)
                v.cubicBlendRows8u(pg, step, rows, n, ts, w[0].data(), w[1].data(), w[2].data(), w[3].data());
            else
                v.cubicBlendRows16u(pg, step, rows, n, ts, w[0].data(), w[1].data(), w[2].data(), w[3].data());
            ASSERT_EQ(want, got) << "rows " << rows << ", round " << round;
            if (rows > 1) continue;
            std::fill(got.begin(), got.end(), 0);
            if constexpr (sizeof(T) == 1)
                v.cubicBlend8u(pg, n, ts[0], w[0].data(), w[1].data(), w[2].data(), w[3].data());
            else
                v.cubicBlend16u(pg, n, ts[0], w[0].data(), w[1].data(), w[2].data(), w[3].data());
            ASSERT_EQ(want, got) << "one row, round " << round;
        }
    }
}

TEST(ResizeVersions, CubicBlendsAgreeWithTheScalarBlendOnEveryKindOfValue) {
    for (const auto& column : testisa::columnsOnThisProcessor()) {
        SCOPED_TRACE(column.name);
        const ResizeKernels v = kelvor::resizeKernelsFor(column.isa);
        compareCubicBlendsWithScalar<uint8_t>(v);
        compareCubicBlendsWithScalar<uint16_t>(v);
    }
}

// The table's choice follows the columns: row passes through lane plans from SSSE3 on, the
// baseline's blends until AVX2; on 64-bit ARM, NEON row passes and linear blends.
TEST(ResizeVersions, ChoiceFollowsTheColumns) {
    EXPECT_EQ(kBaseline.linearRow8u, &kelvor::baseline::linearRow8u);
    kelvor::IsaSupport isa;
    isa.ssse3 = true;
    EXPECT_EQ(kelvor::resizeKernelsFor(isa).linearRow8u != kBaseline.linearRow8u, bool(KELVOR_X86));
    EXPECT_EQ(kelvor::resizeKernelsFor(isa).linearBlend8u, kBaseline.linearBlend8u);
    // NEON: row passes and linear blends, the cubic blends of the baseline.
    kelvor::IsaSupport neon;
    neon.neon = true;
    EXPECT_EQ(kelvor::resizeKernelsFor(neon).linearRow8u != kBaseline.linearRow8u, bool(KELVOR_NEON_BUILT));
    EXPECT_EQ(kelvor::resizeKernelsFor(neon).linearBlend16u != kBaseline.linearBlend16u, bool(KELVOR_NEON_BUILT));
    EXPECT_EQ(kelvor::resizeKernelsFor(neon).cubicBlend8u, kBaseline.cubicBlend8u);
}

TEST(SuperSampleVersions, HalvesRowsAgreeWithTheBaseline) {
    const kelvor::SuperSampleKernels base = kelvor::superSampleKernelsFor({});
    std::mt19937 rng(36);
    for (const auto& column : testisa::columnsOnThisProcessor()) {
        SCOPED_TRACE(column.name);
        const kelvor::SuperSampleKernels v = kelvor::superSampleKernelsFor(column.isa);
        // Widths just below, at and above 8 and 32 outputs, plus longer ones, to reach both whole
        // blocks and remainders.
        for (int32_t n : {1, 7, 8, 16, 31, 32, 33, 100, 257}) {
            for (int e : {1, 2}) {
                // Each output column averages two columns from two rows, so an input row holds 2 *
                // n elements.
                std::vector<unsigned char> r0(size_t(2 * n * e) + 1), r1(r0.size());
                for (size_t i = 0; i < r0.size(); ++i) {
                    // One draw sets both rows: kinds 0 and 1 put 0 against 255 at the same byte,
                    // and the others are random. For 16u this works on single bytes, so a sample
                    // can mix an extreme byte with a random one.
                    const int kind = int(rng() % 4);
                    r0[i] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(rng());
                    r1[i] = kind == 0 ? 255 : kind == 1 ? 0 : uint8_t(rng());
                }
                std::vector<unsigned char> a(size_t(n * e) + 1), b(a.size());
                // 16u rows at odd addresses.
                const size_t at = e == 2 ? 1 : 0;
                (e == 1 ? base.halvesRow8u : base.halvesRow16u)(r0.data() + at, r1.data() + at, a.data() + at, n);
                (e == 1 ? v.halvesRow8u : v.halvesRow16u)(r0.data() + at, r1.data() + at, b.data() + at, n);
                // The spare byte is compared too, after the row for 8u and before it for 16u,
                // which exposes a differing store just outside the row on that side.
                ASSERT_EQ(a, b) << "columns " << n << " element bytes " << e;
            }
        }
    }
}

}  // namespace
