// Super-sampling by one half along both axes: every footprint is 2 x 2 whole pixels and the area
// is 1/4 exactly, so the mean trunc(S * 0.25 + 0.5) of a footprint sum S (at most 4 * 65535, exact
// in double, as are S * 0.25 and the added 0.5) is (S + 2) >> 2. The rows are summed and rounded
// straight from the source, with no scratch row between the passes: the same results as the
// integer passes of SuperWholeXY for such a call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvor {

// True when a SuperWholeXY call has 2 x 2 footprints of area 0.25 that all lie inside the region.
bool superHalvesApply(double xRecip, double yRecip, double area, int32_t srcCols, int32_t srcRows, int32_t dstCols,
                      int32_t dstRows);

// Destination pixel (o, i) = (sum of source pixels 2o, 2o + 1 of rows 2i, 2i + 1, plus 2) >> 2, for
// dstRows rows of dstCols pixels. Steps are bytes; 16u rows may start at any address.
void SuperHalves_8u(const unsigned char* src, int32_t srcStep, unsigned char* dst, int32_t dstStep, int32_t dstCols,
                    int32_t dstRows);
void SuperHalves_16u(const unsigned char* src, int32_t srcStep, unsigned char* dst, int32_t dstStep, int32_t dstCols,
                     int32_t dstRows);

// Means o = first .. n - 1 of one row, one at a time (the columns after the vector steps of every
// version): 8u elements, or 16u ones where `sixteen`.
void superHalvesTail(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t first,
                     ptrdiff_t n, bool sixteen);

}  // namespace kelvor
