// The SSSE3 versions of the extraction rows (movement_rows.h): SSE2 has no byte shuffle, and
// the baseline's shifts and masks of 64-bit words reach about a quarter of the AVX2 speed. With
// pshufb, 16 destination bytes come from three 16-byte pieces of the source, one shuffle each
// (bytes 0, 3, .. 15 of the first piece, 2, 5, .. 14 of the second, 1, 4, .. 13 of the third,
// every other lane cleared), ORed together. Built with the instruction-set versions only; every
// header comes before the region (common/kernel_versions.h).
#include "common/kernel_versions.h"

#if KELVOR_X86
#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>

#include "memory/movement_rows.h"

KELVOR_BEGIN_SSSE3

namespace kelvor::ssse3 {
namespace {

struct PickMasks {
    __m128i first, second, third;
};

PickMasks pickMasks() {
    return {_mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
            _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1),
            _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13)};
}

// Destination bytes of the 16 pixels from p on. Reads p[0 .. 47]: two bytes more than the 16th
// pixel needs, so a block runs only while a pixel follows it.
__m128i pick16(const unsigned char* p, const PickMasks& m) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, m.first), _mm_shuffle_epi8(b, m.second)),
                        _mm_shuffle_epi8(c, m.third));
}

// Pixels x .. width - 1 with cached stores: blocks of 16 while a pixel follows them, then one
// block that ends just before the last pixel (rewriting bytes with the values they already
// hold; source and destination share no byte), then the last pixel on its own.
void extractRest(const unsigned char* src, unsigned char* dst, size_t x, size_t width, const PickMasks& m) {
    for (; x + 16 < width; x += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), pick16(src + 3 * x, m));
    if (x + 1 < width && width > 16) {
        const size_t last = width - 17;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + last), pick16(src + 3 * last, m));
        x = width - 1;
    }
    for (; x < width; ++x) dst[x] = src[3 * x];
}

}  // namespace

void extractRow(const unsigned char* src, unsigned char* dst, size_t width) {
    extractRest(src, dst, 0, width, pickMasks());
}

// From the first 16-byte boundary of the destination on, blocks are stored past the caches;
// the bytes before it and the row's end (at least its last pixel) as in extractRow.
void extractRowStreaming(const unsigned char* src, unsigned char* dst, size_t width) {
    const PickMasks m = pickMasks();
    const size_t head = (16 - (reinterpret_cast<uintptr_t>(dst) & 15)) & 15;
    if (head + 16 >= width) {
        extractRest(src, dst, 0, width, m);
        return;
    }
    for (size_t x = 0; x < head; ++x) dst[x] = src[3 * x];
    size_t x = head;
    for (; x + 16 < width; x += 16) _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x), pick16(src + 3 * x, m));
    _mm_sfence();
    extractRest(src, dst, x, width, m);
}

}  // namespace kelvor::ssse3

KELVOR_END_ISA
#endif
