// Fetching the samples of one lane group into a 16-byte register through a lane plan: a window
// load and one byte shuffle, and for 32-byte windows the second half shuffled by its own control
// and combined (a byte that one control takes the other one clears). One group per register, so
// the pairing of windows (LanePlan::contiguous) plays no part here.
//
// Included inside the SSSE3 region and namespace of a version file (common/kernel_versions.h),
// after <tmmintrin.h>, <cstddef> and resize_lanes.h: these helpers exist only as SSSE3 code.

template <bool Wide>
KELVOR_ALWAYS_INLINE __m128i gatherLane(const unsigned char* row, const LaneCursor& plan, ptrdiff_t g,
                                        ptrdiff_t tapBytes) {
    const unsigned char* w = row + plan.base[g] + tapBytes;
    const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plan.first + g * kLaneBytes));
    __m128i s = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)), c0);
    if constexpr (Wide) {
        const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plan.second + g * kLaneBytes));
        s = _mm_or_si128(s, _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 16)), c1));
    }
    return s;
}
