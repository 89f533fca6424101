// A synthetic test chart: gradients, steps and a zone plate of fine rings whose frequency rises
// to half the sampling rate at its rim, so that a resize's aliasing and blur are easy to see.
#pragma once

#include "image.h"

namespace kelvor::tool {

// width x height (each at least 1), samples 0..maxval (1..65535; above 255 16-bit samples and
// one channel only), one channel or three.
Image makeTestChart(int32_t width, int32_t height, int32_t maxval, bool colour);

}  // namespace kelvor::tool
