// The AVX2 versions of the extraction and fill rows (movement_rows.h), built with the
// instruction-set versions only; every header comes before the region (common/kernel_versions.h).
//
// Extraction: 32 destination bytes come from 96 source bytes, six 16-byte pieces c0 .. c5. The
// low lane gathers c0, c1, c2 and the high lane c3, c4, c5, so three in-lane byte shuffles with
// one mask each (bytes 0, 3, .. 15 of the first piece, 2, 5, .. 14 of the second, 1, 4, .. 13 of
// the third, every other byte cleared) and two ORs give both halves of the destination.
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "memory/movement_rows.h"
#include "memory/row_ops.h"

KELVOR_BEGIN_AVX2

namespace kelvor::avx2 {
namespace {

struct PickMasks {
    __m256i first, second, third;
};

PickMasks pickMasks() {
    const __m128i a = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i b = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
    const __m128i c = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
    return {_mm256_broadcastsi128_si256(a), _mm256_broadcastsi128_si256(b), _mm256_broadcastsi128_si256(c)};
}

__m256i load32(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// Destination bytes 0 .. 31 of the pixels from p on. Three 32-byte loads hold the pieces as
// c0 c1, c2 c3 and c4 c5; two blends and one lane permutation regroup them as c0 c3, c1 c4 and
// c2 c5. Reads p[0 .. 95]: two bytes more than the 32nd pixel needs, so a block runs only while
// a pixel follows it.
__m256i pick32(const unsigned char* p, const PickMasks& m) {
    const __m256i a = load32(p), b = load32(p + 32), c = load32(p + 64);
    const __m256i first = _mm256_blend_epi32(a, b, 0xF0);
    const __m256i second = _mm256_permute2x128_si256(a, c, 0x21);
    const __m256i third = _mm256_blend_epi32(b, c, 0xF0);
    return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(first, m.first), _mm256_shuffle_epi8(second, m.second)),
                           _mm256_shuffle_epi8(third, m.third));
}

// The same for 16 pixels (reads p[0 .. 47]).
__m128i pick16(const unsigned char* p, const PickMasks& m) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(first, _mm256_castsi256_si128(m.first)),
                                     _mm_shuffle_epi8(second, _mm256_castsi256_si128(m.second))),
                        _mm_shuffle_epi8(third, _mm256_castsi256_si128(m.third)));
}

// Pixels x .. width - 1 with cached stores, x + 32 < width not required. Blocks of 32 while a
// pixel follows them, then one block that ends just before the last pixel (it rewrites some
// bytes with the values they already hold, which is sound because source and destination
// share no byte), then the last pixel on its own.
void extractRest(const unsigned char* src, unsigned char* dst, size_t x, size_t width, const PickMasks& m) {
    for (; x + 32 < width; x += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), pick32(src + 3 * x, m));
    if (x + 1 < width) {
        if (width > 32) {
            const size_t last = width - 33;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + last), pick32(src + 3 * last, m));
            x = width - 1;
        } else if (width > 16) {
            for (; x + 16 < width; x += 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), pick16(src + 3 * x, m));
            const size_t last = width - 17;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + last), pick16(src + 3 * last, m));
            x = width - 1;
        }
    }
    for (; x < width; ++x) dst[x] = src[3 * x];
}

}  // namespace

void extractRow(const unsigned char* src, unsigned char* dst, size_t width) {
    extractRest(src, dst, 0, width, pickMasks());
}

// From the first 32-byte boundary of the destination on, blocks are stored past the caches;
// the bytes before it and the row's end (at least its last pixel) are stored as in extractRow.
void extractRowStreaming(const unsigned char* src, unsigned char* dst, size_t width) {
    const PickMasks m = pickMasks();
    const size_t head = (32 - (reinterpret_cast<uintptr_t>(dst) & 31)) & 31;
    if (head + 32 >= width) {
        extractRest(src, dst, 0, width, m);
        return;
    }
    for (size_t x = 0; x < head; ++x) dst[x] = src[3 * x];
    size_t x = head;
    for (; x + 32 < width; x += 32) _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + x), pick32(src + 3 * x, m));
    _mm_sfence();
    extractRest(src, dst, x, width, m);
}

// Runs of 64 bytes and more: one unaligned store of the pattern at the start, aligned stores of
// the pattern phase-shifted to the first 32-byte boundary from there on, and one unaligned
// store that ends at the run's last byte (the overlapping stores write the bytes they overlap
// with the values they already hold). Shorter runs go element by element.
void fillRun(unsigned char* dst, size_t count, uint32_t bits) {
    const size_t bytes = count * 4;
    if (bytes < 64) {
        FillElems<uint32_t>(dst, count, bits);
        return;
    }
    const FillPattern pattern = fillPattern(bits);
    const size_t head = (32 - (reinterpret_cast<uintptr_t>(dst) & 31)) & 31;
    const __m256i start = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pattern.bytes));
    const __m256i aligned = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pattern.bytes + head % 4));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), start);
    const size_t blocks = (bytes - head) / 32;
    for (size_t b = 0; b < blocks; ++b) _mm256_store_si256(reinterpret_cast<__m256i*>(dst + head + 32 * b), aligned);
    // The last 32 bytes start at bytes - 32, a whole number of elements from dst: phase 0.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + bytes - 32), start);
}

// As the baseline version with 32-byte non-temporal stores: the bytes before the first 32-byte
// boundary and the fewer than 32 after the last block are copied from the pattern at their own
// phase.
void fillLargeRun(unsigned char* dst, size_t count, uint32_t bits) {
    const size_t bytes = count * 4;
    const size_t head = (32 - (reinterpret_cast<uintptr_t>(dst) & 31)) & 31;
    if (bytes < head + 32) {
        FillElems<uint32_t>(dst, count, bits);
        return;
    }
    const FillPattern pattern = fillPattern(bits);
    const size_t phase = head % 4;
    const size_t blocks = (bytes - head) / 32;
    std::memcpy(dst, pattern.bytes, head);
    unsigned char* body = dst + head;
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pattern.bytes + phase));
    for (size_t b = 0; b < blocks; ++b) _mm256_stream_si256(reinterpret_cast<__m256i*>(body + 32 * b), v);
    _mm_sfence();
    std::memcpy(body + 32 * blocks, pattern.bytes + phase, bytes - head - 32 * blocks);
}

}  // namespace kelvor::avx2

KELVOR_END_ISA
#endif
