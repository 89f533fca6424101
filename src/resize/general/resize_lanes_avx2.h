// Fetching the samples of two lane groups into one AVX2 register through a lane plan: the
// windows of the two groups go into the two 128-bit halves, and one byte shuffle per half puts
// every sample into its slot. For 32-byte windows the second halves of both windows are
// shuffled too and the results combined (a byte that one control takes the other one clears).
//
// Included inside the AVX2 region and namespace of a version file (common/kernel_versions.h),
// after <immintrin.h>, <cstddef> and resize_lanes.h: these helpers exist only as AVX2 code.

// The controls of groups g and g + 1 (for the first and, with Wide, the second window halves).
struct LaneControls {
    __m256i first;
    __m256i second;
};
template <bool Wide>
KELVOR_ALWAYS_INLINE LaneControls laneControls(const LaneCursor& plan, ptrdiff_t g) {
    LaneControls c;
    c.first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.first + g * kLaneBytes));
    if constexpr (Wide) c.second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.second + g * kLaneBytes));
    return c;
}

// 16 bytes at w0 in the low half, 16 bytes at w1 in the high half. A broadcast load and a blend
// rather than an insert: the blend runs on any vector unit, the insert only on the shuffle units,
// which the byte shuffles keep busy.
KELVOR_ALWAYS_INLINE __m256i loadWindowPair(const unsigned char* w0, const unsigned char* w1) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w0));
    const __m256i hi = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w1)));
    return _mm256_blend_epi32(_mm256_castsi128_si256(lo), hi, 0xF0);
}

// The windows of groups g and g + 1 at w (the first group's), as one register.
template <bool Contiguous>
KELVOR_ALWAYS_INLINE __m256i windowPair(const unsigned char* w, ptrdiff_t apart) {
    if constexpr (Contiguous) {
        (void)apart;
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
    } else {
        return loadWindowPair(w, w + apart);
    }
}

// The samples of groups g and g + 1 from the windows that start tapBytes after their bases.
// Contiguous: the plan has the second base 16 bytes after the first (either form reads the same
// bytes then).
template <bool Wide, bool Contiguous>
KELVOR_ALWAYS_INLINE __m256i gatherLanePair(const unsigned char* row, const LaneCursor& plan, ptrdiff_t g,
                                            const LaneControls& c, ptrdiff_t tapBytes) {
    const unsigned char* w = row + plan.base[g] + tapBytes;
    const ptrdiff_t apart = ptrdiff_t{plan.base[g + 1]} - plan.base[g];
    __m256i s = _mm256_shuffle_epi8(windowPair<Contiguous>(w, apart), c.first);
    if constexpr (Wide) s = _mm256_or_si256(s, _mm256_shuffle_epi8(windowPair<Contiguous>(w + 16, apart), c.second));
    return s;
}
