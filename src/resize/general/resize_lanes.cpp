// Lane plan builder. Positions are computed in 64 bits; a plan is only made when every window
// start fits a signed 32-bit byte offset.
#include "resize/general/resize_lanes.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace kelvor {
namespace {

// A control byte with the top bit set makes the shuffle write a zero.
constexpr uint8_t kZeroByte = 0x80;

// Lowest and highest index of columns [first, first + count).
struct IndexRange {
    int64_t lo;
    int64_t hi;
};
IndexRange rangeOf(const int32_t* colIndices, int64_t first, int64_t count) {
    int32_t lo = colIndices[first];
    int32_t hi = lo;
    for (int64_t j = first + 1; j < first + count; ++j) {
        lo = std::min(lo, colIndices[j]);
        hi = std::max(hi, colIndices[j]);
    }
    return {lo, hi};
}

// Each group's index range is needed by three steps of the builder. It is worked out once and
// kept, until the controls are written, in the group's 16 bytes of second-half controls (two
// int32 values; those bytes are written last, group by group, after its range is no longer read).
void keepRange(uint8_t* slot, const IndexRange& r) {
    const int32_t v[2] = {static_cast<int32_t>(r.lo), static_cast<int32_t>(r.hi)};
    std::memcpy(slot, v, sizeof v);
}
IndexRange keptRange(const uint8_t* slot) {
    int32_t v[2];
    std::memcpy(v, slot, sizeof v);
    return {v[0], v[1]};
}

}  // namespace

int64_t lanePlanBytes(int32_t dstCols, const LaneLayout& layout) {
    const int64_t groups = dstCols / layout.columns;
    return groups * (2 * kLaneBytes + int64_t(sizeof(int32_t)));
}

LanePlan buildLanePlan(void* storage, const int32_t* colIndices, int32_t dstCols, int32_t elementBytes,
                       const LaneLayout& layout) {
    LanePlan plan;
    const int32_t groups = dstCols / layout.columns;
    if (groups == 0) return plan;
    const int64_t e = elementBytes;

    // Taps that the control takes from one window (positions) and taps read from windows of their
    // own (windows), as sample offsets from the column index.
    const int32_t lastTap = layout.firstTap + layout.taps - 1;
    const int64_t positionLo = layout.packed ? layout.firstTap : 0;
    const int64_t positionHi = layout.packed ? lastTap : 0;
    const int64_t windowLo = layout.packed ? 0 : layout.firstTap;
    const int64_t windowHi = layout.packed ? 0 : lastTap;
    if (positionHi - positionLo > 1 || elementBytes < 1 || elementBytes > 2) return plan;  // no such layout in use

    auto* first = static_cast<uint8_t*>(storage);
    uint8_t* second = first + ptrdiff_t{groups} * kLaneBytes;
    auto* base = reinterpret_cast<int32_t*>(second + ptrdiff_t{groups} * kLaneBytes);
    const auto rangeSlot = [&](int32_t g) { return second + ptrdiff_t{g} * kLaneBytes; };

    // The widest group decides the window: 16 bytes, or 32. The row's range is that of its
    // groups and of the columns after them.
    int64_t spread = 0;
    const int64_t grouped = int64_t{groups} * layout.columns;
    IndexRange row = grouped < dstCols ? rangeOf(colIndices, grouped, dstCols - grouped) : rangeOf(colIndices, 0, 1);
    for (int32_t g = 0; g < groups; ++g) {
        const IndexRange r = rangeOf(colIndices, int64_t{g} * layout.columns, layout.columns);
        keepRange(rangeSlot(g), r);
        spread = std::max(spread, (r.hi + positionHi - r.lo - positionLo + 1) * e);
        row.lo = std::min(row.lo, r.lo);
        row.hi = std::max(row.hi, r.hi);
    }
    const int64_t window = spread <= kLaneBytes ? kLaneBytes : spread <= 2 * kLaneBytes ? 2 * kLaneBytes : 0;
    if (window == 0) return plan;

    // The bytes the scalar pass reads in every row. A base may go up to where the window of the
    // last tap ends on the row's last byte; the window of the first tap of the lowest group starts
    // on the row's first byte, so the row must hold the windows between.
    const int64_t rowFirst = (row.lo + layout.firstTap) * e;
    const int64_t rowLast = (row.hi + lastTap + 1) * e - 1;
    const int64_t highestBase = rowLast - windowHi * e - window + 1;
    if (highestBase + windowLo * e < rowFirst) return plan;
    if (rowFirst < INT32_MIN || rowLast > INT32_MAX) return plan;

    // Each group's window starts at its first position, or lower where the last window would pass
    // the row's last byte. Either way every window lies within the row's bytes and every position
    // of the group within 0 .. window - e (the group's spread fits the window).
    const auto singleBases = [&](int32_t from) {
        for (int32_t g = from; g < groups; ++g) {
            const IndexRange r = keptRange(rangeSlot(g));
            base[g] = static_cast<int32_t>(std::min((r.lo + positionLo) * e, highestBase));
        }
    };
    // Where both groups of every pair fit windows 16 bytes apart, inside the row, the pair's
    // windows are one contiguous load: the highest such start B of the pair's first window lies
    // at or below each group's first position (less 16 for the second) and the highest base, and
    // at or above where each group's last position still fits and the first tap's window starts
    // in the row.
    bool contiguous = groups >= 2;
    for (int32_t g = 0; g + 1 < groups && contiguous; g += 2) {
        const IndexRange a = keptRange(rangeSlot(g));
        const IndexRange b = keptRange(rangeSlot(g + 1));
        const int64_t highest = std::min({highestBase - kLaneBytes, (a.lo + positionLo) * e,
                                          (b.lo + positionLo) * e - kLaneBytes});
        const int64_t lowest = std::max({rowFirst - windowLo * e, (a.hi + positionHi) * e - window + e,
                                         (b.hi + positionHi) * e - window + e - kLaneBytes});
        contiguous = highest >= lowest;
        if (contiguous) {
            base[g] = static_cast<int32_t>(highest);
            base[g + 1] = static_cast<int32_t>(highest + kLaneBytes);
        }
    }
    // Otherwise every group has its own window; an odd last group has one in any case.
    singleBases(contiguous ? groups - groups % 2 : 0);

    const int32_t tapBytes = layout.packed ? layout.slotBytes / layout.taps : 0;
    const int32_t taps = static_cast<int32_t>(positionHi - positionLo + 1);
    // The control bytes, by a loop whose tap and byte counts are compile-time constants. A
    // 16-byte window has no second half: its positions are all below 16, and no pass reads
    // second-half controls for it, so none are written (the kept ranges stay in those bytes).
    const bool wide = window > kLaneBytes;
    const auto controls = [&](auto tapCount, auto byteCount, auto secondHalf) {
        for (int32_t g = 0; g < groups; ++g) {
            const int64_t firstColumn = int64_t{g} * layout.columns;
            uint8_t* lo = first + ptrdiff_t{g} * kLaneBytes;
            uint8_t* hi = second + ptrdiff_t{g} * kLaneBytes;
            std::fill(lo, lo + kLaneBytes, kZeroByte);
            if constexpr (decltype(secondHalf)::value) std::fill(hi, hi + kLaneBytes, kZeroByte);
            for (int32_t k = 0; k < layout.columns; ++k) {
                // Within the window: 0 .. window - 1 (the group's spread fits it).
                const int32_t at = static_cast<int32_t>((colIndices[firstColumn + k] + positionLo) * e - base[g]);
                for (int32_t t = 0; t < int32_t{tapCount}; ++t)
                    for (int32_t b = 0; b < int32_t{byteCount}; ++b) {
                        const int32_t position = at + t * int32_t{byteCount} + b;
                        const int32_t slot = k * layout.slotBytes + t * tapBytes + b;
                        if constexpr (decltype(secondHalf)::value) {
                            lo[slot] = position < kLaneBytes ? static_cast<uint8_t>(position) : kZeroByte;
                            hi[slot] = position < kLaneBytes ? kZeroByte : static_cast<uint8_t>(position - kLaneBytes);
                        } else {
                            lo[slot] = static_cast<uint8_t>(position);
                        }
                    }
            }
        }
    };
    const auto controlsFor = [&](auto tapCount, auto byteCount) {
        if (wide)
            controls(tapCount, byteCount, std::true_type{});
        else
            controls(tapCount, byteCount, std::false_type{});
    };
    using One = std::integral_constant<int32_t, 1>;
    using Two = std::integral_constant<int32_t, 2>;
    if (taps == 1)
        elementBytes == 1 ? controlsFor(One{}, One{}) : controlsFor(One{}, Two{});
    else
        elementBytes == 1 ? controlsFor(Two{}, One{}) : controlsFor(Two{}, Two{});
    plan.groups = groups;
    plan.columns = layout.columns;
    plan.contiguous = contiguous;
    plan.window = static_cast<int32_t>(window);
    plan.first = first;
    plan.second = wide ? second : nullptr;
    plan.base = base;
    return plan;
}

}  // namespace kelvor
