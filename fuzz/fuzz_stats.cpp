// Drivers of the extremes, the range count and the range histogram, checked against plain
// definitions. The histogram driver also predicts the counting method from the crossover tables,
// so it knows when the lookup table's scratch is taken, can make that allocation fail, and checks
// that the cleared output is all that remains.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "fuzz_call.h"
#include "fuzz_drivers.h"

namespace fuzz {
namespace {

// Extremes and counts read the region only; their outputs are single cells.
struct ReductionArgs {
    ImageSize roi;
    int32_t step;
    bool srcNull;
    Fill fill;
};
ReductionArgs drawReduction(FuzzInput& in) {
    ReductionArgs a;
    // Braced initialisers are evaluated left to right, so the width takes its input bytes before
    // the height. Reordering any draw here changes what a saved input means.
    a.roi = {in.extent(), in.extent()};
    a.srcNull = in.rare();
    a.step = in.step(a.roi.width);
    a.fill = drawFill(in);
    return a;
}

// The starting values are the neutral elements of min and max, so the first pixel visited replaces
// both, even when it is 255 or 0.
struct Range8u {
    int lo = 255;
    int hi = 0;
};
Range8u extremesOf(const Operand& src, const ImageShape& s) {
    Range8u r;
    for (int64_t y = 0; y < s.height; ++y)
        for (int64_t x = 0; x < s.width; ++x) {
            const int v = src.get<uint8_t>(s.offset(x, y));
            r.lo = std::min(r.lo, v);
            r.hi = std::max(r.hi, v);
        }
    return r;
}

// which: 1 min, 2 max, 3 both.
void fuzzExtremes(FuzzInput& in, int which) {
    const ReductionArgs a = drawReduction(in);
    // Bit 0 of which stands for the minimum and bit 1 for the maximum. The short circuit draws a
    // null flag only for an output the export has; the flag of an absent one stays false and
    // cannot cause a null-pointer status.
    const bool minNull = (which & 1) && in.rare(), maxNull = (which & 2) && in.rare();
    Call call(in, ordinaryChecks({a.srcNull, minNull, maxNull}, a.roi, {a.step}));
    const ImageShape s{a.roi.width, a.roi.height, a.step};
    Operand& src = call.source();
    src.addImage(s);
    // These pointers are held while further operands are added, so the references output() returns
    // must stay valid until the call is finished.
    Operand* minCell = (which & 1) ? &call.output() : nullptr;
    Operand* maxCell = (which & 2) ? &call.output() : nullptr;
    if (minCell) minCell->addBytes(0, 1);
    if (maxCell) maxCell->addBytes(0, 1);
    if (!call.build()) return;
    if (call.touches()) fillImage<uint8_t>(src, s, a.fill, call.rng());
    // Has to follow the fill: taken earlier, the harness's own pixels would count as changes.
    call.snapshot();
    const Nuqi8u* p = a.srcNull ? nullptr : src.as<Nuqi8u>();
    Nuqi8u* minOut = minCell && !minNull ? minCell->as<Nuqi8u>() : nullptr;
    Nuqi8u* maxOut = maxCell && !maxNull ? maxCell->as<Nuqi8u>() : nullptr;
    const Status got = which == 1 ? nuqiMin_8u_C1R(p, a.step, a.roi, minOut)
                       : which == 2 ? nuqiMax_8u_C1R(p, a.step, a.roi, maxOut)
                                    : nuqiMinMax_8u_C1R(p, a.step, a.roi, minOut, maxOut);
    call.check(got);
    if (got != StatusOk) return;
    const Range8u r = extremesOf(src, s);
    if (minCell) FUZZ_REQUIRE(minCell->contents()[0] == r.lo, "minimum %d, expected %d", minCell->contents()[0], r.lo);
    if (maxCell) FUZZ_REQUIRE(maxCell->contents()[0] == r.hi, "maximum %d, expected %d", maxCell->contents()[0], r.hi);
}

}  // namespace

void fuzzMin_8u(FuzzInput& in) { fuzzExtremes(in, 1); }
void fuzzMax_8u(FuzzInput& in) { fuzzExtremes(in, 2); }
void fuzzMinMax_8u(FuzzInput& in) { fuzzExtremes(in, 3); }

// Steps before sizes; lower above upper is a range error.
void fuzzCountInRange_8u(FuzzInput& in) {
    const ReductionArgs a = drawReduction(in);
    const bool countNull = in.rare();
    // Input bytes of zero give the full range [0, 255]. Bytes 10 and 20 give [10, 235], while 200
    // and 100 give lower 200 above upper 155 and so a range error.
    const uint8_t lower = in.byte(), upper = uint8_t(255 - in.byte());
    // The first failing check decides: a null pointer together with a bad step must give the
    // null-pointer status, and the range is judged only when all else is valid.
    Status want = StatusOk;
    if (a.srcNull || countNull) want = StatusNullPointerError;
    else if (a.step < 1) want = StatusStepError;
    else if (badSize(a.roi)) want = StatusSizeError;
    else if (lower > upper) want = StatusRangeError;
    Call call(in, want);
    const ImageShape s{a.roi.width, a.roi.height, a.step};
    Operand& src = call.source();
    Operand& cell = call.output();
    src.addImage(s);
    cell.addBytes(0, 4);
    if (!call.build()) return;
    if (call.touches()) fillImage<uint8_t>(src, s, a.fill, call.rng());
    call.snapshot();
    const Status got = nuqiCountInRange_8u_C1R(a.srcNull ? nullptr : src.as<Nuqi8u>(), a.step, a.roi,
                                               countNull ? nullptr : cell.as<Nuqi32s>(), lower, upper);
    call.check(got);
    if (got != StatusOk) return;
    // Both bounds are inclusive, so lower == upper counts exactly that one value.
    int64_t count = 0;
    for (int64_t y = 0; y < s.height; ++y)
        for (int64_t x = 0; x < s.width; ++x) {
            const uint8_t v = src.get<uint8_t>(s.offset(x, y));
            count += v >= lower && v <= upper;
        }
    const int32_t out = cell.get<int32_t>(0);
    FUZZ_REQUIRE(out == count, "count %d, expected %lld for [%d, %d]", out, (long long)count, lower, upper);
}

namespace {

// The crossover tables of the method choice: band i of the pixel count (the number of band
// starts at or below it) and the level count above which the lookup table is taken.
constexpr int64_t kRisingBands[] = {12544, 16384, 20736, 25600, 30976, 43264, 50176, 65536, 123904};
// Each limits table has one entry more than its bands. The first entry serves pixel counts below
// the first band start, and no level count can exceed it, so small regions are searched.
constexpr int32_t kRisingLimits[] = {std::numeric_limits<int32_t>::max(), 214, 74, 38, 34, 22, 18, 14, 10, 6};
constexpr int64_t kOtherBands[] = {1024, 2304, 4096, 6400, 9216, 12544, 16384, 20736, 30976, 36864, 50176, 82944};
constexpr int32_t kOtherLimits[] = {std::numeric_limits<int32_t>::max(), 442, 202, 114, 74, 54, 42, 30, 22, 18, 14, 10, 6};

// The index is the number of band starts at or below pixels. For 20000 pixels and rising levels,
// 12544 and 16384 qualify, so the limit is entry 2, which is 74: 74 levels are still searched and
// 75 take the lookup table.
template <size_t N> int32_t limitFor(const int64_t (&bands)[N], const int32_t (&limits)[N + 1], int64_t pixels) {
    size_t i = 0;
    while (i < N && bands[i] <= pixels) ++i;
    return limits[i];
}

bool usesLookupTable(int64_t pixels, int32_t levelCount, bool rising) {
    return rising ? levelCount > limitFor(kRisingBands, kRisingLimits, pixels)
                  : levelCount > limitFor(kOtherBands, kOtherLimits, pixels);
}

// Boundaries: strictly rising (random gaps, or spread over the whole 32-bit range), values
// around the 16-bit limits, or anything (mostly not rising).
std::vector<int32_t> drawLevels(FuzzInput& in, int32_t count, PixelRng& rng) {
    static constexpr int32_t kEdges[] = {std::numeric_limits<int32_t>::min(), -32769, -32768, -32767, -1, 0, 1,
                                         32766, 32767, 32768, 32769, std::numeric_limits<int32_t>::max()};
    std::vector<int32_t> levels(size_t(count > 0 ? count : 0));
    const uint8_t mode = in.byte() % 5;
    // Mode 0 starts at most 63 below -32768, so the lowest pixel value is never under the first
    // boundary. Mode 1 uses the other start, the bottom of the 32-bit range.
    int64_t v = mode == 0 ? -32768 - int64_t(rng.next() % 64) : std::numeric_limits<int32_t>::min();
    // Dividing by count keeps the last boundary, start + (count - 1) * span, inside 32 bits. Two
    // levels give a span of 2147483647 and the boundaries -2147483648 and -1.
    const int64_t span = int64_t{std::numeric_limits<uint32_t>::max()} / (count > 1 ? count : 1);
    for (int32_t k = 0; k < count; ++k) {
        const uint64_t r = rng.next();
        switch (mode) {
        // Gaps run from 1 to 700, so the levels rise strictly as long as the clamp is not reached.
        // At about 350 on average, some 190 levels are needed to span the 16-bit range; with
        // fewer, high pixels usually lie outside every bin.
        case 0: levels[k] = int32_t(std::min<int64_t>(v, std::numeric_limits<int32_t>::max())); v += 1 + int64_t(r % 700); break;
        case 1: levels[k] = int32_t(v + int64_t(k) * span); break;
        case 2: levels[k] = kEdges[r % std::size(kEdges)]; break;
        // Gives -35000 to 34999, a little past the 16-bit limits on both sides.
        case 3: levels[k] = int32_t(int64_t(r % 70000) - 35000); break;
        default: levels[k] = int32_t(uint32_t(r)); break;
        }
    }
    return levels;
}

}  // namespace

void fuzzHistogramRange_16s(FuzzInput& in) {
    const ReductionArgs a = drawReduction(in);
    const bool histNull = in.rare(), levelsNull = in.rare();
    // 215 and 443 are one above the first finite limits, 214 and 442, of the two crossover tables.
    static constexpr int32_t kCounts[] = {2, 3, 5, 26, 27, 40, 215, 443, 1, 0, -1, std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max()};
    const uint8_t b = in.byte();
    // Three classes: 2 to 41 levels, then 2 to 754 in steps of 16 (0xC1 gives 18), then the listed
    // special counts.
    const int32_t levelCount = b < 0xC0 ? 2 + b % 40 : b < 0xF0 ? 2 + (b - 0xC0) * 16 : in.pick(kCounts);
    const int32_t failing = in.failingRequest();

    Status want = ordinaryChecks({a.srcNull, histNull, levelsNull}, a.roi, {a.step});
    if (want == StatusOk && levelCount < 2) want = StatusHistogramLevelsError;
    Call call(in, want);
    const ImageShape s{a.roi.width, a.roi.height, a.step, 0, 2};
    Operand& src = call.source();
    Operand& hist = call.output();
    Operand& levelsOp = call.source();
    src.addImage(s);
    // One bin fewer than levels. The count is widened before the arithmetic because it may be
    // either end of the 32-bit range.
    hist.addBytes(0, 4 * (int64_t{levelCount} - 1));
    levelsOp.addBytes(0, 4 * int64_t{levelCount});
    // The reference counts every bin for every pixel: keep that bounded.
    if (call.touches() && double(s.elements()) * double(levelCount) > double(int64_t{1} << 22)) return;
    if (!call.build()) return;
    std::vector<int32_t> levels;
    if (call.touches()) {
        fillImage<int16_t>(src, s, a.fill, call.rng());
        levels = drawLevels(in, levelCount, call.rng());
        for (int32_t k = 0; k < levelCount; ++k) levelsOp.set<int32_t>(4 * int64_t{k}, levels[k]);
    }
    call.snapshot();

    bool lookup = false;
    if (call.touches()) {
        bool rising = true;
        // Equal neighbours also count as not rising, which selects the other crossover table.
        for (int32_t k = 0; k + 1 < levelCount; ++k) rising = rising && levels[k] < levels[k + 1];
        lookup = usesLookupTable(s.elements(), levelCount, rising);
        // The search makes no heap request, so a failure can only be injected when the lookup
        // table is predicted. The expected status must be changed before the run.
        if (injectFailure(failing, lookup ? 1 : 0)) call.setWant(StatusMemoryError);
    }
    const auto run = [&] {
        return nuqiHistogramRange_16s_C1R(a.srcNull ? nullptr : src.as<Nuqi16s>(), a.step, a.roi,
                                          histNull ? nullptr : hist.as<Nuqi32s>(),
                                          levelsNull ? nullptr : levelsOp.as<Nuqi32s>(), levelCount);
    };
    const int64_t before = fuzzheap::requests();
    const Status got = run();
    const int64_t asked = fuzzheap::requests() - before;
    fuzzheap::failRequest(0);

    // The cleared bins differ from the snapshot, so this path makes its own checks and returns
    // before call.check. A memory error that was not expected falls through to that check.
    if (got == StatusMemoryError && call.want() == StatusMemoryError) {
        // The output was cleared before the lookup table was asked for.
        expectStatus(got, call.want());
        for (int32_t k = 0; k + 1 < levelCount; ++k)
            FUZZ_REQUIRE(hist.get<int32_t>(4 * int64_t{k}) == 0, "bin %d is not 0 after the memory error", k);
        int64_t where = 0;
        FUZZ_REQUIRE(!src.changedAnywhere(&where) && !levelsOp.changedAnywhere(&where), "a source changed");
        return;
    }
    call.check(got);
    if (got != StatusOk) return;
    // The request count reveals which method ran, so a wrong choice is reported even when the
    // counts are right.
    FUZZ_REQUIRE(asked == (lookup ? 1 : 0), "%lld heap requests; the %s method takes %d", (long long)asked,
                 lookup ? "lookup-table" : "search", lookup ? 1 : 0);

    // Every bin counts its own interval, whatever the other levels are.
    std::vector<int64_t> counts(size_t(levelCount - 1), 0);
    for (int64_t y = 0; y < s.height; ++y)
        for (int64_t x = 0; x < s.width; ++x) {
            const int32_t v = src.get<int16_t>(s.offset(x, y));
            // Intervals are half-open, so a pixel equal to the last level is not counted by the
            // final bin. With levels 0, 10, 5, 20 a pixel of 7 counts in bins 0 and 2, and bin 1
            // stays empty.
            for (int32_t k = 0; k + 1 < levelCount; ++k) counts[k] += levels[k] <= v && v < levels[k + 1];
        }
    for (int32_t k = 0; k + 1 < levelCount; ++k)
        FUZZ_REQUIRE(hist.get<int32_t>(4 * int64_t{k}) == counts[k], "bin %d holds %d, expected %lld (%s method)", k,
                     hist.get<int32_t>(4 * int64_t{k}), (long long)counts[k], lookup ? "lookup-table" : "search");

    // The lookup table is scratch: a run on differently filled heap memory counts the same.
    if (lookup) {
        // Copied first because the second run writes to the same output operand.
        const std::vector<unsigned char> first = hist.contents();
        fuzzheap::setFill(0x00);
        expectStatus(run(), StatusOk);
        FUZZ_REQUIRE(hist.contents() == first, "the counts depend on the scratch memory's old contents");
    }
}

}  // namespace fuzz
