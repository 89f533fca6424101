// Lane plans: per-call tables that let a vector horizontal pass fetch the source samples of a
// group of destination columns with 16-byte loads and byte shuffles, instead of one load per
// sample. Built once per call from the column table; no pixels are read here.
//
// A group is the destination columns whose results fill one 128-bit lane. Each column reads
// `taps` consecutive source samples, from its column index X plus `firstTap` on. For every group
// the plan holds a window start `base` (a byte offset in the source row) and one 16-byte shuffle
// control, in one of two forms:
// - separate taps: the control moves sample X of each column, read from the window at base, into
//   the column's slot (zero-extended to slotBytes); tap t (sample X + t) comes from the window at
//   base + t * elementBytes with the same control, so one control serves every tap;
// - packed taps: the control moves all taps of each column from the window at base into the
//   column's slot, tap by tap in equal parts of it.
// A control byte is a window position, or 0x80 where the lane byte gets a zero.
//
// Windows are 16 bytes, or 32 where a group's indices spread further (read as two halves, each
// with its own control). Where every pair of groups can take windows 16 bytes apart (shrinking by
// about one half), the plan says so, and a pair's windows are read as one 32-byte load. No window reaches outside the bytes the scalar pass reads in a row:
// from the first sample of the lowest column index to the last byte of the highest one's last
// sample. The windows of the last groups are moved left to end there; a row narrower than the
// windows gets no plan.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvor {

inline constexpr int32_t kLaneBytes = 16;  // one 128-bit lane, one control, a narrow window

struct LaneLayout {
    int32_t columns;    // destination columns per group; columns * slotBytes = 16
    int32_t slotBytes;  // lane bytes per column
    int32_t taps;       // consecutive source samples each column reads
    int32_t firstTap;   // the first of them, as an offset from the column index
    bool packed;        // all taps in one control (else one window per tap)
};

// Linear 8u: the pair (X, X + 1) in 16-bit slots of eight columns.
inline constexpr LaneLayout kLinearLanes8u{8, 2, 2, 0, true};
// Linear 16u: the pair (X, X + 1) in 32-bit slots of four columns.
inline constexpr LaneLayout kLinearLanes16u{4, 4, 2, 0, true};
// Cubic: X - 1, X, X + 1, X + 2 from four windows, in 32-bit slots of four columns.
inline constexpr LaneLayout kCubicLanes{4, 4, 4, -1, false};

struct LanePlan {
    int32_t groups = 0;               // planned groups (every whole group of the row), 0: no plan
    int32_t columns = 0;              // destination columns per group
    int32_t window = 0;               // bytes per window: 16, or 32 read as two 16-byte halves
    bool contiguous = false;          // every odd group's window starts 16 bytes after the one before
    const uint8_t* first = nullptr;   // per group, 16 control bytes for the window's first half
    const uint8_t* second = nullptr;  // the same for its second half (32-byte windows only)
    const int32_t* base = nullptr;    // per group: start of the window (separate taps: of sample X)
};

// The plan of one row pass, read into locals once (the vector stores of the pass may alias
// anything, so fields read through the plan would be reloaded at every step).
struct LaneCursor {
    const uint8_t* first;
    const uint8_t* second;
    const int32_t* base;
};

// Bytes of storage a plan for dstCols columns may need (the storage must be 16-byte aligned).
int64_t lanePlanBytes(int32_t dstCols, const LaneLayout& layout);

// Builds the plan in `storage` from the column indices of the row pass, for samples of
// elementBytes (1 or 2) bytes. Returns a plan with groups = 0 when some group's indices spread
// over more than 32 bytes or the row is narrower than the windows: the scalar pass is used then.
LanePlan buildLanePlan(void* storage, const int32_t* colIndices, int32_t dstCols, int32_t elementBytes,
                       const LaneLayout& layout);

}  // namespace kelvor
