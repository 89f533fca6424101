// Planning of a super-sampling call: the trimmed region, the destination size it fills, the
// footprint size and the summation mode. Pure arithmetic on the call's arguments, no pixels.
#pragma once

#include <cstdint>

#include "kelvorfuncs.h"
#include "resize/super_sample_rows.h"

namespace kelvor {

struct SuperSamplePlan {
    int32_t roiWidth;      // region cut back to the image's right edge
    int32_t roiHeight;     // region cut back to the image's bottom edge
    int32_t dstCols;       // destination columns produced, 1 .. dstRoiSize.width
    int32_t dstRows;       // destination rows produced, 1 .. dstRoiSize.height
    double xRecip;         // footprint width in source columns
    double yRecip;         // footprint height in source rows
    double area;           // xFactor * yFactor: turns a footprint sum into a mean
    int32_t srcCols;       // columns of each region row the kernel reads, 1 .. roiWidth
    SuperSampleMode mode;  // which reciprocals are whole numbers
};

// Expects arguments that passed the driver's checks: region origin inside the image, positive
// sizes and factors.
SuperSamplePlan planSuperSampling(ImageSize srcSize, ImageRect srcRoi, ImageSize dstRoiSize, double xFactor,
                                  double yFactor);

}  // namespace kelvor
