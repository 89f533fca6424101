// Interleaved RGB to planar YCbCr written once over the vector layer: kBytes pixels per step,
// the three channels picked out of the interleaved bytes with byte shuffles, then the fixed
// point sums of colour_convert.cpp with pmaddwd. Include it inside an instruction-set region
// (colour_to_ycbcr_avx2.cpp) and instantiate it there with that region's wrapper.
//
// The same bytes as rgbToYcbcrRows: the coefficients are that file's, and its rounding term
// (2^14) and Cb/Cr offset (128 after the shift, i.e. 128 * 2^15 before it, exact since a
// multiple of 2^15 passes the arithmetic shift unchanged) ride on the blue lane's partner,
// which holds 256 instead of 1 so that both constants fit 16 bits: 64 * 256 = 2^14 and
// 16448 * 256 = 2^14 + 128 * 2^15. The 32-bit sums stay below 2^24 in magnitude; the packs
// saturate to 16 bits and then to 0..255, which is the clamp of the plain code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kelvor::tool {

namespace ycbcr {

constexpr int32_t kYr = 9798, kYg = 19235, kYb = 3735;  // sum 2^15
constexpr int32_t kCbR = 5529, kCbG = 10855;            // sum 2^14; Cb's blue is 2^14
constexpr int32_t kCrG = 13720, kCrB = 2664;            // sum 2^14; Cr's red is 2^14
constexpr int32_t kPartner = 256;                       // the second lane of each blue pair
constexpr int32_t kRoundY = 64;                         // 64 * 256 = 2^14
constexpr int32_t kRoundC = 16448;                      // 16448 * 256 = 2^14 + 128 * 2^15

// Shuffle controls of a 48-byte group of 16 pixels held as three 16-byte pieces: masks[c][p]
// picks channel c's bytes out of piece p into their pixel's place, 0x80 (zero) elsewhere, so
// the three shuffles of a channel or together into its 16 samples.
struct ChannelMasks {
    alignas(16) uint8_t masks[3][3][16];
};

constexpr ChannelMasks channelMasks() {
    ChannelMasks m{};
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 3; ++p)
            for (int i = 0; i < 16; ++i) {
                const int byte = 3 * i + c - 16 * p;
                m.masks[c][p][i] = static_cast<uint8_t>(byte >= 0 && byte < 16 ? byte : 0x80);
            }
    return m;
}

inline constexpr ChannelMasks kChannelMasks = channelMasks();

inline constexpr int32_t pairOf(int32_t low, int32_t high) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                                static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16);
}

}  // namespace ycbcr

// One step of kBytes pixels at `rgb`: Y, Cb and Cr as 16-bit lanes in two vectors each (the
// pixels 0..7 and 8..15 of every 16, as the unpacks left them), saturated to 16 bits but not
// yet to 0..255.
template <class V>
struct YcbcrStep {
    using I = typename V::I;
    I yRg, yB, cbRg, cbB, crRg, crB, partner, zero;
    typename V::Count shift;

    YcbcrStep()
        : yRg(V::set32(ycbcr::pairOf(ycbcr::kYr, ycbcr::kYg))),
          yB(V::set32(ycbcr::pairOf(ycbcr::kYb, ycbcr::kRoundY))),
          cbRg(V::set32(ycbcr::pairOf(-ycbcr::kCbR, -ycbcr::kCbG))),
          cbB(V::set32(ycbcr::pairOf(16384, ycbcr::kRoundC))),
          crRg(V::set32(ycbcr::pairOf(16384, -ycbcr::kCrG))),
          crB(V::set32(ycbcr::pairOf(-ycbcr::kCrB, ycbcr::kRoundC))),
          partner(V::set16(static_cast<int16_t>(ycbcr::kPartner))), zero(V::zero()), shift(V::count(15)) {}

    [[gnu::always_inline]] inline I sum(I rg, I bp, I cRg, I cB) const {
        return V::shiftRight32(V::add32(V::mulAddPairs16(rg, cRg), V::mulAddPairs16(bp, cB)), shift);
    }

    // Inlined into the loops, so that the results stay in registers.
    [[gnu::always_inline]] inline void operator()(const uint8_t* rgb, I out[3][2]) const {
        using ycbcr::kChannelMasks;
        I piece[3];
        V::loadThirds(rgb, piece[0], piece[1], piece[2]);
        I channel[3];
        for (int c = 0; c < 3; ++c)
            channel[c] = V::bitOr(V::bitOr(V::shuffle8(piece[0], V::loadRepeated16(kChannelMasks.masks[c][0])),
                                           V::shuffle8(piece[1], V::loadRepeated16(kChannelMasks.masks[c][1]))),
                                  V::shuffle8(piece[2], V::loadRepeated16(kChannelMasks.masks[c][2])));
        // Bytes to 16-bit lanes, then (R, G) and (B, 256) pairs of 32-bit lanes; each unpack is
        // undone by the pack of its two halves, so the results come back in pixel order.
        for (int half = 0; half < 2; ++half) {
            const I r = half ? V::unpackHigh8(channel[0], zero) : V::unpackLow8(channel[0], zero);
            const I g = half ? V::unpackHigh8(channel[1], zero) : V::unpackLow8(channel[1], zero);
            const I b = half ? V::unpackHigh8(channel[2], zero) : V::unpackLow8(channel[2], zero);
            const I rgLo = V::unpackLow16(r, g), rgHi = V::unpackHigh16(r, g);
            const I bLo = V::unpackLow16(b, partner), bHi = V::unpackHigh16(b, partner);
            out[0][half] = V::pack32To16(sum(rgLo, bLo, yRg, yB), sum(rgHi, bHi, yRg, yB));
            out[1][half] = V::pack32To16(sum(rgLo, bLo, cbRg, cbB), sum(rgHi, bHi, cbRg, cbB));
            out[2][half] = V::pack32To16(sum(rgLo, bLo, crRg, crB), sum(rgHi, bHi, crRg, crB));
        }
    }
};

// Pixels 0 .. width - 1 of `rgb` (3 * width bytes) to the rows y, cb, cr; width a multiple of
// V::kBytes. The loads and stores are unaligned.
template <class V>
void rgbToYcbcrSteps(const uint8_t* rgb, uint8_t* y, uint8_t* cb, uint8_t* cr, ptrdiff_t width) {
    using I = typename V::I;
    const YcbcrStep<V> step;
    for (ptrdiff_t x = 0; x < width; x += V::kBytes) {
        I out[3][2];
        step(rgb + 3 * x, out);
        V::store(y + x, V::pack16To8U(out[0][0], out[0][1]));
        V::store(cb + x, V::pack16To8U(out[1][0], out[1][1]));
        V::store(cr + x, V::pack16To8U(out[2][0], out[2][1]));
    }
}

// Two rows of pixels (rgb0, rgb1) to their two rows of Y and one row each of Cb and Cr at half
// the width and height: each chroma sample the mean of a 2 x 2 group of the converted ones,
// (sum + 2) >> 2 (the library's halving super-sampling). width a multiple of V::kBytes.
template <class V>
void rgbToYcbcr420Steps(const uint8_t* rgb0, const uint8_t* rgb1, uint8_t* y0, uint8_t* y1, uint8_t* cb, uint8_t* cr,
                        ptrdiff_t width) {
    using I = typename V::I;
    const YcbcrStep<V> step;
    const I ones = V::set16(1), two = V::set32(2), top = V::set16(255);
    const auto shift2 = V::count(2);
    for (ptrdiff_t x = 0; x < width; x += V::kBytes) {
        I a[3][2], b[3][2];
        step(rgb0 + 3 * x, a);
        step(rgb1 + 3 * x, b);
        V::store(y0 + x, V::pack16To8U(a[0][0], a[0][1]));
        V::store(y1 + x, V::pack16To8U(b[0][0], b[0][1]));
        uint8_t* const dst[2] = {cb + x / 2, cr + x / 2};
        for (int c = 1; c < 3; ++c) {
            // Each sample clamped to 0..255 as its byte would be, adjacent pairs summed, the two
            // rows added: the pairs of pixels 0..7 and 8..15 of every 16 pack to its 8 means.
            I mean[2];
            for (int half = 0; half < 2; ++half) {
                const I p = V::mulAddPairs16(V::max16(V::min16(a[c][half], top), step.zero), ones);
                const I q = V::mulAddPairs16(V::max16(V::min16(b[c][half], top), step.zero), ones);
                mean[half] = V::shiftRight32(V::add32(V::add32(p, q), two), shift2);
            }
            const I words = V::pack32To16(mean[0], mean[1]);
            V::storeLaneLows(dst[c - 1], V::pack16To8U(words, words));
        }
    }
}

// A whole row of any width: the steps, then the last pixels through one more step on copies,
// so that nothing past the row is read or written.
template <class V>
void rgbToYcbcrRow(const uint8_t* rgb, uint8_t* y, uint8_t* cb, uint8_t* cr, int32_t width) {
    constexpr ptrdiff_t kStep = V::kBytes;
    const ptrdiff_t whole = width / kStep * kStep;
    rgbToYcbcrSteps<V>(rgb, y, cb, cr, whole);
    const ptrdiff_t rest = width - whole;
    if (rest == 0) return;
    alignas(32) uint8_t in[3 * kStep] = {};
    alignas(32) uint8_t out[3][kStep];
    std::memcpy(in, rgb + 3 * whole, static_cast<size_t>(3 * rest));
    rgbToYcbcrSteps<V>(in, out[0], out[1], out[2], kStep);
    std::memcpy(y + whole, out[0], static_cast<size_t>(rest));
    std::memcpy(cb + whole, out[1], static_cast<size_t>(rest));
    std::memcpy(cr + whole, out[2], static_cast<size_t>(rest));
}

// Two rows of any even width, the same way.
template <class V>
void rgbToYcbcr420Row(const uint8_t* rgb0, const uint8_t* rgb1, uint8_t* y0, uint8_t* y1, uint8_t* cb, uint8_t* cr,
                      int32_t width) {
    constexpr ptrdiff_t kStep = V::kBytes;
    const ptrdiff_t whole = width / kStep * kStep;
    rgbToYcbcr420Steps<V>(rgb0, rgb1, y0, y1, cb, cr, whole);
    const ptrdiff_t rest = width - whole;
    if (rest == 0) return;
    alignas(32) uint8_t in[2][3 * kStep] = {};
    alignas(32) uint8_t outY[2][kStep];
    alignas(32) uint8_t outC[2][kStep / 2];
    std::memcpy(in[0], rgb0 + 3 * whole, static_cast<size_t>(3 * rest));
    std::memcpy(in[1], rgb1 + 3 * whole, static_cast<size_t>(3 * rest));
    rgbToYcbcr420Steps<V>(in[0], in[1], outY[0], outY[1], outC[0], outC[1], kStep);
    std::memcpy(y0 + whole, outY[0], static_cast<size_t>(rest));
    std::memcpy(y1 + whole, outY[1], static_cast<size_t>(rest));
    std::memcpy(cb + whole / 2, outC[0], static_cast<size_t>(rest / 2));
    std::memcpy(cr + whole / 2, outC[1], static_cast<size_t>(rest / 2));
}

}  // namespace kelvor::tool
