// The convert subsystem's kernel table: one pointer per row kernel (convert_rows.h), the
// baseline versions until the load hook installs the versions this processor allows
// (frame/isa_support.h).
#pragma once

#include "convert/convert_rows.h"
#include "frame/isa_support.h"

namespace kelvor {

struct ConvertKernels {
    ConvertRowFn* widen8u16s;
    ConvertRowFn* clamp16s8u;
    ConvertRowFn* widen16s32f;
    ConvertRowFn* truncate32f16s;
    ConvertRowFn* nearest32f16s;
    ThresholdRow8uFn* raise8u;    // threshold "less than"
    ThresholdRow8uFn* lower8u;    // threshold "greater than"
    ThresholdRow16sFn* raise16s;
    ThresholdRow16sFn* lower16s;
    ConvertRowFn* abs16s;
};

// The versions `isa` allows, best first (pure: tests call it for every column).
ConvertKernels convertKernelsFor(const IsaSupport& isa);

// Written once at load by installConvertKernels (frame/kernel_tables.h), read by every call.
extern ConvertKernels convertKernels;

}  // namespace kelvor
