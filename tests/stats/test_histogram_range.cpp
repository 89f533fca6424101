// The range histogram: check order, bin boundaries, levels outside the 16-bit range, overlapping
// and empty bins, identical counts from all four methods, the method the export takes, and the
// scratch-failure path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "frame/generic_ops.h"
#include "memory/aligned_alloc.h"
#include "stats/histogram_kernels.h"
#include "stats/reference.h"
#include "support/guarded_image.h"
#include "support/test_heap.h"

namespace {

using testimg::GuardedImage;

// Negative, so it cannot be mistaken for a count: the images here have at most 12544 pixels.
constexpr Nuqi32s kSentinel = -777;
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
// One 4-byte counter for each of the 65536 values a 16-bit pixel can take, 262144 bytes, plus the
// slack the aligned allocator adds to a request.
constexpr int64_t kLookupRequestBytes = 65536 * 4 + int64_t(kelvor::kAlignedSlack);

// The export's output with a guard cell on each side.
struct GuardedBins {
    // Every cell starts as the sentinel, the bins included, so a bin the export forgets to write
    // shows up as -777 instead of passing as zero.
    explicit GuardedBins(size_t bins) : cells(bins + 2, kSentinel) {}
    // Skips the front guard; the export sees only the bins and must stay within cells 1 to size -
    // 2.
    Nuqi32s* out() { return cells.data() + 1; }
    // Widened to 64 bits to compare directly with the expected counts, with both guards left out.
    std::vector<int64_t> bins() const { return {cells.begin() + 1, cells.end() - 1}; }
    bool guardsIntact() const { return cells.front() == kSentinel && cells.back() == kSentinel; }
    std::vector<Nuqi32s> cells;
};

// ---- Argument checks ----

struct CheckCase {
    const char* what;
    // Each flag replaces one pointer of the call with null; the others stay valid.
    bool nullSrc, nullHist, nullLevels;
    ImageSize roi;
    int32_t step;
    int32_t levelCount;
    Status expect;
};

// Rows with two faults fix which one is reported: null pointers first, then size, then step, then
// level count. For example {4, 0} with step 0 must give the size error. Reordering the checks in
// the export breaks these rows.
const CheckCase kChecks[] = {
    {"null src beats zero width", true, false, false, {0, 2}, 8, 3, StatusNullPointerError},
    {"null output beats zero step", false, true, false, {4, 2}, 0, 3, StatusNullPointerError},
    {"null levels beats a single level", false, false, true, {4, 2}, 8, 1, StatusNullPointerError},
    {"zero height beats zero step", false, false, false, {4, 0}, 0, 3, StatusSizeError},
    {"size beats level count", false, false, false, {-3, 2}, 8, 0, StatusSizeError},
    {"zero step", false, false, false, {4, 2}, 0, 3, StatusStepError},
    {"step beats level count", false, false, false, {4, 2}, -2, 1, StatusStepError},
    {"one level", false, false, false, {4, 2}, 8, 1, StatusHistogramLevelsError},
    {"no level", false, false, false, {4, 2}, 8, 0, StatusHistogramLevelsError},
    {"negative level count", false, false, false, {4, 2}, 8, -4, StatusHistogramLevelsError},
};

TEST(HistogramRange, ChecksWriteNothing) {
    // 16 pixels are 32 bytes, enough for the 4 x 2 region at a step of 8 bytes that the valid
    // arguments describe.
    const Nuqi16s img[16] = {};
    const Nuqi32s levels[3] = {0, 1, 2};
    for (const CheckCase& c : kChecks) {
        // Reset for each row, so the request count below belongs to this call alone.
        testheap::reset();
        GuardedBins out(4);
        const Status s = generic::HistogramRange_16s_C1R(c.nullSrc ? nullptr : img, c.step, c.roi,
                                                         c.nullHist ? nullptr : out.out(),
                                                         c.nullLevels ? nullptr : levels, c.levelCount);
        EXPECT_EQ(s, c.expect) << c.what;
        // Four bins and two guards make six cells, and a rejected call may change none of them.
        EXPECT_EQ(out.cells, std::vector<Nuqi32s>(6, kSentinel)) << c.what;
        // No request at all: the arguments are checked before any scratch is asked for.
        EXPECT_EQ(testheap::requests(), 0) << c.what;
    }
}

// ---- Worked cases, through every method that accepts the levels ----

using Kernel = void (*)(const int16_t*, int32_t, ImageSize, const int32_t*, int32_t, uint32_t*);

struct Method {
    const char* name;
    // Set for the two search kernels, which may only be given strictly rising levels; the tests
    // skip them for any other order.
    bool risingOnly;
    Kernel kernel;  // null: the lookup table, which needs its counters
};

const Method kMethods[] = {
    {"direct", false, kelvor::HistogramDirect_16s},
    {"linear", true, kelvor::HistogramLinear_16s},
    {"binary", true, kelvor::HistogramBinary_16s},
    {"lookup", false, nullptr},
};

// Runs one method on a cleared output, as the export does.
std::vector<int64_t> countWith(const Method& m, const GuardedImage<int16_t>& img, const std::vector<int32_t>& levels) {
    // One bin fewer than levels, so the caller must pass at least one level: an empty vector would
    // wrap the size.
    std::vector<uint32_t> hist(levels.size() - 1, 0);
    const ImageSize roi{img.width(), img.height()};
    if (m.kernel) {
        m.kernel(img.ptr(), img.step(), roi, levels.data(), int32_t(levels.size()), hist.data());
    } else {
        // The counts come out right only if the lookup kernel clears the counters itself, so the
        // caller need not.
        std::vector<uint32_t> counters(kelvor::kHistogramValueCount, 0xDEADBEEF);  // stale contents
        kelvor::HistogramLookup_16s(img.ptr(), img.step(), roi, levels.data(), int32_t(levels.size()), hist.data(),
                                    counters.data());
    }
    return {hist.begin(), hist.end()};
}

// Written apart from levelsRiseStrictly, so an error there cannot hide here. Comparing k + 1 with
// the size keeps an empty vector from wrapping, and fewer than two levels count as rising.
bool risesStrictly(const std::vector<int32_t>& levels) {
    for (size_t k = 0; k + 1 < levels.size(); ++k)
        if (levels[k] >= levels[k + 1]) return false;
    return true;
}

struct WorkedCase {
    const char* what;
    std::vector<int16_t> pixels;
    std::vector<int32_t> levels;
    std::vector<int64_t> bins;
};

// Bin k counts the pixels v with levels[k] <= v < levels[k + 1], each bin on its own. With levels
// {0, 20, 10, 30}, pixels 15 and 5 fall in [0, 20), [20, 10) holds nothing, and 15 and 25 fall in
// [10, 30), giving {2, 0, 2}: 15 is counted twice and 35 not at all.
const WorkedCase kWorked[] = {
    {"one bin, both boundaries", {9, 10, 19, 20, 15}, {10, 20}, {3}},
    {"boundary opens the next bin", {0, 9, 10, 19, 20, -1}, {0, 10, 20}, {2, 2}},
    {"outside the levels", {-32768, -6, 5, 32767}, {-5, 0, 5}, {0, 0}},
    {"the widest levels count everything", {-32768, -1, 0, 1, 32767}, {kMin32, kMax32}, {5}},
    {"levels beyond both ends", {-32768, 0, 32767}, {-40000, -32768, 32767, 40000}, {0, 2, 1}},
    {"a bin above every value", {32767, -32768}, {32768, 40000}, {0}},
    {"a bin below every value", {32767, -32768}, {-40000, -32768}, {0}},
    {"last value alone", {32767, 32766}, {32767, 32768}, {1}},
    {"repeated level, empty bin", {5, 10, 15, 20, 0}, {0, 10, 10, 20}, {2, 0, 2}},
    {"falling level, overlapping bins", {15, 5, 25, 35}, {0, 20, 10, 30}, {2, 0, 2}},
    {"reversed levels count nothing", {1, 2, 3}, {10, 0}, {0}},
    {"reversed wide levels", {-32768, 0, 32767}, {kMax32, kMin32}, {0}},
};

TEST(HistogramRange, WorkedCasesByEveryMethod) {
    for (const WorkedCase& c : kWorked) {
        const int32_t w = int32_t(c.pixels.size());
        // The case's pixels form a single row.
        GuardedImage<int16_t> img(w, 1, 2 * w + 1, 64, 0);
        img.fill([&](int32_t x, int32_t) { return c.pixels[size_t(x)]; });
        const bool rising = risesStrictly(c.levels);
        for (const Method& m : kMethods) {
            // A search relies on the order of the levels, so the repeated, falling and reversed
            // cases go to the direct and lookup kernels only.
            if (m.risingOnly && !rising) continue;
            EXPECT_EQ(countWith(m, img, c.levels), c.bins) << c.what << ", " << m.name;
        }
        // The export picks one method by itself, so this checks its choice and its clearing of the
        // sentinels; the loop above covers the methods it did not pick.
        GuardedBins out(c.levels.size() - 1);
        ASSERT_EQ(generic::HistogramRange_16s_C1R(img.ptr(), img.step(), {w, 1}, out.out(), c.levels.data(),
                                                  int32_t(c.levels.size())),
                  StatusOk)
            << c.what;
        EXPECT_EQ(out.bins(), c.bins) << c.what << ", export";
        EXPECT_TRUE(out.guardsIntact()) << c.what;
    }
}

// ---- Random images: every method agrees with the plain count ----

std::vector<int32_t> randomRisingLevels(std::mt19937& rng, size_t count, int32_t lo, int32_t hi) {
    std::uniform_int_distribution<int32_t> pick(lo, hi);
    // The set drops duplicates and iterates in order, so the result rises strictly. The range must
    // hold at least count distinct values or the loop never ends; the tightest use draws 300 from
    // the 801 values of -400 to 400.
    std::set<int32_t> s;
    while (s.size() < count) s.insert(pick(rng));
    return {s.begin(), s.end()};
}

// Levels in drawn order, with repeats and falls allowed. A short list may still happen to rise,
// which the callers have to accept.
std::vector<int32_t> randomLevels(std::mt19937& rng, size_t count, int32_t lo, int32_t hi) {
    std::uniform_int_distribution<int32_t> pick(lo, hi);
    std::vector<int32_t> v(count);
    for (auto& l : v) l = pick(rng);
    return v;
}

TEST(HistogramRange, EveryMethodMatchesThePlainCount) {
    // A fixed seed makes a failure repeat with the same pixels and levels.
    std::mt19937 rng(5301);
    struct Shape {
        int32_t w, h, step;
    };
    // Odd steps put every element at an odd address; a step of 3 bytes overlaps the rows.
    const Shape shapes[] = {{1, 1, 2}, {7, 3, 15}, {37, 11, 75}, {255, 4, 513}, {256, 2, 512}, {300, 5, 3}};
    // 2 is the smallest count the export accepts, giving a single bin.
    const size_t levelCounts[] = {2, 3, 17, 26, 27, 64, 300};
    for (const Shape& s : shapes) {
        GuardedImage<int16_t> img(s.w, s.h, s.step, 64, 0);
        for (bool narrowValues : {false, true}) {
            if (narrowValues) {
                std::uniform_int_distribution<int> v(-300, 300);  // many pixels per bin, many on boundaries
                for (size_t i = 64; i < img.size(); ++i) img.bytes()[i] = 0;
                img.fill([&](int32_t, int32_t) { return int16_t(v(rng)); });
            } else {
                img.fillRandom(rng);
            }
            // Wider than the pixel values in both modes, 400 against 300 and 40000 against 32768,
            // so levels also land where no pixel can be.
            const int32_t spread = narrowValues ? 400 : 40000;
            for (size_t n : levelCounts) {
                const std::vector<int32_t> rising = randomRisingLevels(rng, n, -spread, spread);
                const std::vector<int32_t> any = randomLevels(rng, n, -spread, spread);
                const std::string what = "w" + std::to_string(s.w) + " step" + std::to_string(s.step) + " levels " +
                                         std::to_string(n) + (narrowValues ? " narrow" : " wide");
                // Counted from the finished image, not from the values drawn: with a step of 3 the
                // rows share bytes, so later writes change earlier pixels.
                const std::vector<int64_t> wantRising = statsref::histogram(img, rising);
                const std::vector<int64_t> wantAny = statsref::histogram(img, any);
                for (const Method& m : kMethods) {
                    EXPECT_EQ(countWith(m, img, rising), wantRising) << what << " rising, " << m.name;
                    if (!m.risingOnly) {
                        EXPECT_EQ(countWith(m, img, any), wantAny) << what << " any, " << m.name;
                    }
                }
                GuardedBins out(n - 1);
                // Only the unordered levels go through the export here; rising ones reach it in
                // the worked cases and the scratch test.
                ASSERT_EQ(generic::HistogramRange_16s_C1R(img.ptr(), s.step, {s.w, s.h}, out.out(), any.data(),
                                                          int32_t(n)),
                          StatusOk);
                EXPECT_EQ(out.bins(), wantAny) << what << " any, export";
                EXPECT_TRUE(out.guardsIntact()) << what;
            }
        }
    }
}

// ---- The export's method and its scratch ----

struct ExportCase {
    const char* what;
    int32_t w, h;
    int32_t levelCount;
    bool rising;
    bool usesLookup;
};

// The pixel and level counts repeat crossover rows of the method choice test, so the two tables
// have to change together.
const ExportCase kExportCases[] = {
    {"112x112, 215 rising", 112, 112, 215, true, true},
    {"112x112, 214 rising", 112, 112, 214, true, false},
    {"112x112, 26 rising", 112, 112, 26, true, false},
    {"111x113, 215 rising", 111, 113, 215, true, false},
    {"32x32, 443 not rising", 32, 32, 443, false, true},
    {"32x32, 442 not rising", 32, 32, 442, false, false},
};

TEST(HistogramRange, ExportTakesScratchOnlyForTheLookupTable) {
    std::mt19937 rng(5302);
    for (const ExportCase& c : kExportCases) {
        GuardedImage<int16_t> img(c.w, c.h, 2 * c.w + 3, 64, 0);
        img.fillRandom(rng);
        // The range passes both ends of the 16-bit values, so some levels may lie outside them.
        std::vector<int32_t> levels = randomRisingLevels(rng, size_t(c.levelCount), -33000, 33000);
        // The levels are distinct, so swapping two neighbours always creates one fall and makes
        // the list not rising. It needs at least 12 levels; the rows that use it have 442 or more.
        if (!c.rising) std::swap(levels[10], levels[11]);
        GuardedBins out(levels.size() - 1);
        testheap::reset();
        ASSERT_EQ(generic::HistogramRange_16s_C1R(img.ptr(), img.step(), {c.w, c.h}, out.out(), levels.data(),
                                                  c.levelCount),
                  StatusOk)
            << c.what;
        // The heap count reveals which path ran: one request means the lookup table, none means
        // one of the other methods.
        EXPECT_EQ(testheap::requests(), c.usesLookup ? 1 : 0) << c.what;
        if (c.usesLookup) {
            EXPECT_EQ(testheap::lastRequestBytes(), kLookupRequestBytes) << c.what;
        }
        // Whatever was allocated has been given back by the time the export returns; without the
        // table both are zero.
        EXPECT_EQ(testheap::allocations(), testheap::releases()) << c.what;
        EXPECT_EQ(out.bins(), statsref::histogram(img, levels)) << c.what;
        EXPECT_TRUE(out.guardsIntact()) << c.what;
    }
}

// The output is cleared before the counters are requested: a failed request leaves zeros and
// holds nothing.
TEST(HistogramRange, MemoryFailureLeavesZeros) {
    // 12544 pixels with 215 rising levels is the case where the export takes the lookup table, so
    // it has a request that can fail.
    GuardedImage<int16_t> img(112, 112, 224, 64, 0);
    // Pixels run from -1443 to 777 and the levels below from -1000 to 1140, so a finished count
    // would not be all zeros.
    img.fill([](int32_t x, int32_t y) { return int16_t(x * 7 - y * 13); });
    std::vector<int32_t> levels(215);
    for (size_t k = 0; k < levels.size(); ++k) levels[k] = int32_t(k) * 10 - 1000;
    GuardedBins out(214);
    testheap::reset();
    // Must follow the reset and precede the call: it makes the first request after it fail.
    testheap::failRequest(1);
    EXPECT_EQ(generic::HistogramRange_16s_C1R(img.ptr(), img.step(), {112, 112}, out.out(), levels.data(), 215),
              StatusMemoryError);
    // Zeros, not sentinels, show that the output was cleared before the request failed.
    EXPECT_EQ(out.bins(), std::vector<int64_t>(214, 0));
    EXPECT_TRUE(out.guardsIntact());
    EXPECT_EQ(testheap::requests(), 1);
    // The failed request is counted as a request but not as an allocation, so there is nothing to
    // release.
    EXPECT_EQ(testheap::allocations(), 0);
    EXPECT_EQ(testheap::releases(), 0);
}

}  // namespace
