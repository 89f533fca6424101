// The operations of simd_sse2.h in plain C++, for compilers that target no x86 processor: each
// one does, element by element, what the SSE2 instruction of the same name does, on 16 bytes
// held in memory order. The vector kernels then compile anywhere with the same results. The
// lanes are read and written in the byte order of little-endian processors, as SSE2 defines
// them; x86 builds use simd_sse2.h instead.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kelvor {

static_assert(std::endian::native == std::endian::little, "the portable vectors assume little-endian lanes");

struct Portable {
    struct I {
        unsigned char b[16];
    };
    using Count = int32_t;
    static constexpr ptrdiff_t kBytes = 16;
    // Vector registers the passes may plan for (simd_sse2.h): plain C++ leaves the choice to the
    // compiler, so the passes take their 64-bit x86 form.
    static constexpr int kRegisters = 16;

    template <typename T, size_t N = 16 / sizeof(T)> struct Lanes {
        T v[N];
    };
    template <typename T> static Lanes<T> lanes(I a) {
        Lanes<T> l;
        std::memcpy(l.v, a.b, 16);
        return l;
    }
    template <typename T> static I vector(const Lanes<T>& l) {
        I a;
        std::memcpy(a.b, l.v, 16);
        return a;
    }
    // r[i] = f(a[i], b[i]) over the lanes of type T.
    template <typename T, typename F> static I each(I a, I b, F f) {
        Lanes<T> x = lanes<T>(a);
        const Lanes<T> y = lanes<T>(b);
        for (size_t i = 0; i < 16 / sizeof(T); ++i) x.v[i] = f(x.v[i], y.v[i]);
        return vector(x);
    }
    template <typename T> static T mask(bool set) { return set ? T(~T(0)) : T(0); }

    static I load(const void* p) {
        I a;
        std::memcpy(a.b, p, 16);
        return a;
    }
    static void store(void* p, I v) { std::memcpy(p, v.b, 16); }
    static I zero() { return I{}; }
    static I set16(int16_t v) {
        Lanes<int16_t> l;
        std::fill(l.v, l.v + 8, v);
        return vector(l);
    }
    static I set32(int32_t v) {
        Lanes<int32_t> l;
        std::fill(l.v, l.v + 4, v);
        return vector(l);
    }
    static Count count(int32_t n) { return n; }

    static I bitAnd(I a, I b) { return each<uint8_t>(a, b, [](uint8_t x, uint8_t y) { return uint8_t(x & y); }); }
    static I bitAndNot(I a, I b) { return each<uint8_t>(a, b, [](uint8_t x, uint8_t y) { return uint8_t(~x & y); }); }
    static I bitOr(I a, I b) { return each<uint8_t>(a, b, [](uint8_t x, uint8_t y) { return uint8_t(x | y); }); }

    // 16-bit lanes; arithmetic that wraps is done on the unsigned bit patterns.
    static int16_t wrap16(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }
    static int16_t saturate16(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }
    static I add16(I a, I b) { return each<int16_t>(a, b, [](int16_t x, int16_t y) { return wrap16(x + y); }); }
    static I sub16(I a, I b) { return each<int16_t>(a, b, [](int16_t x, int16_t y) { return wrap16(x - y); }); }
    static I addSat16(I a, I b) { return each<int16_t>(a, b, [](int16_t x, int16_t y) { return saturate16(x + y); }); }
    static I subSat16(I a, I b) { return each<int16_t>(a, b, [](int16_t x, int16_t y) { return saturate16(x - y); }); }
    static I subSatU16(I a, I b) {
        return each<uint16_t>(a, b, [](uint16_t x, uint16_t y) { return uint16_t(x > y ? x - y : 0); });
    }
    static I absSat16(I a) {
        return each<int16_t>(a, a, [](int16_t x, int16_t) { return saturate16(x < 0 ? -int32_t(x) : x); });
    }
    static I mulLow16(I a, I b) {
        return each<int16_t>(a, b, [](int16_t x, int16_t y) { return wrap16(int32_t(x) * int32_t(y)); });
    }
    static I mulHigh16(I a, I b) {
        return each<int16_t>(a, b, [](int16_t x, int16_t y) { return int16_t((int32_t(x) * int32_t(y)) >> 16); });
    }
    static I greater16(I a, I b) { return each<int16_t>(a, b, [](int16_t x, int16_t y) { return mask<int16_t>(x > y); }); }
    static I equal16(I a, I b) { return each<int16_t>(a, b, [](int16_t x, int16_t y) { return mask<int16_t>(x == y); }); }
    static I min16(I a, I b) { return each<int16_t>(a, b, [](int16_t x, int16_t y) { return std::min(x, y); }); }
    static I max16(I a, I b) { return each<int16_t>(a, b, [](int16_t x, int16_t y) { return std::max(x, y); }); }
    static I shiftLeft16(I a, Count n) {
        return each<uint16_t>(a, a, [n](uint16_t x, uint16_t) { return uint16_t(n > 15 ? 0 : uint32_t(x) << n); });
    }
    static I shiftRightU16(I a, Count n) {
        return each<uint16_t>(a, a, [n](uint16_t x, uint16_t) { return uint16_t(n > 15 ? 0 : x >> n); });
    }
    static I mulAddPairs16(I a, I b) {
        const Lanes<int16_t> x = lanes<int16_t>(a), y = lanes<int16_t>(b);
        Lanes<int32_t> r;
        for (int i = 0; i < 4; ++i) {
            const int64_t sum = int64_t{x.v[2 * i]} * y.v[2 * i] + int64_t{x.v[2 * i + 1]} * y.v[2 * i + 1];
            r.v[i] = int32_t(uint32_t(uint64_t(sum)));  // wraps as the instruction does
        }
        return vector(r);
    }
    static I unpackLow16(I a, I b) { return interleave<int16_t>(a, b, 0); }
    static I unpackHigh16(I a, I b) { return interleave<int16_t>(a, b, 4); }

    // 32-bit lanes.
    static I add32(I a, I b) {
        return each<uint32_t>(a, b, [](uint32_t x, uint32_t y) { return x + y; });
    }
    static I sub32(I a, I b) {
        return each<uint32_t>(a, b, [](uint32_t x, uint32_t y) { return x - y; });
    }
    static I shiftLeft32(I a, Count n) {
        return each<uint32_t>(a, a, [n](uint32_t x, uint32_t) { return n > 31 ? 0u : x << n; });
    }
    static I shiftRight32(I a, Count n) {
        return each<int32_t>(a, a, [n](int32_t x, int32_t) { return x >> std::min(n, 31); });
    }
    static I shiftRight32By16(I a) { return shiftRight32(a, 16); }

    // 8-bit lanes.
    static I equal8(I a, I b) { return each<uint8_t>(a, b, [](uint8_t x, uint8_t y) { return mask<uint8_t>(x == y); }); }
    static I unpackLow8(I a, I b) { return interleave<uint8_t>(a, b, 0); }
    static I unpackHigh8(I a, I b) { return interleave<uint8_t>(a, b, 8); }

    // The SSSE3 operations (simd_ssse3.h).
    static I shuffle8(I a, I c) {
        I r;
        for (int i = 0; i < 16; ++i) r.b[i] = (c.b[i] & 0x80) ? 0 : a.b[c.b[i] & 15];
        return r;
    }
    static I mulHighRound16(I a, I b) {
        return each<int16_t>(a, b, [](int16_t x, int16_t y) { return wrap16((int32_t(x) * y + 0x4000) >> 15); });
    }
    static I mulAddBytes(I a, I b) {
        const Lanes<uint8_t> x = lanes<uint8_t>(a);
        const Lanes<int8_t> y = lanes<int8_t>(b);
        Lanes<int16_t> r;
        for (int i = 0; i < 8; ++i)
            r.v[i] = saturate16(int32_t(x.v[2 * i]) * y.v[2 * i] + int32_t(x.v[2 * i + 1]) * y.v[2 * i + 1]);
        return vector(r);
    }

    static I pack32To16(I low, I high) {
        const Lanes<int32_t> x = lanes<int32_t>(low), y = lanes<int32_t>(high);
        Lanes<int16_t> r;
        for (int i = 0; i < 4; ++i) {
            r.v[i] = saturate16(x.v[i]);
            r.v[i + 4] = saturate16(y.v[i]);
        }
        return vector(r);
    }
    static I pack16To8U(I low, I high) {
        const Lanes<int16_t> x = lanes<int16_t>(low), y = lanes<int16_t>(high);
        Lanes<uint8_t> r;
        for (int i = 0; i < 8; ++i) {
            r.v[i] = uint8_t(std::clamp<int16_t>(x.v[i], 0, 255));
            r.v[i + 8] = uint8_t(std::clamp<int16_t>(y.v[i], 0, 255));
        }
        return vector(r);
    }

    // Single- and double-precision lanes, as in simd_sse2.h. The conversions to integers round
    // in the current rounding mode, as the processor's do; their arguments are always within
    // the 32-bit range here.
    using F = I;
    static F loadF(const void* p) { return load(p); }
    static void storeF(void* p, F v) { store(p, v); }
    static F setF(float v) { return set32(std::bit_cast<int32_t>(v)); }
    static F setBitsF(uint32_t bits) { return set32(int32_t(bits)); }
    static F mulF(F a, F b) { return each<float>(a, b, [](float x, float y) { return x * y; }); }
    // Single precision. An invalid quotient of two numbers (infinity by infinity, zero by zero)
    // is the NaN divps makes, 0xFFC00000; other processors make a NaN of their own (ARM's has
    // the sign bit clear). A NaN operand comes through quieted on both, as it is.
    static F divF(F a, F b) {
        return each<float>(a, b, [](float x, float y) {
            const float q = x / y;
            return std::isnan(q) && !std::isnan(x) && !std::isnan(y) ? std::bit_cast<float>(0xFFC00000u) : q;
        });
    }
    static F nonZeroF(F a) {
        return each<uint32_t>(a, a, [](uint32_t x, uint32_t) {
            const float f = std::bit_cast<float>(x);
            return mask<uint32_t>(f != 0.0f && !std::isnan(f));
        });
    }
    static F orF(F a, F b) { return bitOr(a, b); }
    static F andF(F a, F b) { return bitAnd(a, b); }
    static F selectF(F mask, F ifSet, F ifClear) { return bitOr(bitAnd(mask, ifSet), bitAndNot(mask, ifClear)); }
    static bool allSetF(F m) {
        const Lanes<uint32_t> l = lanes<uint32_t>(m);
        return std::all_of(l.v, l.v + 4, [](uint32_t x) { return (x >> 31) != 0; });
    }
    static I mulRound32F(I v, F s) {
        const float factor = lanes<float>(s).v[0];
        return each<int32_t>(v, v, [factor](int32_t x, int32_t) {
            const float p = float(x) * factor;  // rounded to single precision
            return int32_t(std::nearbyint(p));
        });
    }
    struct D {
        double v[2];
    };
    static D setD(double v) { return D{{v, v}}; }
    static I mulRound32D(I v, D s) {
        return each<int32_t>(v, v, [f = s.v[0]](int32_t x, int32_t) { return int32_t(std::nearbyint(double(x) * f)); });
    }

    // memory (see simd_sse2.h; with no store past the caches, the streaming store is the plain
    // one and the fence orders nothing)
    static I loadRepeated16(const void* p) { return load(p); }
    static I loadLow16(const void* p) { return load(p); }
    static void storeLow16(void* p, I v) { store(p, v); }
    static void loadThirds(const void* p, I& first, I& second, I& third) {
        const auto* b = static_cast<const unsigned char*>(p);
        first = load(b);
        second = load(b + 16);
        third = load(b + 32);
    }
    static void storeAligned(void* p, I v) { store(p, v); }
    static void storeStreaming(void* p, I v) { store(p, v); }
    static void fenceStores() {}

    // convert (see simd_sse2.h)
    static I set8(int8_t v) {
        I a;
        std::memset(a.b, static_cast<unsigned char>(v), 16);
        return a;
    }
    static I min8U(I a, I b) { return each<uint8_t>(a, b, [](uint8_t x, uint8_t y) { return std::min(x, y); }); }
    static I max8U(I a, I b) { return each<uint8_t>(a, b, [](uint8_t x, uint8_t y) { return std::max(x, y); }); }
    static I select8(I mask, I a, I b) { return bitOr(bitAnd(mask, a), bitAndNot(mask, b)); }
    static void loadWiden8To16U(const void* p, I& low, I& high) {
        const Lanes<uint8_t> x = lanes<uint8_t>(load(p));
        Lanes<int16_t> l, h;
        for (int i = 0; i < 8; ++i) {
            l.v[i] = int16_t(x.v[i]);
            h.v[i] = int16_t(x.v[i + 8]);
        }
        low = vector(l);
        high = vector(h);
    }
    static void loadWiden16To32(const void* p, I& low, I& high) {
        const Lanes<int16_t> x = lanes<int16_t>(load(p));
        Lanes<int32_t> l, h;
        for (int i = 0; i < 4; ++i) {
            l.v[i] = x.v[i];
            h.v[i] = x.v[i + 4];
        }
        low = vector(l);
        high = vector(h);
    }
    // (pack16To8UInOrder is in the super-sampling block.)
    static I pack32To16InOrder(I low, I high) { return pack32To16(low, high); }
    // Rounded in the current mode, as the processor's conversion (only 24 significant bits).
    static F convert32ToF(I v) {
        return each<int32_t>(v, v, [](int32_t x, int32_t) { return std::bit_cast<int32_t>(float(x)); });
    }
    // Compared as floats, chosen as bit patterns, so a NaN comes through with every bit.
    static F minF(F a, F b) {
        return each<uint32_t>(a, b, [](uint32_t x, uint32_t y) {
            return std::bit_cast<float>(x) < std::bit_cast<float>(y) ? x : y;
        });
    }
    // 0x80000000 unless -2^31 <= v < 2^31, where the result fits (a NaN fails both comparisons).
    static int32_t toInt32OrMarker(float v, bool nearest) {
        if (!(v >= -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
        return int32_t(nearest ? std::nearbyint(v) : v);
    }
    static I roundToInt32(F v) {
        return each<uint32_t>(v, v, [](uint32_t x, uint32_t) {
            return uint32_t(toInt32OrMarker(std::bit_cast<float>(x), true));
        });
    }
    static I truncateToInt32(F v) {
        return each<uint32_t>(v, v, [](uint32_t x, uint32_t) {
            return uint32_t(toInt32OrMarker(std::bit_cast<float>(x), false));
        });
    }

    // stats (see simd_sse2.h)
    static I loadAligned(const void* p) { return load(p); }
    static I add8(I a, I b) { return each<uint8_t>(a, b, [](uint8_t x, uint8_t y) { return uint8_t(x + y); }); }
    static I sub8(I a, I b) { return each<uint8_t>(a, b, [](uint8_t x, uint8_t y) { return uint8_t(x - y); }); }
    static I greater8(I a, I b) { return each<int8_t>(a, b, [](int8_t x, int8_t y) { return mask<int8_t>(x > y); }); }
    static I add64(I a, I b) { return each<uint64_t>(a, b, [](uint64_t x, uint64_t y) { return x + y; }); }
    static I sumBytesTo64(I a) {
        Lanes<uint64_t> r{};
        for (int i = 0; i < 16; ++i) r.v[i / 8] += a.b[i];
        return vector(r);
    }
    static uint8_t minAll8U(I v) { return *std::min_element(v.b, v.b + 16); }
    static uint8_t maxAll8U(I v) { return *std::max_element(v.b, v.b + 16); }
    static uint32_t sumAll32(I v) {
        const Lanes<uint32_t> l = lanes<uint32_t>(v);
        return l.v[0] + l.v[1] + l.v[2] + l.v[3];
    }
    static uint32_t sumAll64Low32(I v) {
        const Lanes<uint64_t> l = lanes<uint64_t>(v);
        return uint32_t(l.v[0]) + uint32_t(l.v[1]);
    }

    // super-sampling
    // 16-bit lane i: unsigned bytes 2i and 2i + 1 of a, summed.
    static I addPairsU8To16(I a) {
        const Lanes<uint8_t> x = lanes<uint8_t>(a);
        Lanes<uint16_t> r;
        for (int i = 0; i < 8; ++i) r.v[i] = uint16_t(x.v[2 * i] + x.v[2 * i + 1]);
        return vector(r);
    }
    // 32-bit lane i: unsigned 16-bit lanes 2i and 2i + 1 of a, summed.
    static I addPairsU16To32(I a) {
        const Lanes<uint16_t> x = lanes<uint16_t>(a);
        Lanes<uint32_t> r;
        for (int i = 0; i < 4; ++i) r.v[i] = uint32_t{x.v[2 * i]} + x.v[2 * i + 1];
        return vector(r);
    }
    // pack16To8U of two independent vectors in element order: pack16To8U itself.
    static I pack16To8UInOrder(I low, I high) { return pack16To8U(low, high); }
    // (x + 2^(S-1)) >> S of the 32-bit lanes of low, then high, as 16-bit lanes in element order,
    // for x >= 0 whose result fits 0..65535.
    template <int S> static I roundShiftPack32To16UInOrder(I low, I high) {
        const Lanes<uint32_t> x = lanes<uint32_t>(low), y = lanes<uint32_t>(high);
        Lanes<uint16_t> r;
        for (int i = 0; i < 4; ++i) {
            r.v[i] = uint16_t((x.v[i] + (1u << (S - 1))) >> S);
            r.v[i + 4] = uint16_t((y.v[i] + (1u << (S - 1))) >> S);
        }
        return vector(r);
    }
    // end super-sampling

    // resize (as in simd_sse2.h; those the baseline blends use)
    static I bitXor(I a, I b) { return each<uint8_t>(a, b, [](uint8_t x, uint8_t y) { return uint8_t(x ^ y); }); }
    static I pack32To16U(I low, I high) {
        const Lanes<int32_t> x = lanes<int32_t>(low), y = lanes<int32_t>(high);
        Lanes<uint16_t> r;
        for (int i = 0; i < 4; ++i) {
            r.v[i] = uint16_t(std::clamp(x.v[i], 0, 65535));
            r.v[i + 4] = uint16_t(std::clamp(y.v[i], 0, 65535));
        }
        return vector(r);
    }
    // Those the NEON passes add (simd_neon.h), for the layer's test.
    static I shiftRight16By(I a, int n) {
        return each<int16_t>(a, a, [n](int16_t x, int16_t) { return int16_t(x >> std::min(n, 15)); });
    }
    static I pack32To16UInOrder(I low, I high) { return pack32To16U(low, high); }
    static void storeLaneLows(void* p, I v) { std::memcpy(p, v.b, 8); }
    static D loadD(const double* p) { return D{{p[0], p[1]}}; }
    static D addD(D a, D b) { return D{{a.v[0] + b.v[0], a.v[1] + b.v[1]}}; }
    static D mulD(D a, D b) { return D{{a.v[0] * b.v[0], a.v[1] * b.v[1]}}; }
    static D lowHalf32ToD(I v) {
        const Lanes<int32_t> l = lanes<int32_t>(v);
        return D{{double(l.v[0]), double(l.v[1])}};
    }
    static D highHalf32ToD(I v) {
        const Lanes<int32_t> l = lanes<int32_t>(v);
        return D{{double(l.v[2]), double(l.v[3])}};
    }
    static F toFloats(D low, D high) {  // each rounded to float in the current mode
        const Lanes<float> l{{float(low.v[0]), float(low.v[1]), float(high.v[0]), float(high.v[1])}};
        return vector(l);
    }
    // The cubic blends.
    static D subD(D a, D b) { return D{{a.v[0] - b.v[0], a.v[1] - b.v[1]}}; }
    static D loadFloatsD(const float* p) {
        float f[2];
        std::memcpy(f, p, sizeof f);
        return D{{double(f[0]), double(f[1])}};
    }
    static void storeTruncated8U(void* p, D d0, D d1, D d2, D d3) { storeTruncated<uint8_t>(p, d0, d1, d2, d3); }
    static void storeTruncated16U(void* p, D d0, D d1, D d2, D d3) { storeTruncated<uint16_t>(p, d0, d1, d2, d3); }
    // The eight truncated values clamped to T's range, as the saturating packs give them.
    template <class T> static void storeTruncated(void* p, D d0, D d1, D d2, D d3) {
        const Lanes<int32_t> x = lanes<int32_t>(truncate32D(d0, d1)), y = lanes<int32_t>(truncate32D(d2, d3));
        constexpr int32_t kMax = std::numeric_limits<T>::max();
        T r[8];
        for (int i = 0; i < 4; ++i) {
            r[i] = T(std::clamp(x.v[i], 0, kMax));
            r[i + 4] = T(std::clamp(y.v[i], 0, kMax));
        }
        std::memcpy(p, r, sizeof r);
    }
    // resize end

    // filter (as in simd_sse2.h)
    static I maxZero32(I a) { return each<int32_t>(a, a, [](int32_t x, int32_t) { return std::max(x, 0); }); }
    static I shiftRightU32(I a, Count n) {
        return each<uint32_t>(a, a, [n](uint32_t x, uint32_t) { return n > 31 ? 0u : x >> n; });
    }
    // On the unsigned patterns, so that -2^31 stays.
    static I abs32(I a) {
        return each<uint32_t>(a, a, [](uint32_t x, uint32_t) { return int32_t(x) < 0 ? 0u - x : x; });
    }
    // -a where b < 0, else a (b = 0 included, as the SSE2 operation).
    static I withSignOf32(I a, I b) {
        return each<uint32_t>(a, b, [](uint32_t x, uint32_t y) { return int32_t(y) < 0 ? 0u - x : x; });
    }
    static I saturate32To16(I a) {
        return each<int32_t>(a, a, [](int32_t x, int32_t) { return std::clamp(x, -32768, 32767); });
    }
    static uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }
    static double fromBits(uint64_t v) { return std::bit_cast<double>(v); }
    static void storeD(double* p, D v) { std::memcpy(p, v.v, sizeof v.v); }
    static D broadcastD(const double* p) { return D{{*p, *p}}; }
    static D mulAddD(D s, D a, D b) {  // the product rounded, then the sum
        D r;
        for (int i = 0; i < 2; ++i) {
            const double product = a.v[i] * b.v[i];
            r.v[i] = s.v[i] + product;
        }
        return r;
    }
    // Compared as doubles, chosen as bit patterns: b where either is a NaN and for zeros of both
    // signs.
    static D minD(D a, D b) {
        D r;
        for (int i = 0; i < 2; ++i) r.v[i] = fromBits(a.v[i] < b.v[i] ? bits(a.v[i]) : bits(b.v[i]));
        return r;
    }
    static D maxD(D a, D b) {
        D r;
        for (int i = 0; i < 2; ++i) r.v[i] = fromBits(a.v[i] > b.v[i] ? bits(a.v[i]) : bits(b.v[i]));
        return r;
    }
    static D andD(D a, D b) {
        return D{{fromBits(bits(a.v[0]) & bits(b.v[0])), fromBits(bits(a.v[1]) & bits(b.v[1]))}};
    }
    static D orD(D a, D b) {
        return D{{fromBits(bits(a.v[0]) | bits(b.v[0])), fromBits(bits(a.v[1]) | bits(b.v[1]))}};
    }
    // Truncated toward zero; 0x80000000 unless -2^31 - 1 < v < 2^31, where the result fits (a NaN
    // fails both comparisons).
    static int32_t truncateDOrMarker(double v) {
        if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
        return int32_t(v);
    }
    static I truncate32D(D low, D high) {
        const Lanes<int32_t> r{{truncateDOrMarker(low.v[0]), truncateDOrMarker(low.v[1]),
                                truncateDOrMarker(high.v[0]), truncateDOrMarker(high.v[1])}};
        return vector(r);
    }
    static int lessEqualBitsD(D a, D b) { return (a.v[0] <= b.v[0] ? 1 : 0) | (a.v[1] <= b.v[1] ? 2 : 0); }
    // 0.5 - |a - rint(a)| with rint(a) = (a + 1.5 * 2^52) - 1.5 * 2^52, the sign bit cleared as a
    // bit pattern.
    static D halfDistanceD(D a) {
        D r;
        for (int i = 0; i < 2; ++i) {
            const double shifted = a.v[i] + 0x1.8p52;
            const double nearest = shifted - 0x1.8p52;
            const double distance = fromBits(bits(a.v[i] - nearest) & ~(uint64_t{1} << 63));
            r.v[i] = 0.5 - distance;
        }
        return r;
    }
    static void widen16sToD8(const void* src, double* dst) {
        const Lanes<int16_t> x = lanes<int16_t>(load(src));
        for (int i = 0; i < 8; ++i) dst[i] = double(x.v[i]);
    }
    // filter end

private:
    // Elements first, first + 1, ... of a and b, alternately.
    template <typename T> static I interleave(I a, I b, size_t first) {
        const Lanes<T> x = lanes<T>(a), y = lanes<T>(b);
        Lanes<T> r;
        for (size_t i = 0; i < 8 / sizeof(T); ++i) {
            r.v[2 * i] = x.v[first + i];
            r.v[2 * i + 1] = y.v[first + i];
        }
        return vector(r);
    }
};

}  // namespace kelvor
