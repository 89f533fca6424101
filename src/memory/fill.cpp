// Fill of a float region with one value. The value travels as its 32-bit pattern from the
// moment it arrives: it is copied into an integer before anything else happens and only that
// integer is stored, so NaN payloads, signalling NaNs (which a load into an x87 register and
// back would quiet) and -0.0 reach every element unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/generic_ops.h"
#include "frame/image_access.h"
#include "frame/isa_clones.h"
#include "memory/movement_kernels.h"
#include "memory/row_ops.h"

#if KELVOR_ISA_CLONES_ACTIVE
#include <immintrin.h>
#endif

static_assert(sizeof(Nuqi32f) == sizeof(uint32_t), "a float element is one 32-bit pattern");

namespace kelvor {

namespace {

// One run of elements, element 0 first.
KELVOR_ISA_CLONES_ATTR void fillRun32(unsigned char* dst, size_t count, uint32_t bits) {
    FillElems<uint32_t>(dst, count, bits);
}

// Runs from this size on are far larger than any cache: storing them past the caches saves the
// read of every destination line that a cached store costs first (write-allocate). Below it the
// destination may well be cached, where plain stores are faster.
constexpr size_t kStreamingFillBytes = size_t{64} << 20;

// A whole gapless region of at least kStreamingFillBytes. The baseline version stores it like any
// run. The AVX2 version stores the 32-byte pattern with non-temporal stores from the first
// 32-byte boundary on (the run before it and the rest after it as usual), when that boundary is
// a whole number of elements from dst so that the pattern stays in phase; the closing fence
// orders those stores before anything the caller does next. The bits are the same either way.
KELVOR_ISA_BASELINE_VERSION void fillLargeRun32(unsigned char* dst, size_t count, uint32_t bits) {
    FillElems<uint32_t>(dst, count, bits);
}
#if KELVOR_ISA_CLONES_ACTIVE
KELVOR_ISA_AVX2_VERSION void fillLargeRun32(unsigned char* dst, size_t count, uint32_t bits) {
    const size_t head = (32 - (reinterpret_cast<uintptr_t>(dst) & 31)) & 31;  // bytes
    if (head % 4 != 0) {
        FillElems<uint32_t>(dst, count, bits);
        return;
    }
    FillElems<uint32_t>(dst, head / 4, bits);
    const __m256i pattern = _mm256_set1_epi32(int32_t(bits));
    unsigned char* p = dst + head;
    const size_t blocks = (count - head / 4) / 8;  // 32-byte blocks
    for (size_t b = 0; b < blocks; ++b) _mm256_stream_si256(reinterpret_cast<__m256i*>(p + 32 * b), pattern);
    _mm_sfence();
    FillElems<uint32_t>(p + 32 * blocks, count - head / 4 - 8 * blocks, bits);
}
#endif

}  // namespace

void FillRows_32f(uint32_t bits, float* dst, int32_t dstStep, ImageSize roi) {
    auto* d = reinterpret_cast<unsigned char*>(dst);
    // Rows stored without gaps form one row of width * height elements.
    const int64_t total = int64_t{roi.width} * roi.height;
    if (int64_t{dstStep} == int64_t{roi.width} * 4 && uint64_t(total) <= PTRDIFF_MAX / 4) {
        if (size_t(total) * 4 >= kStreamingFillBytes)
            fillLargeRun32(d, size_t(total), bits);
        else
            fillRun32(d, size_t(total), bits);
        return;
    }
    for (int32_t y = 0; y < roi.height; ++y) fillRun32(rowAt(d, y, dstStep), size_t(roi.width), bits);
}

}  // namespace kelvor

namespace generic {

Status Set_32f_C1R(Nuqi32f value, Nuqi32f* dst, int32_t dstStep, ImageSize roiSize) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (!dst)                                    return StatusNullPointerError;
    if (roiSize.width < 1 || roiSize.height < 1) return StatusSizeError;
    if (dstStep < 1)                             return StatusStepError;
    kelvor::FillRows_32f(bits, dst, dstStep, roiSize);
    return StatusOk;
}

}  // namespace generic
