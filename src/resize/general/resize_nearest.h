// Nearest-neighbour kernels of the general engine: every destination pixel is a copy of one
// source pixel, picked by a row index and a column index from the tables. Steps are in elements.
#pragma once

#include <cstdint>

#include "resize/general/resize_lanes.h"

namespace kelvor {

// Lane layouts of the vector gather: sixteen (8u) or eight (16u) columns per 128-bit lane, or,
// where those spread too far, half as many, filling half of each lane.
inline constexpr LaneLayout kNearestLanes8u{16, 1, 1, 0, false};
inline constexpr LaneLayout kNearestHalfLanes8u{8, 1, 1, 0, false};
inline constexpr LaneLayout kNearestLanes16u{8, 2, 1, 0, false};
inline constexpr LaneLayout kNearestHalfLanes16u{4, 2, 1, 0, false};

// The per-call plan of the gathers: the lane plan (groups = 0 where the call has none), built
// from colIndices with one of the layouts above.
struct NearestPlan {
    LanePlan lanes;
};

// One destination row: dstRow[j] = srcRow[colIndices[j]].
template <typename T>
using NearestRowFn = void(const T* srcRow, T* dstRow, int32_t dstCols, const int32_t* colIndices,
                          const NearestPlan& plan);

// Writes dstRows rows of dstCols samples: destination (i, j) = source row rowOffsets[i] (rows
// from `src`, the region's first pixel), element colIndices[j], each gathered by `row` (chosen
// once per call). A destination row whose source row is the previous one's is a copy of the
// previous destination row.
void ResizeNearest_8u(const uint8_t* src, uint8_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                      int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                      const NearestPlan& plan, NearestRowFn<uint8_t>* row);
void ResizeNearest_16u(const uint16_t* src, uint16_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                       int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                       const NearestPlan& plan, NearestRowFn<uint16_t>* row);

// The scalar tail of every version: columns from .. dstCols - 1 of the row.
void nearestRowTail(const uint8_t* srcRow, uint8_t* dstRow, int32_t from, int32_t dstCols, const int32_t* colIndices);
void nearestRowTail(const uint16_t* srcRow, uint16_t* dstRow, int32_t from, int32_t dstCols,
                    const int32_t* colIndices);

}  // namespace kelvor
