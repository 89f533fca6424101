// The double sums of the 16-bit filter for 32 adjacent pixels, written once for the AVX2 and
// the AVX2+FMA versions. This header is included inside their instruction-set regions and
// namespaces (filter_rows_avx2.cpp, filter_rows_avx2fma.cpp), after every other #include, so
// each version compiles its own copy for its own set; it includes nothing itself.
//
// The 32 sums stay in eight registers of four doubles, enough independent additions to keep the
// adders busy. The coefficients are converted to double once per row. Each window row's 32 + kW - 1 source values are converted to double once
// (exactly), the next row while the current one is summed, so that no load waits for the
// stores just made. Then for every coefficient, in the window order, each sum takes
// value x coefficient through MulAdd::apply(sum, value, coefficient), which must round exactly
// as sum + value * coefficient with the product formed first; the walk does the same per lane.

constexpr int kRun16s = 32;
// Widest kernel whose window rows are converted (a local array of 32 + kW - 1 doubles).
constexpr int64_t kConvertedKernelWidth = 64;
constexpr ptrdiff_t kValuesLength = kRun16s + kConvertedKernelWidth - 1 + 1;

inline void convertRow16s(const unsigned char* s, ptrdiff_t count, double* values) {
    ptrdiff_t c = 0;
    for (; count - c >= 8; c += 8) {
        const __m256i v = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * c)));
        _mm256_store_pd(values + c, _mm256_cvtepi32_pd(_mm256_castsi256_si128(v)));
        _mm256_store_pd(values + c + 4, _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1)));
    }
    for (; c < count; ++c) values[c] = static_cast<double>(loadElem<Nuqi16s>(s, c));
}

// Half away from zero and saturation (FinishRoundSat16s) on four sums: copysign(0.5, a) is 0.5
// with a's sign bit; minimum and maximum are the scalar comparisons (no sum is NaN).
inline __m128i finishFour16s(__m256d a) {
    const __m256d half = _mm256_or_pd(_mm256_and_pd(a, _mm256_set1_pd(-0.0)), _mm256_set1_pd(0.5));
    __m256d r = _mm256_add_pd(a, half);
    r = _mm256_max_pd(_mm256_min_pd(r, _mm256_set1_pd(32767.0)), _mm256_set1_pd(-32768.0));
    return _mm256_cvttpd_epi32(r);
}

// Kernels of up to this many coefficients have them converted to double once per row, in the
// window order; larger ones take the baseline version.
constexpr int64_t kConvertedCoefficients = 512;

// KW is the kernel width when it is one of the common ones (the loops over the columns then
// have fixed bounds), else 0 and w.kW is used. coefs holds the kernel in the window order:
// coefs[i * kW + c] multiplies window row i, column c.
template <typename MulAdd, int KW>
void doubleRun32(const unsigned char* window, const FilterWindow& w, const double* coefs, unsigned char* out) {
    const int64_t kW = KW ? KW : w.kW;
    alignas(32) double values[2][kValuesLength];
    const ptrdiff_t count = ptrdiff_t(kRun16s + kW - 1);
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
    convertRow16s(window, count, values[0]);
    for (int64_t i = 0; i < w.kH; ++i) {
        if (i + 1 < w.kH) convertRow16s(window + ptrdiff_t(i + 1) * w.srcStep, count, values[(i + 1) & 1]);
        const double* row = values[i & 1];
        const double* k = coefs + ptrdiff_t(i) * ptrdiff_t(kW);
        for (int64_t c = 0; c < kW; ++c) {
            const __m256d coef = _mm256_broadcast_sd(k + c);
            const double* v = row + c;
            a0 = MulAdd::apply(a0, _mm256_loadu_pd(v + 0), coef);
            a1 = MulAdd::apply(a1, _mm256_loadu_pd(v + 4), coef);
            a2 = MulAdd::apply(a2, _mm256_loadu_pd(v + 8), coef);
            a3 = MulAdd::apply(a3, _mm256_loadu_pd(v + 12), coef);
            a4 = MulAdd::apply(a4, _mm256_loadu_pd(v + 16), coef);
            a5 = MulAdd::apply(a5, _mm256_loadu_pd(v + 20), coef);
            a6 = MulAdd::apply(a6, _mm256_loadu_pd(v + 24), coef);
            a7 = MulAdd::apply(a7, _mm256_loadu_pd(v + 28), coef);
        }
    }
    const __m256d sums[8] = {a0, a1, a2, a3, a4, a5, a6, a7};
    for (int q = 0; q < 4; ++q) {
        const __m128i eight = _mm_packs_epi32(finishFour16s(sums[2 * q]), finishFour16s(sums[2 * q + 1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * q), eight);  // already within 16 bits
    }
}

template <typename MulAdd, int KW>
int32_t doubleRuns(const unsigned char* window, const FilterWindow& w, const double* coefs, unsigned char* out,
                   int32_t width) {
    int32_t x = 0;
    for (; width - x >= kRun16s; x += kRun16s)
        doubleRun32<MulAdd, KW>(window + 2 * ptrdiff_t(x), w, coefs, out + 2 * ptrdiff_t(x));
    return x;
}

template <typename MulAdd>
void rows16sDoubleWith(const unsigned char* window, const FilterWindow& w, const float* kernel, unsigned char* out,
                       int32_t width) {
    int32_t x = 0;
    if (w.kW <= kConvertedKernelWidth && w.kW * w.kH <= kConvertedCoefficients) {
        // Each float coefficient as a double (exact), mirrored into the window order.
        alignas(32) double coefs[kConvertedCoefficients];
        for (int64_t i = 0; i < w.kH; ++i)
            for (int64_t c = 0; c < w.kW; ++c)
                coefs[i * w.kW + c] = static_cast<double>(kernel[(w.kH - 1 - i) * w.kW + (w.kW - 1 - c)]);
        x = w.kW == 3   ? doubleRuns<MulAdd, 3>(window, w, coefs, out, width)
            : w.kW == 5 ? doubleRuns<MulAdd, 5>(window, w, coefs, out, width)
            : w.kW == 7 ? doubleRuns<MulAdd, 7>(window, w, coefs, out, width)
                        : doubleRuns<MulAdd, 0>(window, w, coefs, out, width);
    }
    // The rest (and kernels too large to convert) through the baseline version, which gives the
    // same bytes.
    baseline::rows16sDouble(window + 2 * ptrdiff_t(x), w, kernel, out + 2 * ptrdiff_t(x), width - x);
}
