// The C heap as the aligned allocators see it. The shipped library binds these to malloc and
// free (heap.cpp); the test build links its own definitions instead, which count blocks and can
// fail a chosen request, so scratch-failure paths are testable without any switch in the library.
#pragma once

#include <cstddef>

namespace kelvor {

void* heapAllocate(size_t bytes);
void heapRelease(void* block);

}  // namespace kelvor
