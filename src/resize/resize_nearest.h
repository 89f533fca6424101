// Nearest-neighbour kernels of the general engine: every destination pixel is a copy of one
// source pixel, picked by a row index and a column index from the tables. Steps are in elements.
#pragma once

#include <cstdint>

namespace kelvor {

// Writes dstRows rows of dstCols samples: destination (i, j) = source row rowOffsets[i] (rows
// from `src`, the region's first pixel), element colIndices[j].
void ResizeNearest_8u(const uint8_t* src, uint8_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                      int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices);
void ResizeNearest_16u(const uint16_t* src, uint16_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                       int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices);

}  // namespace kelvor
