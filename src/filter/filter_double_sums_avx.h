// The double sums of the 16-bit filter for runs of adjacent pixels, written once for the AVX2
// and the AVX2+FMA versions. This header is included inside their instruction-set regions and
// namespaces (filter_rows_avx2.cpp, filter_rows_avx2fma.cpp), after every other #include, so
// each version compiles its own copy for its own set; it includes nothing itself.
//
// The coefficients are converted to double once per call, in the window order. A run's sums
// stay in eight registers of four doubles (32 pixels of one row, or 16 of two rows), enough
// independent additions to keep the adders busy. Each window row's source values of the run are
// converted to double once (exactly), the next row while the current one is summed, so that no
// load waits for the stores just made. Then for every coefficient, in the window order, each
// sum takes value x coefficient through MulAdd::apply(sum, value, coefficient), which must round
// exactly as sum + value * coefficient with the product formed first; the walk does the same
// per lane.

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

// Kernels of up to this many coefficients have them converted to double once per call, in the
// window order; larger ones take the baseline version.
constexpr int64_t kConvertedCoefficients = 512;

// KW is the kernel width when it is one of the common ones (the loops over the columns then
// have fixed bounds), else 0 and w.kW is used. coefs holds the kernel in the window order:
// coefs[i * kW + c] multiplies window row i, column c.
template <typename MulAdd, int KW>
void doubleRun32(const unsigned char* window, const FilterWindow& w, const double* coefs,
                 unsigned char* out) {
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

// Two destination rows at once, sixteen pixels each, in eight registers: window rows 0 .. kH
// of the pair are converted one after the other, and each converted value vector serves both
// rows (window row r is row r of the upper destination row's window and row r - 1 of the lower
// one's), so a coefficient costs half a load per multiply-add instead of one. Each sum still
// takes its window's rows top to bottom and every row left to right.
constexpr int kPairRun16s = 16;

template <typename MulAdd, int KW>
void doublePairRun16(const unsigned char* window, const FilterWindow& w, const double* coefs,
                     unsigned char* out, ptrdiff_t outStep) {
    const int64_t kW = KW ? KW : w.kW;
    alignas(32) double values[2][kValuesLength];
    const ptrdiff_t count = ptrdiff_t(kPairRun16s + kW - 1);
    __m256d u0 = _mm256_setzero_pd(), u1 = u0, u2 = u0, u3 = u0, l0 = u0, l1 = u0, l2 = u0, l3 = u0;
    convertRow16s(window, count, values[0]);
    for (int64_t r = 0; r <= w.kH; ++r) {
        if (r < w.kH) convertRow16s(window + ptrdiff_t(r + 1) * w.srcStep, count, values[(r + 1) & 1]);
        const double* row = values[r & 1];
        const double* upper = coefs + ptrdiff_t(r) * ptrdiff_t(kW);
        const double* lower = upper - kW;
        if (r == 0 || r == w.kH) {
            // The upper row's first window row, or the lower row's last: one of the two.
            const bool top = r == 0;
            const double* k = top ? upper : lower;
            __m256d a0 = top ? u0 : l0, a1 = top ? u1 : l1, a2 = top ? u2 : l2, a3 = top ? u3 : l3;
            for (int64_t c = 0; c < kW; ++c) {
                const __m256d coef = _mm256_broadcast_sd(k + c);
                a0 = MulAdd::apply(a0, _mm256_loadu_pd(row + c + 0), coef);
                a1 = MulAdd::apply(a1, _mm256_loadu_pd(row + c + 4), coef);
                a2 = MulAdd::apply(a2, _mm256_loadu_pd(row + c + 8), coef);
                a3 = MulAdd::apply(a3, _mm256_loadu_pd(row + c + 12), coef);
            }
            if (top)
                u0 = a0, u1 = a1, u2 = a2, u3 = a3;
            else
                l0 = a0, l1 = a1, l2 = a2, l3 = a3;
            continue;
        }
        for (int64_t c = 0; c < kW; ++c) {
            const __m256d cu = _mm256_broadcast_sd(upper + c), cl = _mm256_broadcast_sd(lower + c);
            const __m256d v0 = _mm256_loadu_pd(row + c + 0), v1 = _mm256_loadu_pd(row + c + 4);
            const __m256d v2 = _mm256_loadu_pd(row + c + 8), v3 = _mm256_loadu_pd(row + c + 12);
            u0 = MulAdd::apply(u0, v0, cu);
            u1 = MulAdd::apply(u1, v1, cu);
            u2 = MulAdd::apply(u2, v2, cu);
            u3 = MulAdd::apply(u3, v3, cu);
            l0 = MulAdd::apply(l0, v0, cl);
            l1 = MulAdd::apply(l1, v1, cl);
            l2 = MulAdd::apply(l2, v2, cl);
            l3 = MulAdd::apply(l3, v3, cl);
        }
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(finishFour16s(u0), finishFour16s(u1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                     _mm_packs_epi32(finishFour16s(u2), finishFour16s(u3)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + outStep),
                     _mm_packs_epi32(finishFour16s(l0), finishFour16s(l1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + outStep + 16),
                     _mm_packs_epi32(finishFour16s(l2), finishFour16s(l3)));
}

// Rows y .. y + height - 1 of the call: pairs of rows in runs of 16, a last single row in runs
// of 32, each row's rest through the baseline version (which gives the same bytes).
template <typename MulAdd, int KW>
void doubleRows(const unsigned char* window, const FilterWindow& w, const double* coefs, const float* kernel,
                unsigned char* out, ptrdiff_t outStep, int32_t width, int32_t height) {
    int32_t y = 0;
    for (; height - y >= 2; y += 2) {
        const unsigned char* win = window + ptrdiff_t(y) * w.srcStep;
        unsigned char* o = out + ptrdiff_t(y) * outStep;
        int32_t x = 0;
        for (; width - x >= kPairRun16s; x += kPairRun16s)
            doublePairRun16<MulAdd, KW>(win + 2 * ptrdiff_t(x), w, coefs, o + 2 * ptrdiff_t(x), outStep);
        baseline::rows16sDouble(win + 2 * ptrdiff_t(x), w, kernel, o + 2 * ptrdiff_t(x), outStep, width - x,
                                2);
    }
    if (y < height) {
        const unsigned char* win = window + ptrdiff_t(y) * w.srcStep;
        unsigned char* o = out + ptrdiff_t(y) * outStep;
        int32_t x = 0;
        for (; width - x >= kRun16s; x += kRun16s)
            doubleRun32<MulAdd, KW>(win + 2 * ptrdiff_t(x), w, coefs, o + 2 * ptrdiff_t(x));
        baseline::rows16sDouble(win + 2 * ptrdiff_t(x), w, kernel, o + 2 * ptrdiff_t(x), outStep, width - x,
                                1);
    }
}

template <typename MulAdd>
void rows16sDoubleWith(const unsigned char* window, const FilterWindow& w, const float* kernel,
                       unsigned char* out, ptrdiff_t outStep, int32_t width, int32_t height) {
    if (w.kW > kConvertedKernelWidth || w.kW * w.kH > kConvertedCoefficients) {
        // Kernels too large to convert: the baseline version.
        baseline::rows16sDouble(window, w, kernel, out, outStep, width, height);
        return;
    }
    // Each float coefficient as a double (exact), mirrored into the window order.
    alignas(32) double coefs[kConvertedCoefficients];
    for (int64_t i = 0; i < w.kH; ++i)
        for (int64_t c = 0; c < w.kW; ++c)
            coefs[i * w.kW + c] = static_cast<double>(kernel[(w.kH - 1 - i) * w.kW + (w.kW - 1 - c)]);
    switch (w.kW) {
        case 3:
            doubleRows<MulAdd, 3>(window, w, coefs, kernel, out, outStep, width, height);
            break;
        case 5:
            doubleRows<MulAdd, 5>(window, w, coefs, kernel, out, outStep, width, height);
            break;
        case 7:
            doubleRows<MulAdd, 7>(window, w, coefs, kernel, out, outStep, width, height);
            break;
        default:
            doubleRows<MulAdd, 0>(window, w, coefs, kernel, out, outStep, width, height);
            break;
    }
}
