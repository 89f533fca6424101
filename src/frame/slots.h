// The 42 slots: the library's only writable global state. Written once by the load hook,
// read by the export entries ever after.
#pragma once

#include "dispatch.h"

namespace kelvor {

extern AnyFn g_slots[kExportCount];

}  // namespace kelvor
