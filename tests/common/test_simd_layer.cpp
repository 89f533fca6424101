// The vector layer's wrappers against its plain C++ one (simd_portable.h), which does per lane
// what each x86 instruction does: every operation, on random vectors mixed with the edge values
// of each lane type (0, +-1, the extremes, the values beside them), byte for byte. On x86 the
// SSE2 and SSSE3 wrappers run (the SSSE3 ones only on a processor that has it); on 64-bit ARM,
// the NEON wrapper. A pass instantiated with any of them then sees the same lanes as the
// baseline of every other target.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/kernel_versions.h"
#include "common/simd/simd_portable.h"
#include "frame/isa_support.h"

#if KELVOR_X86
#include "common/simd/simd_sse2.h"
#endif
#if KELVOR_NEON_BUILT
#include "common/simd/simd_neon.h"
#endif

namespace {

using Bytes = std::array<unsigned char, 16>;
using kelvor::Portable;

// Random vectors, a third of whose 16-bit lanes are edge values.
std::vector<Bytes> testVectors() {
    static const int16_t kEdges[] = {0, 1, -1, 2, 127, 128, 255, 256, -128, -129, 32767, -32768, 32766, -32767,
                                     16384, -16384, 0x00FF, 0x7F80, int16_t(0x8080), int16_t(0xFF00)};
    std::mt19937 rng(20270103);
    std::vector<Bytes> out;
    for (int n = 0; n < 600; ++n) {
        Bytes b;
        for (auto& x : b) x = static_cast<unsigned char>(rng());
        for (int lane = 0; lane < 8; ++lane) {
            if (rng() % 3 != 0) continue;
            const int16_t e = kEdges[rng() % std::size(kEdges)];
            std::memcpy(b.data() + 2 * lane, &e, 2);
        }
        out.push_back(b);
    }
    // Floats: zeros, a NaN, infinities, denormals and ordinary values in every lane position.
    // Then the edges of the conversions to 32-bit integers: +-2^31 and the floats beside them,
    // halves (ties), and the 16-bit limits with halves.
    static const uint32_t kFloatBits[] = {0x00000000u, 0x80000000u, 0x7FC00000u, 0xFFC00001u, 0x7F800000u,
                                          0xFF800000u, 0x00000001u, 0x807FFFFFu, 0x3F800000u, 0xC2F6E979u,
                                          0x4F000000u, 0x4EFFFFFFu, 0xCF000000u, 0xCF000001u, 0x3F000000u,
                                          0xBF000000u, 0x3FC00000u, 0x40200000u, 0xC0200000u, 0x46FFFF00u,
                                          0xC7000080u, 0x46FFFE00u};
    for (size_t i = 0; i < std::size(kFloatBits); ++i) {
        Bytes b;
        for (int lane = 0; lane < 4; ++lane) std::memcpy(b.data() + 4 * lane, &kFloatBits[(i + lane) % std::size(kFloatBits)], 4);
        out.push_back(b);
    }
    return out;
}

// y with 2.0f in the float lanes where x and y are both NaNs.
Bytes withoutSharedNaNs(const Bytes& x, Bytes y) {
    for (int lane = 0; lane < 4; ++lane) {
        float a, b;
        std::memcpy(&a, x.data() + 4 * lane, 4);
        std::memcpy(&b, y.data() + 4 * lane, 4);
        if (a != a && b != b) {
            const float two = 2.0f;
            std::memcpy(y.data() + 4 * lane, &two, 4);
        }
    }
    return y;
}

template <class W> typename W::I in(const Bytes& b) { return W::load(b.data()); }
template <class W> Bytes out(typename W::I v) {
    Bytes b;
    W::store(b.data(), v);
    return b;
}
template <class W> Bytes outF(typename W::F v) {
    Bytes b;
    W::storeF(b.data(), v);
    return b;
}

// The operations shared by every wrapper; `ops(report)` calls report(name, bytes) for each, so
// the wrapper and the reference produce lists in the same order.
template <class W> std::vector<std::pair<std::string, Bytes>> sse2Ops(const Bytes& x, const Bytes& y) {
    std::vector<std::pair<std::string, Bytes>> r;
    const auto a = in<W>(x), b = in<W>(y);
    const auto put = [&](const char* name, typename W::I v) { r.emplace_back(name, out<W>(v)); };
    put("bitAnd", W::bitAnd(a, b));
    put("bitAndNot", W::bitAndNot(a, b));
    put("bitOr", W::bitOr(a, b));
    put("add16", W::add16(a, b));
    put("sub16", W::sub16(a, b));
    put("addSat16", W::addSat16(a, b));
    put("subSat16", W::subSat16(a, b));
    put("subSatU16", W::subSatU16(a, b));
    put("absSat16", W::absSat16(a));
    put("mulLow16", W::mulLow16(a, b));
    put("mulHigh16", W::mulHigh16(a, b));
    put("greater16", W::greater16(a, b));
    put("equal16", W::equal16(a, a));
    put("min16", W::min16(a, b));
    put("max16", W::max16(a, b));
    put("unpackLow16", W::unpackLow16(a, b));
    put("unpackHigh16", W::unpackHigh16(a, b));
    put("mulAddPairs16", W::mulAddPairs16(a, b));
    put("add32", W::add32(a, b));
    put("sub32", W::sub32(a, b));
    put("shiftRight32By16", W::shiftRight32By16(a));
    put("equal8", W::equal8(a, b));
    put("unpackLow8", W::unpackLow8(a, b));
    put("unpackHigh8", W::unpackHigh8(a, b));
    put("pack32To16", W::pack32To16(a, b));
    put("pack16To8U", W::pack16To8U(a, b));
    put("set16", W::set16(int16_t(x[0] | x[1] << 8)));
    put("set32", W::set32(int32_t(uint32_t(x[0]) | uint32_t(x[3]) << 24)));
    // Counts past the lane width give 0 (left, logical right) or the sign (arithmetic right).
    for (int32_t n : {0, 1, 7, 15, 16, 17, 31, 32, 33, 200}) {
        const auto c = W::count(n);
        put("shiftLeft16", W::shiftLeft16(a, c));
        put("shiftRightU16", W::shiftRightU16(a, c));
        put("shiftLeft32", W::shiftLeft32(a, c));
        put("shiftRight32", W::shiftRight32(a, c));
    }
    const auto f = W::loadF(x.data()), g = W::loadF(y.data());
    const auto putF = [&](const char* name, typename W::F v) { r.emplace_back(name, outF<W>(v)); };
    // Which NaN a product of two NaNs keeps depends on the order the compiler gives the portable
    // multiplication's operands (it commutes); no pass multiplies two NaNs and keeps the result.
    putF("mulF", W::mulF(f, W::loadF(withoutSharedNaNs(x, y).data())));
    putF("divF", W::divF(f, g));
    putF("nonZeroF", W::nonZeroF(f));
    putF("selectF", W::selectF(W::nonZeroF(g), f, g));
    putF("orF", W::orF(f, g));
    putF("andF", W::andF(f, g));
    Bytes allSet{};
    allSet[0] = W::allSetF(W::nonZeroF(f)) ? 1 : 0;
    r.emplace_back("allSetF", allSet);
    // The conversions back to integers take lanes whose products stay inside 32 bits.
    const auto small = W::shiftRight32By16(a);
    put("mulRound32F", W::mulRound32F(small, W::setF(0.3f)));
    put("mulRound32D", W::mulRound32D(small, W::setD(-1.0 / 7.0)));
    return r;
}

// The operations the memory, convert, stats, super-sampling, resize and filter passes add (the
// blocks of each wrapper named after them).
template <class W> std::vector<std::pair<std::string, Bytes>> passOps(const Bytes& x, const Bytes& y) {
    std::vector<std::pair<std::string, Bytes>> r;
    const auto a = in<W>(x), b = in<W>(y);
    const auto put = [&](const char* name, typename W::I v) { r.emplace_back(name, out<W>(v)); };
    const auto putScalar = [&](const char* name, uint32_t v) {
        Bytes s{};
        std::memcpy(s.data(), &v, 4);
        r.emplace_back(name, s);
    };

    // memory
    alignas(16) unsigned char three[48];
    std::memcpy(three, x.data(), 16);
    std::memcpy(three + 16, y.data(), 16);
    for (int i = 0; i < 16; ++i) three[32 + i] = static_cast<unsigned char>(~x[i]);
    put("loadRepeated16", W::loadRepeated16(x.data()));
    put("loadLow16", W::loadLow16(y.data()));
    typename W::I first, second, third;
    W::loadThirds(three, first, second, third);
    put("loadThirds first", first);
    put("loadThirds second", second);
    put("loadThirds third", third);
    alignas(16) Bytes stored{};
    W::storeLow16(stored.data(), a);
    r.emplace_back("storeLow16", stored);
    W::storeAligned(stored.data(), b);
    r.emplace_back("storeAligned", stored);
    W::storeStreaming(stored.data(), a);
    W::fenceStores();
    r.emplace_back("storeStreaming", stored);

    // convert
    put("set8", W::set8(int8_t(x[5])));
    put("min8U", W::min8U(a, b));
    put("max8U", W::max8U(a, b));
    put("select8 equal", W::select8(W::equal8(a, b), a, b));
    put("select8 greater", W::select8(W::greater8(a, b), b, a));
    typename W::I low, high;
    W::loadWiden8To16U(x.data(), low, high);
    put("loadWiden8To16U low", low);
    put("loadWiden8To16U high", high);
    W::loadWiden16To32(y.data(), low, high);
    put("loadWiden16To32 low", low);
    put("loadWiden16To32 high", high);
    put("pack16To8UInOrder", W::pack16To8UInOrder(a, b));
    put("pack32To16InOrder", W::pack32To16InOrder(a, b));
    const auto f = W::loadF(x.data()), g = W::loadF(y.data());
    const auto putF = [&](const char* name, typename W::F v) { r.emplace_back(name, outF<W>(v)); };
    putF("convert32ToF", W::convert32ToF(a));
    putF("minF", W::minF(f, g));
    putF("minF swapped", W::minF(g, f));
    putF("minF with itself", W::minF(f, f));
    put("roundToInt32", W::roundToInt32(f));
    put("truncateToInt32", W::truncateToInt32(f));
    // Values with fractions around every magnitude the lanes reach, halves (ties) among them.
    for (float scale : {0.5f, 0.25f, 1.0f / 256.0f, 1.0f / 65536.0f, 3.0f}) {
        const auto v = W::mulF(W::convert32ToF(a), W::setF(scale));
        put("roundToInt32 scaled", W::roundToInt32(v));
        put("truncateToInt32 scaled", W::truncateToInt32(v));
    }

    // stats
    put("loadAligned", W::loadAligned(three + 16));
    put("add8", W::add8(a, b));
    put("sub8", W::sub8(a, b));
    put("greater8", W::greater8(a, b));
    put("add64", W::add64(a, b));
    put("sumBytesTo64", W::sumBytesTo64(a));
    putScalar("minAll8U", W::minAll8U(a));
    putScalar("maxAll8U", W::maxAll8U(a));
    putScalar("sumAll32", W::sumAll32(a));
    putScalar("sumAll64Low32", W::sumAll64Low32(a));

    // super-sampling: the rounding pack as the 16u means feed it, sums of four 16-bit values
    put("addPairsU8To16", W::addPairsU8To16(a));
    put("addPairsU16To32", W::addPairsU16To32(a));
    const auto sumsA = W::add32(W::addPairsU16To32(a), W::addPairsU16To32(b));
    const auto sumsB = W::add32(W::addPairsU16To32(b), W::addPairsU16To32(W::bitAndNot(a, b)));
    put("roundShiftPack32To16UInOrder", W::template roundShiftPack32To16UInOrder<2>(sumsA, sumsB));

    // resize: the unsigned pack on lanes from -2^30 to 2^30 (SSE2's takes them from
    // -2^31 + 32768 up), the doubles from 32-bit lanes and back to floats after one multiply and
    // one addition, as the cubic rows use them.
    put("bitXor", W::bitXor(a, b));
    for (int n : {0, 1, 6, 14, 15, 31}) put("shiftRight16By", W::shiftRight16By(a, n));
    const auto halfA = W::shiftRight32(a, W::count(1)), halfB = W::shiftRight32(b, W::count(1));
    put("pack32To16U", W::pack32To16U(halfA, halfB));
    put("pack32To16UInOrder", W::pack32To16UInOrder(halfA, halfB));
    Bytes lows{};
    W::storeLaneLows(lows.data(), b);
    r.emplace_back("storeLaneLows", lows);
    const double factors[2] = {0.3, -1.0 / 7.0};
    const auto k = W::loadD(factors);
    putF("toFloats", W::toFloats(W::addD(W::mulD(W::lowHalf32ToD(a), k), W::highHalf32ToD(b)),
                                 W::mulD(W::addD(W::highHalf32ToD(a), W::lowHalf32ToD(b)), k)));
    // The cubic blends: floats of every kind widened (the float lanes 1 and 2 of x), the
    // difference of doubles, and the truncating, saturating stores of doubles of every kind at
    // an odd address.
    float floats[2];
    std::memcpy(floats, x.data() + 4, sizeof floats);
    Bytes fromFloats{};
    alignas(16) double fromFloatsLanes[2];
    W::storeD(fromFloatsLanes, W::loadFloatsD(floats));
    std::memcpy(fromFloats.data(), fromFloatsLanes, 16);
    r.emplace_back("loadFloatsD", fromFloats);
    putF("subD", W::toFloats(W::subD(W::mulD(W::lowHalf32ToD(a), k), W::highHalf32ToD(b)),
                             W::subD(W::highHalf32ToD(a), W::mulD(W::lowHalf32ToD(b), k))));

    // filter: the 32-bit finishes on the vectors and on 32-bit edges; the double lanes on the
    // vectors' bit patterns (NaNs, infinities, denormals among them), on pairs from a table of
    // edges and on sums as the passes form them (integers times powers of two).
    static const int32_t kEdges32[] = {0,      1,      -1,     32767,     32768,     -32768,    -32769,
                                       65535,  65536,  -65536, INT32_MAX, INT32_MIN, INT32_MAX - 1,
                                       INT32_MIN + 1, 1 << 30, -(1 << 30)};
    // 14: the 16u linear passes' shifts.
    typename W::Count counts[] = {W::count(0),  W::count(1),  W::count(7),  W::count(14), W::count(16),
                                  W::count(31), W::count(32), W::count(33), W::count(200)};
    int32_t edgeLanes[4];
    for (int i = 0; i < 4; ++i) edgeLanes[i] = kEdges32[(x[i] ^ y[i]) % std::size(kEdges32)];
    const auto e = W::load(edgeLanes);
    for (const auto& v : {a, e}) {
        put("maxZero32", W::maxZero32(v));
        put("abs32", W::abs32(v));
        put("saturate32To16", W::saturate32To16(v));
        for (const auto& c : counts) put("shiftRightU32", W::shiftRightU32(v, c));
    }
    // Where b is 0 the SSE2 operation gives a (its caller has a = 0 there).
    put("withSignOf32", W::withSignOf32(a, b));
    put("withSignOf32 edges", W::withSignOf32(e, a));
    put("withSignOf32 zero sign", W::withSignOf32(a, W::zero()));

    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // The two NaNs last: the sums take the entries before them.
    static const double kEdgesD[] = {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 1.5, -2.5, 0.49999999999999994,
                                     255.0, 255.4999, 255.5, 256.0, 32766.5, 32767.0, 32767.5, -32768.0,
                                     -32768.5, -32769.0, 2147483647.0, 2147483647.75, 2147483648.0,
                                     -2147483648.0, -2147483648.75, -2147483649.0, -2147483649.5, 0x1p51 + 0.5,
                                     0x1p52, 0x1.8p52, 1e300, -1e300, kInf, -kInf, 0x1p-1074, -1e-300, kNaN,
                                     -kNaN};
    constexpr size_t kNumbersD = std::size(kEdgesD) - 2;
    const auto putD = [&](const char* name, typename W::D v) {
        Bytes d;
        alignas(16) double lanes[2];
        W::storeD(lanes, v);
        std::memcpy(d.data(), lanes, 16);
        r.emplace_back(name, d);
    };
    const auto loadBytesD = [](const Bytes& bytes) {
        double lanes[2];
        std::memcpy(lanes, bytes.data(), 16);
        return W::loadD(lanes);
    };
    const auto edgeD = [](size_t i, size_t j, size_t n) {
        const double lanes[2] = {kEdgesD[i % n], kEdgesD[j % n]};
        return W::loadD(lanes);
    };
    const auto dx = loadBytesD(x), dy = loadBytesD(y);
    const auto ex = edgeD(x[2], x[3], std::size(kEdgesD)), ey = edgeD(y[2], y[3], std::size(kEdgesD));
    const auto nx = edgeD(x[4], x[5], kNumbersD), ny = edgeD(y[4], y[5], kNumbersD);
    // Sums of 32-bit lanes times powers of two: halves and quarters in every magnitude.
    const auto sx = W::mulD(W::lowHalf32ToD(a), W::setD(0.25)), sy = W::mulD(W::highHalf32ToD(b), W::setD(0x1p-23));
    // A plain struct, not std::pair: a vector type's alignment attribute is dropped as a template
    // argument.
    struct PairD {
        typename W::D p, q;
    };
    const PairD pairs[] = {{dx, dy}, {ex, ey}, {ey, ex}, {ex, ex},
                           {dx, ex}, {sx, ey}, {nx, ny}, {sx, sy}};
    for (const auto& [p, q] : pairs) {
        putD("minD", W::minD(p, q));
        putD("maxD", W::maxD(p, q));
        putD("andD", W::andD(p, q));
        putD("orD", W::orD(p, q));
        putScalar("lessEqualBitsD", uint32_t(W::lessEqualBitsD(p, q)));
        put("truncate32D", W::truncate32D(p, q));
        putD("halfDistanceD", W::halfDistanceD(p));
    }
    std::array<unsigned char, 17> stored8{};
    W::storeTruncated8U(stored8.data() + 1, dx, ex, nx, sy);
    r.emplace_back("storeTruncated8U", Bytes{});
    std::memcpy(r.back().second.data(), stored8.data(), 16);
    putScalar("storeTruncated8U last byte", stored8[16]);
    const auto hx = W::mulD(W::lowHalf32ToD(halfA), W::setD(0.75));
    std::array<unsigned char, 17> stored16{};
    W::storeTruncated16U(stored16.data() + 1, hx, ey, nx, dy);
    r.emplace_back("storeTruncated16U", Bytes{});
    std::memcpy(r.back().second.data(), stored16.data(), 16);
    putScalar("storeTruncated16U last byte", stored16[16]);
    // No two NaNs meet in a sum (which one it keeps depends on the order the compiler gives the
    // portable operands): every operand finite or infinite, a NaN only from inf * 0 or inf - inf.
    const PairD numbers[] = {{nx, ny}, {sx, ny}, {nx, sy}, {sx, sy}};
    for (const auto& [p, q] : numbers) {
        putD("mulAddD", W::mulAddD(p, q, ny));
        putD("mulAddD sums", W::mulAddD(sy, p, q));
    }
    const double one = kEdgesD[x[6] % std::size(kEdgesD)];
    putD("broadcastD", W::broadcastD(&one));
    double widened[9];
    widened[8] = 7.0;
    W::widen16sToD8(x.data(), widened);
    for (int i = 0; i < 4; ++i) {
        Bytes d;
        std::memcpy(d.data(), widened + 2 * i, 16);
        r.emplace_back("widen16sToD8", d);
    }
    putScalar("widen16sToD8 past the end", uint32_t(widened[8] == 7.0));
    return r;
}

template <class Ops> void expectSameAsPortable(Ops wrapperOps, Ops portableOps) {
    const std::vector<Bytes> vectors = testVectors();
    for (size_t i = 0; i < vectors.size(); ++i) {
        const Bytes& x = vectors[i];
        const Bytes& y = vectors[(i * 7 + 3) % vectors.size()];
        const auto got = wrapperOps(x, y);
        const auto want = portableOps(x, y);
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size(); ++k)
            ASSERT_EQ(got[k].second, want[k].second) << got[k].first << " on vector pair " << i;
    }
}

}  // namespace

// The SSSE3 operations; on x86 the template is compiled for SSSE3, so that its SSSE3
// instantiation can inline the wrapper's instructions (the portable one runs only where the
// processor has SSSE3 too).
#if KELVOR_X86
KELVOR_BEGIN_SSSE3
#include "common/simd/simd_ssse3.h"
#endif
namespace {
template <class W> std::vector<std::pair<std::string, Bytes>> ssse3Ops(const Bytes& x, const Bytes& y) {
    std::vector<std::pair<std::string, Bytes>> r;
    const auto a = in<W>(x), b = in<W>(y);
    const auto put = [&](const char* name, typename W::I v) { r.emplace_back(name, out<W>(v)); };
    put("shuffle8", W::shuffle8(a, b));
    put("mulHighRound16", W::mulHighRound16(a, b));
    put("mulAddBytes", W::mulAddBytes(a, b));
    return r;
}

}  // namespace
#if KELVOR_X86
KELVOR_END_ISA

TEST(VectorLayer, Sse2MatchesPortable) { expectSameAsPortable(sse2Ops<kelvor::Sse2>, sse2Ops<Portable>); }

TEST(VectorLayer, Sse2PassOpsMatchPortable) { expectSameAsPortable(passOps<kelvor::Sse2>, passOps<Portable>); }

TEST(VectorLayer, Ssse3MatchesPortable) {
    if (!kelvor::detectIsaSupport().ssse3) GTEST_SKIP() << "this processor has no SSSE3";
    expectSameAsPortable(ssse3Ops<kelvor::Ssse3>, ssse3Ops<Portable>);
}
#endif

#if KELVOR_NEON_BUILT
TEST(VectorLayer, NeonMatchesPortable) {
    expectSameAsPortable(sse2Ops<kelvor::Neon>, sse2Ops<Portable>);
    expectSameAsPortable(ssse3Ops<kelvor::Neon>, ssse3Ops<Portable>);
}

TEST(VectorLayer, NeonPassOpsMatchPortable) { expectSameAsPortable(passOps<kelvor::Neon>, passOps<Portable>); }
#endif
