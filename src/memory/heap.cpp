// Production binding of the heap interface: the C run-time heap, one call per request.
#include "heap.h"

#include <cstdlib>

namespace kelvor {

void* heapAllocate(size_t bytes) { return std::malloc(bytes); }
void heapRelease(void* block) { std::free(block); }

}  // namespace kelvor
