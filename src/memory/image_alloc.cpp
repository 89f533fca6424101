// The nuqiMalloc exports: height rows of a step that is the row's bytes rounded up to 32, so
// every row starts on a 32-byte boundary. The step cell tells argument errors (0) from heap
// exhaustion (the step that was wanted).
#include <limits>

#include "aligned_alloc.h"
#include "frame/generic_ops.h"

namespace generic {
namespace {

void* allocImage(int32_t width, int32_t height, int32_t* stepOut, int64_t bytesPerPixel) {
    if (!stepOut) return nullptr;
    if (width <= 0 || height <= 0) {
        *stepOut = 0;
        return nullptr;
    }
    constexpr int64_t kMaxBlock = std::numeric_limits<int32_t>::max();
    const int64_t rowBytes = int64_t{width} * bytesPerPixel + 31;
    if (rowBytes > kMaxBlock) {  // no representable step exists: an argument error
        *stepOut = 0;
        return nullptr;
    }
    const int64_t step = rowBytes & ~int64_t{31};
    *stepOut = static_cast<int32_t>(step);
    const int64_t total = step * height;  // both below 2^31: no 64-bit overflow
    if (total > kMaxBlock) return nullptr;  // like heap exhaustion: the step stays written
    return kelvor::alignedAlloc8(total);
}

}  // namespace

Nuqi8u* Malloc_8u_C1(int32_t width, int32_t height, int32_t* stepOut) {
    return static_cast<Nuqi8u*>(allocImage(width, height, stepOut, 1));
}
Nuqi16s* Malloc_16s_C1(int32_t width, int32_t height, int32_t* stepOut) {
    return static_cast<Nuqi16s*>(allocImage(width, height, stepOut, 2));
}
Nuqi32s* Malloc_32s_C1(int32_t width, int32_t height, int32_t* stepOut) {
    return static_cast<Nuqi32s*>(allocImage(width, height, stepOut, 4));
}
Nuqi8u* Malloc_8u_C3(int32_t width, int32_t height, int32_t* stepOut) {
    return static_cast<Nuqi8u*>(allocImage(width, height, stepOut, 3));
}
void Free(void* block) { kelvor::alignedFree(block); }

}  // namespace generic
