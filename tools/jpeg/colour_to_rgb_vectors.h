// YCbCr to interleaved RGB (colour_convert.cpp's inverse conversion) as vector code, written
// once over an instruction-set wrapper V of the library's vector layer (needs its byte
// shuffle, so SSSE3 and wider) and instantiated by colour_to_rgb_avx2.cpp. The same fixed point
// as the plain and SSE2 loops of colour_convert.cpp, so the same bytes: 14 fractional bits,
// (Cr - 128, 1) pairs times (coefficient, 2^13) through the 16-bit multiply-add, an arithmetic
// shift by 14, the luma added, then saturation to 16 bits and to 0..255.
//
// Per block of kBytes pixels: the colour pass gives R, G and B as kBytes bytes each, kept in a
// small local block; the interleave then takes them 16 pixels at a time (loadRepeated16, each
// 16-byte half holding the same 16 pixels) and builds each output vector from byte shuffles of
// the groups whose bytes it holds: 16 pixels are 48 output bytes, three 16-byte pieces, and a
// piece at byte 16 p of the block belongs to group p / 3. A shuffle index past 15 (-1) clears.
//
// Templates only: the including file decides the instruction set they are compiled for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/kernel_versions.h"

namespace kelvor::tool::vec {

// Fixed-point inverse coefficients, as colour_convert.cpp has them.
inline constexpr int32_t kInvRCr = 22970;  // 1.402 * 2^14
inline constexpr int32_t kInvGCb = 5638;   // 0.344136 * 2^14
inline constexpr int32_t kInvGCr = 11700;  // 0.714136 * 2^14
inline constexpr int32_t kInvBCb = 29032;  // 1.772 * 2^14
inline constexpr int32_t kInvHalf = 1 << 13;

// Shuffle indexes of the interleave, per 16-byte half count H of the wrapper: for output
// vector v (0..2), the group slot s (0: the first group its halves hold, 1: the last), and
// channel c (R, G, B), the 16 H indexes into that group's channel.
template <int H> struct InterleaveMasks {
    alignas(32) signed char m[3][2][3][16 * H];
};

template <int H> constexpr InterleaveMasks<H> makeInterleaveMasks() {
    InterleaveMasks<H> t{};
    for (int v = 0; v < 3; ++v)
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < 3; ++c)
                for (int h = 0; h < H; ++h) {
                    const int piece = v * H + h;
                    const int firstGroup = v * H / 3, lastGroup = (v * H + H - 1) / 3;
                    const int group = s == 0 ? firstGroup : lastGroup;
                    for (int i = 0; i < 16; ++i) {
                        const int byte = 16 * (piece % 3) + i;  // within the group's 48 bytes
                        const bool mine = piece / 3 == group && byte % 3 == c && (s == 0 || lastGroup != firstGroup);
                        t.m[v][s][c][16 * h + i] = static_cast<signed char>(mine ? byte / 3 : -1);
                    }
                }
    return t;
}

template <class V> struct InverseColour {
    using I = typename V::I;
    static constexpr int H = static_cast<int>(V::kBytes / 16);
    static constexpr InterleaveMasks<H> kMasks = makeInterleaveMasks<H>();

    static I pairOf(int32_t a, int32_t b) {
        return V::set32(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(a)) |
                                             static_cast<uint32_t>(static_cast<uint16_t>(b)) << 16));
    }

    // One channel of kBytes / 2 pixels in 16-bit lanes: luma plus the shifted products of the
    // pairs (a, b) of each lane.
    static I channel16(I y, I a, I b, I coefficients, typename V::Count shift) {
        const I zero = V::zero();
        const I lo = V::add32(V::unpackLow16(y, zero), V::shiftRight32(V::mulAddPairs16(V::unpackLow16(a, b), coefficients), shift));
        const I hi = V::add32(V::unpackHigh16(y, zero), V::shiftRight32(V::mulAddPairs16(V::unpackHigh16(a, b), coefficients), shift));
        return V::pack32To16(lo, hi);  // the pack of the two unpacked halves keeps the order
    }

    // R, G, B of the kBytes pixels from x on, into r, g, b (kBytes bytes each).
    KELVOR_ALWAYS_INLINE static void colourBlock(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* r, uint8_t* g, uint8_t* b) {
        const I c128 = V::set16(128), one = V::set16(1);
        const typename V::Count shift = V::count(14);
        const I cR = pairOf(kInvRCr, kInvHalf), cG = pairOf(-kInvGCb, -kInvGCr), cB = pairOf(kInvBCb, kInvHalf);
        I yl, yh, cbl, cbh, crl, crh;
        V::loadWiden8To16U(y, yl, yh);
        V::loadWiden8To16U(cb, cbl, cbh);
        V::loadWiden8To16U(cr, crl, crh);
        cbl = V::sub16(cbl, c128);
        cbh = V::sub16(cbh, c128);
        crl = V::sub16(crl, c128);
        crh = V::sub16(crh, c128);
        V::store(r, V::pack16To8UInOrder(channel16(yl, crl, one, cR, shift), channel16(yh, crh, one, cR, shift)));
        V::store(b, V::pack16To8UInOrder(channel16(yl, cbl, one, cB, shift), channel16(yh, cbh, one, cB, shift)));
        // G has two products and then the rounding term: the (Cb, Cr) pairs, then + 2^13.
        const I half32 = V::set32(kInvHalf);
        const auto green = [&](I yy, I cbv, I crv) {
            const I zero = V::zero();
            const I lo = V::add32(V::unpackLow16(yy, zero),
                                  V::shiftRight32(V::add32(V::mulAddPairs16(V::unpackLow16(cbv, crv), cG), half32), shift));
            const I hi = V::add32(V::unpackHigh16(yy, zero),
                                  V::shiftRight32(V::add32(V::mulAddPairs16(V::unpackHigh16(cbv, crv), cG), half32), shift));
            return V::pack32To16(lo, hi);
        };
        V::store(g, V::pack16To8UInOrder(green(yl, cbl, crl), green(yh, cbh, crh)));
    }

    // The 3 kBytes interleaved bytes of the block's R, G, B.
    KELVOR_ALWAYS_INLINE static void interleaveBlock(const uint8_t* r, const uint8_t* g, const uint8_t* b, uint8_t* out) {
        const uint8_t* planes[3] = {r, g, b};
        for (int v = 0; v < 3; ++v) {
            const int firstGroup = v * H / 3, lastGroup = (v * H + H - 1) / 3;
            I acc = V::zero();
            for (int s = 0; s < (lastGroup != firstGroup ? 2 : 1); ++s) {
                const int group = s == 0 ? firstGroup : lastGroup;
                for (int c = 0; c < 3; ++c)
                    acc = V::bitOr(acc, V::shuffle8(V::loadRepeated16(planes[c] + 16 * group), V::load(kMasks.m[v][s][c])));
            }
            V::store(out + static_cast<ptrdiff_t>(v) * V::kBytes, acc);
        }
    }

    // Pixels 0 .. n - 1 of a row, n a multiple of kBytes.
    static void rows(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, ptrdiff_t n) {
        alignas(32) uint8_t block[3][V::kBytes];
        for (ptrdiff_t x = 0; x < n; x += V::kBytes) {
            colourBlock(y + x, cb + x, cr + x, block[0], block[1], block[2]);
            interleaveBlock(block[0], block[1], block[2], rgb + 3 * x);
        }
    }
};

}  // namespace kelvor::tool::vec
