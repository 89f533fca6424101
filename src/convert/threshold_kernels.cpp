// Threshold and absolute-value kernels: one row function per element type and direction (see
// row_stream.h), plain loops of compares and selects that the compiler vectorises, with an AVX2
// version chosen at load time. The direction is chosen once per call, not per element.
#include "convert/threshold_kernels.h"

#include <functional>

#include "convert/row_stream.h"
#include "frame/isa_clones.h"

namespace kelvor {
namespace {

// out[i] = value where beyond(in[i], threshold), else in[i].
template <typename T, typename Beyond>
inline void thresholdRow(const unsigned char* in, unsigned char* out, ptrdiff_t n, T threshold, T value,
                         Beyond beyond) {
    for (ptrdiff_t i = 0; i < n; ++i) {
        const T x = loadElem<T>(in, i);
        storeElem<T>(out, i, beyond(x, threshold) ? value : x);
    }
}

KELVOR_ISA_CLONES_ATTR void lessRow8u(const unsigned char* in, unsigned char* out, ptrdiff_t n, uint8_t threshold,
                                      uint8_t value) {
    thresholdRow(in, out, n, threshold, value, std::less<>{});
}
KELVOR_ISA_CLONES_ATTR void greaterRow8u(const unsigned char* in, unsigned char* out, ptrdiff_t n,
                                         uint8_t threshold, uint8_t value) {
    thresholdRow(in, out, n, threshold, value, std::greater<>{});
}
KELVOR_ISA_CLONES_ATTR void lessRow16s(const unsigned char* in, unsigned char* out, ptrdiff_t n, int16_t threshold,
                                       int16_t value) {
    thresholdRow(in, out, n, threshold, value, std::less<>{});
}
KELVOR_ISA_CLONES_ATTR void greaterRow16s(const unsigned char* in, unsigned char* out, ptrdiff_t n,
                                          int16_t threshold, int16_t value) {
    thresholdRow(in, out, n, threshold, value, std::greater<>{});
}

// The magnitude is taken in 32 bits, where -(-32768) = 32768 exists, then capped at 32767.
KELVOR_ISA_CLONES_ATTR void absRow16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    for (ptrdiff_t i = 0; i < n; ++i) {
        const int32_t v = loadElem<int16_t>(in, i);
        const int32_t m = v < 0 ? -v : v;
        storeElem<int16_t>(out, i, int16_t(m < 32767 ? m : 32767));
    }
}

using Row8u = void (*)(const unsigned char*, unsigned char*, ptrdiff_t, uint8_t, uint8_t);
using Row16s = void (*)(const unsigned char*, unsigned char*, ptrdiff_t, int16_t, int16_t);

template <typename T, typename Row>
void thresholdRegion(const T* src, int32_t srcStep, T* dst, int32_t dstStep, ImageSize roi, T threshold, T value,
                     Row row) {
    forRegion(src, srcStep, dst, dstStep, roi,
              [=](const unsigned char* in, unsigned char* out, ptrdiff_t n) { row(in, out, n, threshold, value); });
}

}  // namespace

void Threshold_8u(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, ImageSize roi,
                  uint8_t threshold, uint8_t value, ThresholdDirection direction) {
    const Row8u row = direction == ThresholdDirection::Less ? lessRow8u : greaterRow8u;
    thresholdRegion(src, srcStep, dst, dstStep, roi, threshold, value, row);
}

void Threshold_16s(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi,
                   int16_t threshold, int16_t value, ThresholdDirection direction) {
    const Row16s row = direction == ThresholdDirection::Less ? lessRow16s : greaterRow16s;
    thresholdRegion(src, srcStep, dst, dstStep, roi, threshold, value, row);
}

void Abs_16s(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi) {
    forRegion(src, srcStep, dst, dstStep, roi, absRow16s);
}

}  // namespace kelvor
