// The hashed calls: a fixed set of small deterministic calls of every export, with odd sizes,
// odd steps (16- and 32-bit rows at odd addresses), rows wide enough for the vector paths, edge
// values and a few argument errors. Each call hashes its status and every output element, so
// two builds whose tables agree computed the same bytes. The allocators hash what a caller may
// rely on: whether a block came back, its step, and that it is 32-byte aligned (never the
// address). All five targets are little-endian, so element bytes are hashed as they lie.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "jpeg_tables.h"
#include "timing_support.h"

namespace timing {
namespace {

// Builds a list of named closures, each of which drives one exported function with fixed input and
// feeds what came back into a Hash. hashedCalls runs one add function per group; these only append
// to the list, and the exports are called later, when a closure is run. A closure makes its own
// images or tables and fills them from fixed seeds, so its input does not depend on which closures
// ran before it. Changing a seed, a size or the order of steps inside a closure changes the input
// or what is hashed, so results from before and after such a change cannot be compared.
struct Shape {
    int32_t width, height, padding;
};
// An odd region with odd padding, and a short wide one for the long vector runs.
constexpr Shape kShapes[] = {{67, 23, 5}, {517, 5, 3}};

std::string shapeName(const Shape& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// The closure runs after the function that built it has returned, so it must capture locals by
// value; a reference is allowed only to something that lives on, as the static kernel cases do.
void add(std::vector<HashedCall>& calls, std::string name, std::function<void(Hash&)> run) {
    calls.push_back({std::move(name), std::move(run)});
}

// ---- JPEG tables and blocks ------------------------------------------------------------------

void rawTable(Nuqi8u raw[64], int32_t quality) {
    // Starts from the example table and scales it in place for a positive quality. Zero and
    // negative values skip the scaling, so the caller gets the example table and may overwrite it.
    // The status is dropped here because the first group of JPEG calls hashes it.
    luminanceZigzag(raw);
    if (quality > 0) (void)nuqiQuantFwdRawTableInit_JPEG_8u(raw, quality);
}

void addJpegCalls(std::vector<HashedCall>& calls) {
    // 0 and 101 sit just outside the run from 1 to 100. The table is hashed for them as well, so a
    // change in what the call leaves in raw shows even when the status stays the same.
    for (const int32_t q : {1, 25, 50, 75, 100, 0, 101})
        add(calls, "nuqiQuantFwdRawTableInit_JPEG_8u quality " + std::to_string(q), [q](Hash& h) {
            Nuqi8u raw[64];
            luminanceZigzag(raw);
            h.i32(nuqiQuantFwdRawTableInit_JPEG_8u(raw, q));
            h.bytes(raw, sizeof raw);
        });
    // The quality-0 table is the example table itself; the last one holds the extreme steps.
    for (const int32_t q : {10, 50, 90, 0, -1}) {
        // -1 is a marker for the hand-made table, not a quality that reaches the library.
        const std::string what = q >= 0 ? "quality " + std::to_string(q) : "steps 1 and 255";
        // Shared by the forward and the inverse closure, each of which keeps its own copy. For q =
        // -1 all 64 entries are overwritten after rawTable: even indexes get 1 and odd ones 255.
        auto makeRaw = [q](Nuqi8u raw[64]) {
            rawTable(raw, q);
            if (q < 0)
                for (int i = 0; i < 64; ++i) raw[i] = i % 2 ? 255 : 1;
        };
        add(calls, "nuqiQuantFwdTableInit_JPEG_8u16u " + what, [makeRaw](Hash& h) {
            Nuqi8u raw[64];
            // Zeroed so that the hashed bytes are defined even if the call returns without writing
            // the table.
            Nuqi16u table[64] = {};
            makeRaw(raw);
            h.i32(nuqiQuantFwdTableInit_JPEG_8u16u(raw, table));
            h.bytes(table, sizeof table);
        });
        add(calls, "nuqiQuantInvTableInit_JPEG_8u16u " + what, [makeRaw](Hash& h) {
            Nuqi8u raw[64];
            Nuqi16u table[64] = {};
            makeRaw(raw);
            h.i32(nuqiQuantInvTableInit_JPEG_8u16u(raw, table));
            h.bytes(table, sizeof table);
        });
    }
    add(calls, "nuqiQuantFwdTableInit_JPEG_8u16u null table", [](Hash& h) {
        Nuqi8u raw[64];
        rawTable(raw, 50);
        // Only the statuses are hashed here, as there is no output: first a valid source with a
        // null destination, then both pointers null.
        h.i32(nuqiQuantFwdTableInit_JPEG_8u16u(raw, nullptr));
        h.i32(nuqiQuantInvTableInit_JPEG_8u16u(nullptr, nullptr));
    });

    // 8 x 3 blocks: random ones, then a flat black, a flat white and a checkerboard block.
    for (const int32_t q : {50, 100, 3}) {
        add(calls, "nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R quality " + std::to_string(q), [q](Hash& h) {
            Nuqi8u raw[64];
            Nuqi16u fwd[64];
            rawTable(raw, q);
            (void)nuqiQuantFwdTableInit_JPEG_8u16u(raw, fwd);
            Image src(64, 24, 1, 3);
            fill8u(src, 101);
            // Overwrites the last three blocks of the bottom row, at x = 40, 48 and 56 and y = 16,
            // after the random fill. The other 21 of the 24 blocks stay random; filling afterwards
            // would wipe these three out.
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 8; ++x) {
                    *src.element(40 + x, 16 + y) = 0;
                    *src.element(48 + x, 16 + y) = 255;
                    *src.element(56 + x, 16 + y) = (x + y) % 2 ? 255 : 0;
                }
            for (int32_t by = 0; by < 3; ++by)
                for (int32_t bx = 0; bx < 8; ++bx) {
                    // A fresh zeroed block for each call keeps coefficients of the previous block
                    // out of the hash.
                    Nuqi16s block[64] = {};
                    h.i32(nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R(src.element(8 * bx, 8 * by), src.step(), block, fwd));
                    h.bytes(block, sizeof block);
                }
            // This block is never hashed, so it needs no initial value; the call is made for its
            // status with a source step of 0.
            Nuqi16s block[64];
            h.i32(nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R(src.at<Nuqi8u>(), 0, block, fwd));
        });
        add(calls, "nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R quality " + std::to_string(q), [q](Hash& h) {
            Nuqi8u raw[64];
            Nuqi16u inv[64];
            rawTable(raw, q);
            (void)nuqiQuantInvTableInit_JPEG_8u16u(raw, inv);
            // All 24 blocks are decoded into this one image, which is hashed once after the loops,
            // so a block that writes over its neighbour can change the result too.
            Image dst(64, 24, 1, 3);
            // One generator serves all blocks in turn, so the loop order decides which
            // coefficients a block gets.
            Random r(102);
            for (int32_t by = 0; by < 3; ++by)
                for (int32_t bx = 0; bx < 8; ++bx) {
                    // Small coefficients in most blocks, the full 16-bit range in the last row.
                    const int32_t limit = by < 2 ? 64 >> (bx % 4) : 32767;
                    Nuqi16s block[64];
                    // In the first two block rows the limit is 64, 32, 16, 8 and then the same
                    // again: bx = 5 gives 64 >> 1 = 32 and bounds of -32 and 32. In the last row
                    // the extra 1 takes the lower bound from -32767 to -32768.
                    for (Nuqi16s& c : block) c = Nuqi16s(r.in(-limit - (by < 2 ? 0 : 1), limit));
                    h.i32(nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R(block, dst.element(8 * bx, 8 * by), dst.step(), inv));
                }
            dst.hashInto(h);
            // The coefficients are valid zeros, so the null destination is the only odd argument
            // in this call.
            Nuqi16s block[64] = {};
            h.i32(nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R(block, nullptr, dst.step(), inv));
        });
    }
}

// ---- allocation -----------------------------------------------------------------------------

template <typename T> void hashAllocation(Hash& h, T* (*alloc)(int32_t, int32_t, int32_t*)) {
    // The last three sizes have a zero or negative side; for those the hash records whether a
    // block came back all the same.
    const ImageSize sizes[] = {{1, 1}, {67, 23}, {1000, 3}, {4099, 2}, {0, 1}, {1, 0}, {-1, 5}};
    for (const ImageSize& s : sizes) {
        int32_t step = -1;
        T* p = alloc(s.width, s.height, &step);
        h.u32(p != nullptr);
        // Without a block a fixed 0 is hashed in place of step, so the result does not depend on
        // whether a failing call wrote to it.
        h.i32(p ? step : 0);
        h.u32(p ? uint32_t(reinterpret_cast<uintptr_t>(p) % 32 == 0) : 0);
        // Writes step * height bytes, row padding included. For 67 x 23 that is 23 full steps, not
        // 23 times 67 pixels.
        if (p) std::memset(p, 0x5A, size_t(step) * size_t(s.height));  // the whole block is usable
        // Runs on every pass, so a size that gave no block passes null to nuqiFree.
        nuqiFree(p);
    }
}

// T is deduced from the allocator's return type, so one helper covers the 8-, 16- and 32-bit
// variants.
void addAllocationCalls(std::vector<HashedCall>& calls) {
    add(calls, "nuqiMalloc_8u_C1", [](Hash& h) { hashAllocation(h, nuqiMalloc_8u_C1); });
    add(calls, "nuqiMalloc_16s_C1", [](Hash& h) { hashAllocation(h, nuqiMalloc_16s_C1); });
    add(calls, "nuqiMalloc_32s_C1", [](Hash& h) { hashAllocation(h, nuqiMalloc_32s_C1); });
    add(calls, "nuqiMalloc_32f_C1", [](Hash& h) { hashAllocation(h, nuqiMalloc_32f_C1); });
    add(calls, "nuqiMalloc_8u_C3", [](Hash& h) { hashAllocation(h, nuqiMalloc_8u_C3); });
    add(calls, "nuqiFree null and a block", [](Hash& h) {
        nuqiFree(nullptr);
        int32_t step = 0;
        // The block is released at once; step is a local of this closure and can still be hashed
        // afterwards.
        nuqiFree(nuqiMalloc_8u_C1(5, 5, &step));
        h.i32(step);
    });
}

// ---- copies, fill, borders ------------------------------------------------------------------

void addMemoryCalls(std::vector<HashedCall>& calls) {
    for (const Shape& s : kShapes) {
        add(calls, "nuqiCopy_8u_C1R " + shapeName(s), [s](Hash& h) {
            // The destination has 2 more padding than the source, which keeps it odd but stops the
            // two images from sharing one step. Mixing the steps up would then move the rows.
            Image src(s.width, s.height, 1, s.padding), dst(s.width, s.height, 1, s.padding + 2);
            fill8u(src, 201);
            h.i32(nuqiCopy_8u_C1R(src.at<Nuqi8u>(), src.step(), dst.at<Nuqi8u>(), dst.step(), src.size()));
            dst.hashInto(h);
        });
        add(calls, "nuqiCopy_8u_C3C1R " + shapeName(s), [s](Hash& h) {
            // The interleaved source is modelled as a one-byte image three times as wide: 201
            // bytes per row for 67 pixels.
            Image src(3 * s.width, s.height, 1, s.padding), dst(s.width, s.height, 1, s.padding);
            fill8u(src, 202);
            for (int32_t channel = 0; channel < 3; ++channel) {
                // Adding channel to the pointer selects the channel. The region is dst.size(),
                // counted in pixels; src.size() would be three times too wide.
                h.i32(nuqiCopy_8u_C3C1R(src.at<Nuqi8u>() + channel, src.step(), dst.at<Nuqi8u>(), dst.step(),
                                        dst.size()));
                // The same destination is reused for the next channel, so it has to be hashed
                // before the next call overwrites it.
                dst.hashInto(h);
            }
        });
        add(calls, "nuqiSet_32f_C1R " + shapeName(s), [s](Hash& h) {
            Image dst(s.width, s.height, 4, s.padding);
            // 1.5, -0.0, a quiet NaN with a payload, a signalling NaN: the bits are stored as given.
            for (const uint32_t bits : {0x3FC00000u, 0x80000000u, 0x7FC12345u, 0x7F800001u}) {
                float v;
                // memcpy moves the bit pattern into the float without a numeric conversion, which
                // is what preserves the NaN payload up to the call.
                std::memcpy(&v, &bits, 4);
                h.i32(nuqiSet_32f_C1R(v, dst.at<Nuqi32f>(), dst.step(), dst.size()));
                dst.hashInto(h);
            }
        });
    }
    struct Border {
        int32_t top, left, dstW, dstH;
    };
    // The source is 13 x 7, so the right and bottom borders are what remains. For the first case
    // that is 22 - 5 - 13 = 4 columns and 12 - 3 - 7 = 2 rows. The second has no border at all,
    // and in the last one 5 + 13 = 18 columns do not fit into 12.
    const Border borders[] = {{3, 5, 22, 12}, {0, 0, 13, 7}, {0, 9, 23, 7}, {6, 0, 13, 20}, {3, 5, 12, 12}};
    for (const Border& b : borders) {
        const std::string what = "top " + std::to_string(b.top) + " left " + std::to_string(b.left) + " to " +
                                 std::to_string(b.dstW) + "x" + std::to_string(b.dstH);
        add(calls, "nuqiCopyReplicateBorder_8u_C1R " + what, [b](Hash& h) {
            Image src(13, 7, 1, 3), dst(b.dstW, b.dstH, 1, 5);
            fill8u(src, 203);
            h.i32(nuqiCopyReplicateBorder_8u_C1R(src.at<Nuqi8u>(), src.step(), src.size(), dst.at<Nuqi8u>(),
                                                 dst.step(), dst.size(), b.top, b.left));
            dst.hashInto(h);
        });
        add(calls, "nuqiCopyReplicateBorder_16s_C1R " + what, [b](Hash& h) {
            Image src(13, 7, 2, 3), dst(b.dstW, b.dstH, 2, 5);
            fill16(src, 204, -32768, 32767);
            h.i32(nuqiCopyReplicateBorder_16s_C1R(src.at<Nuqi16s>(), src.step(), src.size(), dst.at<Nuqi16s>(),
                                                  dst.step(), dst.size(), b.top, b.left));
            dst.hashInto(h);
        });
    }
}

// ---- arithmetic -----------------------------------------------------------------------------

constexpr ScaleFactor kScales[] = {-2, 0, 1, 3, 16};

// A 16-bit in-place operation on a fresh copy of the same operands for every scale factor.
void addScaled16s(std::vector<HashedCall>& calls, const std::string& name,
                  std::function<Status(const Image& src, Image& srcDst, ScaleFactor)> op) {
    for (const Shape& s : kShapes)
        add(calls, name + " " + shapeName(s), [s, op](Hash& h) {
            Image src(s.width, s.height, 2, s.padding), srcDst(s.width, s.height, 2, s.padding + 2);
            for (const ScaleFactor sf : kScales) {
                // Both images are refilled because op works in place and would otherwise start
                // from the previous scale's result. Row 0 of srcDst then gets -4 in column 0 up to
                // 4 in column 8, and repeats from there.
                fill16(src, 301, -32768, 32767);
                fill16(srcDst, 302, -32768, 32767);
                // Small values in the first row, where the rounding of the scaled result shows.
                for (int32_t x = 0; x < s.width; ++x) put16(srcDst, x, 0, x % 9 - 4);
                h.i32(op(src, srcDst, sf));
                srcDst.hashInto(h);
            }
        });
}

void addArithCalls(std::vector<HashedCall>& calls) {
    addScaled16s(calls, "nuqiAdd_16s_C1IRSfs", [](const Image& a, Image& b, ScaleFactor sf) {
        return nuqiAdd_16s_C1IRSfs(a.at<Nuqi16s>(), a.step(), b.at<Nuqi16s>(), b.step(), b.size(), sf);
    });
    addScaled16s(calls, "nuqiAddC_16s_C1IRSfs", [](const Image&, Image& b, ScaleFactor sf) {
        // The two calls are separate statements because both change b and the second works on the
        // result of the first; inside one expression their order would be unspecified.
        const Status first = nuqiAddC_16s_C1IRSfs(1234, b.at<Nuqi16s>(), b.step(), b.size(), sf);
        const Status second = nuqiAddC_16s_C1IRSfs(-32768, b.at<Nuqi16s>(), b.step(), b.size(), sf);
        // Packs two statuses into the one value that op may return. Statuses of 0 and 1 give 1,
        // while 1 and 0 give 256, so it shows which call returned what.
        return first * 256 + second;
    });
    addScaled16s(calls, "nuqiSub_16s_C1IRSfs", [](const Image& a, Image& b, ScaleFactor sf) {
        return nuqiSub_16s_C1IRSfs(a.at<Nuqi16s>(), a.step(), b.at<Nuqi16s>(), b.step(), b.size(), sf);
    });
    addScaled16s(calls, "nuqiSub_16s_C1RSfs", [](const Image& a, Image& b, ScaleFactor sf) {
        // src2 - src1 into a destination that is also the second source: the overlap allowed.
        return nuqiSub_16s_C1RSfs(a.at<Nuqi16s>(), a.step(), b.at<Nuqi16s>(), b.step(), b.at<Nuqi16s>(), b.step(),
                                  b.size(), sf);
    });
    for (const Shape& s : kShapes)
        add(calls, "nuqiSub_16s_C1RSfs separate destination " + shapeName(s), [s](Hash& h) {
            // The three paddings differ for both shapes (5, 1, 7 and 3, 1, 7), so each operand
            // needs its own step.
            Image a(s.width, s.height, 2, s.padding), b(s.width, s.height, 2, 1), d(s.width, s.height, 2, 7);
            fill16(a, 303, -32768, 32767);
            fill16(b, 304, -32768, 32767);
            h.i32(nuqiSub_16s_C1RSfs(a.at<Nuqi16s>(), a.step(), b.at<Nuqi16s>(), b.step(), d.at<Nuqi16s>(),
                                     d.step(), d.size(), 1));
            d.hashInto(h);
        });
    addScaled16s(calls, "nuqiMul_16s_C1IRSfs", [](const Image& a, Image& b, ScaleFactor sf) {
        return nuqiMul_16s_C1IRSfs(a.at<Nuqi16s>(), a.step(), b.at<Nuqi16s>(), b.step(), b.size(), sf);
    });
    addScaled16s(calls, "nuqiMulC_16s_C1IRSfs", [](const Image&, Image& b, ScaleFactor sf) {
        // A small negative factor comes first, then 300 on the products already stored in b.
        const Status first = nuqiMulC_16s_C1IRSfs(-3, b.at<Nuqi16s>(), b.step(), b.size(), sf);
        const Status second = nuqiMulC_16s_C1IRSfs(300, b.at<Nuqi16s>(), b.step(), b.size(), sf);
        return first * 256 + second;
    });
    addScaled16s(calls, "nuqiDivC_16s_C1IRSfs", [](const Image&, Image& b, ScaleFactor sf) {
        Status all = 0;
        // Each divisor is applied to the quotients left by the one before, so the order matters.
        // The statuses are folded with weight 3: a lone 1 from the first of the six calls ends up
        // as 243.
        for (const Nuqi16s v : {Nuqi16s(3), Nuqi16s(-7), Nuqi16s(1), Nuqi16s(-1), Nuqi16s(32767), Nuqi16s(-32768)})
            all = all * 3 + nuqiDivC_16s_C1IRSfs(v, b.at<Nuqi16s>(), b.step(), b.size(), sf);
        // The zero divisor comes last and is added apart from the folded sum. The caller hashes
        // the image after it, so any change this call makes to the pixels counts as well.
        return all * 256 + nuqiDivC_16s_C1IRSfs(0, b.at<Nuqi16s>(), b.step(), b.size(), sf);
    });
    for (const Shape& s : kShapes)
        add(calls, "nuqiMulC_8u_C1IRSfs " + shapeName(s), [s](Hash& h) {
            Image srcDst(s.width, s.height, 1, s.padding);
            for (const Nuqi8u v : {Nuqi8u(3), Nuqi8u(200), Nuqi8u(0)})
                for (const ScaleFactor sf : {0, 1, 4, 9, -1}) {
                    // Refilled for each pair of constant and scale, since the call overwrites its
                    // operand. With 200 a product can reach 200 * 255 = 51000, far beyond 8 bits.
                    fill8u(srcDst, 305);
                    h.i32(nuqiMulC_8u_C1IRSfs(v, srcDst.at<Nuqi8u>(), srcDst.step(), srcDst.size(), sf));
                    srcDst.hashInto(h);
                }
        });
    for (const Shape& s : kShapes)
        add(calls, "nuqiDiv_32f_C1IR " + shapeName(s), [s](Hash& h) {
            Image divisor(s.width, s.height, 4, s.padding), srcDst(s.width, s.height, 4, s.padding + 2);
            // The last argument is the size of one step: divisors lie between -312.5 and 312.5 in
            // 64ths, the dividends below between -125000 and 125000 in 16ths.
            fill32f(divisor, 306, -20000, 20000, 1.0f / 64);
            fill32f(srcDst, 307, -2000000, 2000000, 1.0f / 16);
            // Zeros of both signs, NaNs, infinities, the largest and smallest magnitudes, in
            // every combination along the first two rows.
            const uint32_t specials[] = {0x00000000u, 0x80000000u, 0x7FC00000u, 0x7F800000u, 0xFF800000u,
                                         0x7F7FFFFFu, 0x00000001u, 0x3F800000u, 0xC0400000u};
            constexpr int32_t n = int32_t(sizeof specials / sizeof specials[0]);
            // i % n picks the divisor and i / n the dividend, which gives 81 pairs. At width 67, i
            // = 75 puts infinity over column 8 of row 1 in the divisor and -3.0 in the dividend;
            // at width 517 all pairs fit in row 0. The second condition keeps i inside two rows.
            for (int32_t i = 0; i < n * n && i < s.width * 2; ++i) {
                put32fBits(divisor, i % s.width, i / s.width, specials[i % n]);
                put32fBits(srcDst, i % s.width, i / s.width, specials[(i / n) % n]);
            }
            h.i32(nuqiDiv_32f_C1IR(divisor.at<Nuqi32f>(), divisor.step(), srcDst.at<Nuqi32f>(), srcDst.step(),
                                   srcDst.size()));
            srcDst.hashInto(h);
        });
}

// ---- conversion, thresholds, absolute value --------------------------------------------------

void addConvertCalls(std::vector<HashedCall>& calls) {
    for (const Shape& s : kShapes) {
        const std::string n = shapeName(s);
        add(calls, "nuqiConvert_8u16s_C1R " + n, [s](Hash& h) {
            Image src(s.width, s.height, 1, s.padding), dst(s.width, s.height, 2, s.padding);
            fill8u(src, 401);
            h.i32(nuqiConvert_8u16s_C1R(src.at<Nuqi8u>(), src.step(), dst.at<Nuqi16s>(), dst.step(), src.size()));
            dst.hashInto(h);
        });
        add(calls, "nuqiConvert_16s8u_C1R " + n, [s](Hash& h) {
            Image src(s.width, s.height, 2, s.padding), dst(s.width, s.height, 1, s.padding);
            // The range goes beyond 0 .. 255 on both sides, so the narrowing meets values that do
            // not fit.
            fill16(src, 402, -400, 400);
            h.i32(nuqiConvert_16s8u_C1R(src.at<Nuqi16s>(), src.step(), dst.at<Nuqi8u>(), dst.step(), src.size()));
            dst.hashInto(h);
        });
        add(calls, "nuqiConvert_16s32f_C1R " + n, [s](Hash& h) {
            Image src(s.width, s.height, 2, s.padding), dst(s.width, s.height, 4, s.padding);
            fill16(src, 403, -32768, 32767);
            h.i32(nuqiConvert_16s32f_C1R(src.at<Nuqi16s>(), src.step(), dst.at<Nuqi32f>(), dst.step(), src.size()));
            dst.hashInto(h);
        });
        // 7 is passed as a bare number beside the two named modes, to record how an odd mode is
        // answered.
        for (const RoundMode mode : {RoundMode(RoundModeNearest), RoundMode(RoundModeZero), RoundMode(7)})
            add(calls, "nuqiConvert_32f16s_C1R mode " + std::to_string(mode) + " " + n, [s, mode](Hash& h) {
                Image src(s.width, s.height, 4, s.padding), dst(s.width, s.height, 2, s.padding);
                // 160000 quarters are 40000, past the 16-bit limits of -32768 and 32767 on either
                // side.
                fill32f(src, 404, -160000, 160000, 0.25f);  // quarters: ties to round, and saturation
                // Read as 32-bit floats these are NaNs and infinities of both signs, then the
                // exact limits 32767 and -32768, then 32767.5 and -32768.5 half a step beyond
                // them, the ties 0.5 and 1.5 with both signs, 2 to the power 31, and -0.0.
                const uint32_t specials[] = {0x7FC00000u, 0xFFC00000u, 0x7F800000u, 0xFF800000u, 0x46FFFE00u,
                                             0xC7000000u, 0x46FFFF00u, 0xC7000080u, 0x3F000000u, 0xBF000000u,
                                             0x3FC00000u, 0xBFC00000u, 0x4F000000u, 0x80000000u};
                int32_t i = 0;
                for (const uint32_t bits : specials) {
                    // Must follow fill32f, which would overwrite the patterns. All 14 fit in row 0
                    // for both shapes.
                    put32fBits(src, i % s.width, i / s.width, bits);
                    ++i;
                }
                h.i32(nuqiConvert_32f16s_C1R(src.at<Nuqi32f>(), src.step(), dst.at<Nuqi16s>(), dst.step(), src.size(),
                                             mode));
                dst.hashInto(h);
            });
        add(calls, "nuqiThreshold_LT_16s_C1IR " + n, [s](Hash& h) {
            Image im(s.width, s.height, 2, s.padding);
            // Besides a middle value the thresholds are the two ends of the type: no pixel is
            // below -32768, and every pixel but 32767 itself is below 32767. The image is refilled
            // each time because the call changes it.
            for (const Nuqi16s t : {Nuqi16s(-100), Nuqi16s(32767), Nuqi16s(-32768)}) {
                fill16(im, 405, -32768, 32767);
                h.i32(nuqiThreshold_LT_16s_C1IR(im.at<Nuqi16s>(), im.step(), im.size(), t));
                im.hashInto(h);
            }
        });
        add(calls, "nuqiThreshold_LT_8u_C1IR " + n, [s](Hash& h) {
            Image im(s.width, s.height, 1, s.padding);
            for (const Nuqi8u t : {Nuqi8u(100), Nuqi8u(255), Nuqi8u(0)}) {
                fill8u(im, 406);
                h.i32(nuqiThreshold_LT_8u_C1IR(im.at<Nuqi8u>(), im.step(), im.size(), t));
                im.hashInto(h);
            }
        });
        add(calls, "nuqiThreshold_GT_8u_C1IR " + n, [s](Hash& h) {
            Image im(s.width, s.height, 1, s.padding);
            // Here the ends swap roles compared with the LT calls: no pixel is above 255, and
            // every nonzero pixel is above 0.
            for (const Nuqi8u t : {Nuqi8u(100), Nuqi8u(255), Nuqi8u(0)}) {
                fill8u(im, 407);
                h.i32(nuqiThreshold_GT_8u_C1IR(im.at<Nuqi8u>(), im.step(), im.size(), t));
                im.hashInto(h);
            }
        });
        add(calls, "nuqiAbs_16s_C1IR " + n, [s](Hash& h) {
            Image im(s.width, s.height, 2, s.padding);
            fill16(im, 408, -32768, 32767);
            // Placed by hand because the random fill need not contain it. Its absolute value,
            // 32768, does not fit in a signed 16-bit element.
            put16(im, 0, 0, -32768);
            h.i32(nuqiAbs_16s_C1IR(im.at<Nuqi16s>(), im.step(), im.size()));
            im.hashInto(h);
        });
    }
}

// ---- statistics -----------------------------------------------------------------------------

void addStatsCalls(std::vector<HashedCall>& calls) {
    for (const Shape& s : kShapes) {
        const std::string n = shapeName(s);
        // Middle values everywhere but one 0 and one 255 at the far end.
        auto picture = [s](Image& im, bool extremes) {
            // Refills the whole image on each call, so the extremes of an earlier pass do not
            // linger. In the 67 x 23 image 0 goes to column 66 and 255 to column 65 of row 22,
            // where a scan that ends too early would miss them.
            fill8u(im, 501, 20, 230);
            if (extremes) {
                *im.element(s.width - 1, s.height - 1) = 0;
                *im.element(s.width - 2, s.height - 1) = 255;
            }
        };
        add(calls, "nuqiMinMax_8u_C1R " + n, [s, picture](Hash& h) {
            Image im(s.width, s.height, 1, s.padding);
            for (const bool extremes : {false, true}) {
                picture(im, extremes);
                // 1 lies outside the 20 to 230 fill and is neither 0 nor 255, so an output that
                // was never written stands out from a real result.
                Nuqi8u lo = 1, hi = 1;
                h.i32(nuqiMinMax_8u_C1R(im.at<Nuqi8u>(), im.step(), im.size(), &lo, &hi));
                h.u32(lo);
                h.u32(hi);
            }
        });
        add(calls, "nuqiMin_8u_C1R " + n, [s, picture](Hash& h) {
            Image im(s.width, s.height, 1, s.padding);
            for (const bool extremes : {false, true}) {
                picture(im, extremes);
                Nuqi8u lo = 1;
                h.i32(nuqiMin_8u_C1R(im.at<Nuqi8u>(), im.step(), im.size(), &lo));
                h.u32(lo);
            }
        });
        add(calls, "nuqiMax_8u_C1R " + n, [s, picture](Hash& h) {
            Image im(s.width, s.height, 1, s.padding);
            for (const bool extremes : {false, true}) {
                picture(im, extremes);
                Nuqi8u hi = 1;
                h.i32(nuqiMax_8u_C1R(im.at<Nuqi8u>(), im.step(), im.size(), &hi));
                h.u32(hi);
            }
        });
        add(calls, "nuqiCountInRange_8u_C1R " + n, [s](Hash& h) {
            Image im(s.width, s.height, 1, s.padding);
            fill8u(im, 502);
            // The whole range, a single value, and last a reversed pair whose lower bound is above
            // its upper one.
            const Nuqi8u ranges[][2] = {{60, 180}, {0, 255}, {77, 77}, {180, 60}};
            for (const auto& r : ranges) {
                // No real count is negative, so -1 marks a result that was not written.
                Nuqi32s count = -1;
                h.i32(nuqiCountInRange_8u_C1R(im.at<Nuqi8u>(), im.step(), im.size(), &count, r[0], r[1]));
                h.i32(count);
            }
        });
        add(calls, "nuqiHistogramRange_16s_C1R " + n, [s](Hash& h) {
            Image im(s.width, s.height, 2, s.padding);
            fill16(im, 503, -32768, 32767);
            std::vector<Nuqi32s> even;
            // Makes 257 levels for 256 bins of equal width, from -32768 to 32768; the last level
            // is one above the largest 16-bit value.
            for (int32_t k = 0; k <= 256; ++k) even.push_back(-32768 + 256 * k);
            // Beside the even set there are levels beyond the 16-bit range, a single level that
            // bounds no bin, a repeated level, and a descending pair.
            const std::vector<std::vector<Nuqi32s>> levelSets = {
                {-1000, -10, 0, 1, 500, 40000}, even, {-70000, 70000}, {5}, {3, 3, 4}, {9, 2}};
            for (const std::vector<Nuqi32s>& levels : levelSets) {
                // n levels bound n - 1 bins, so six levels get five counters. A single level still
                // gets one element, which keeps data() pointing at real storage. Counters start at
                // -1 so that untouched ones can be told from empty bins.
                std::vector<Nuqi32s> hist(levels.size() > 1 ? levels.size() - 1 : 1, -1);
                h.i32(nuqiHistogramRange_16s_C1R(im.at<Nuqi16s>(), im.step(), im.size(), hist.data(), levels.data(),
                                                 int32_t(levels.size())));
                h.bytes(hist.data(), hist.size() * sizeof(Nuqi32s));
            }
        });
    }
}

// ---- filter ---------------------------------------------------------------------------------

struct KernelCase {
    const char* name;
    int32_t width, height, anchorX, anchorY, divisor;
    // Must hold width * height entries, 15 for the 5x3 case: the call receives only the pointer
    // and the kernel size, so a short list would be read past its end.
    std::vector<Nuqi32s> taps;
};

// Static because the filter closures keep references to its elements until they run; a local
// vector would leave them dangling. The 3x3 and 7x7 taps add up to their divisors, 16 and 729,
// while the signed 5x3 taps add up to 3 with a divisor of 7. The last case has a divisor of 0.
const std::vector<KernelCase>& kernelCases() {
    static const std::vector<KernelCase> cases = {
        {"3x3 /16", 3, 3, 1, 1, 16, {1, 2, 1, 2, 4, 2, 1, 2, 1}},
        {"5x3 signed /7 anchor 0,2", 5, 3, 0, 2, 7, {1, -2, 3, -4, 5, 0, 6, 0, -6, 1, 2, 2, 2, 2, -9}},
        {"1x4 /-3", 1, 4, 0, 3, -3, {1, 2, 3, 4}},
        {"7x7 /729",
         7,
         7,
         3,
         3,
         729,
         {1,  3,  6,  7,  6,  3,  1,  3,  9,  18, 21, 18, 9,  3,  6,  18, 36, 42, 36, 18, 6,  7,  21, 42, 49,
          42, 21, 7,  6,  18, 36, 42, 36, 18, 6,  3,  9,  18, 21, 18, 9,  3,  1,  3,  6,  7,  6,  3,  1}},
        {"3x1 /0", 3, 1, 1, 0, 0, {1, 1, 1}},
    };
    return cases;
}

void addFilterCalls(std::vector<HashedCall>& calls) {
    for (const Shape& s : kShapes)
        for (const KernelCase& k : kernelCases()) {
            const std::string what = std::string(k.name) + " " + shapeName(s);
            add(calls, "nuqiFilter_8u_C1R " + what, [s, &k](Hash& h) {
                // One more byte of padding in the destination makes it even (6 or 4), so source
                // and destination steps differ.
                Image src(s.width, s.height, 1, s.padding, 7), dst(s.width, s.height, 1, s.padding + 1);
                fill8u(src, 601);
                h.i32(nuqiFilter_8u_C1R(src.at<Nuqi8u>(), src.step(), dst.at<Nuqi8u>(), dst.step(), src.size(),
                                        k.taps.data(), ImageSize{k.width, k.height}, ImagePoint{k.anchorX, k.anchorY},
                                        k.divisor));
                dst.hashInto(h);
            });
            add(calls, "nuqiFilter_16s_C1R " + what, [s, &k](Hash& h) {
                Image src(s.width, s.height, 2, s.padding, 7), dst(s.width, s.height, 2, s.padding + 1);
                fill16(src, 602, -32768, 32767);
                h.i32(nuqiFilter_16s_C1R(src.at<Nuqi16s>(), src.step(), dst.at<Nuqi16s>(), dst.step(), src.size(),
                                         k.taps.data(), ImageSize{k.width, k.height}, ImagePoint{k.anchorX, k.anchorY},
                                         k.divisor));
                dst.hashInto(h);
            });
        }
}

// ---- resize ---------------------------------------------------------------------------------

struct ResizeCase {
    double xFactor, yFactor;
    // In source pixels. It may start at negative coordinates or reach past the image.
    ImageRect roi;
};

template <typename T>
void hashResize(Hash& h, Interpolation method, const ResizeCase& c, const Image& src) {
    // Room for the largest destination the factors give, plus a column and a row.
    const int32_t w = int32_t(double(c.roi.width) * c.xFactor + 2), hgt = int32_t(double(c.roi.height) * c.yFactor + 2);
    // For a 37 x 29 region and factors of 2.0 this is 76 x 60, while the call is told 75 x 59. The
    // extra column and row are hashed with the rest, so a write past dstSize shows. Adding 2 also
    // keeps both sizes positive for a factor of 0.
    Image dst(w, hgt, int32_t(sizeof(T)), 3);
    const ImageSize dstSize{w - 1, hgt - 1};
    Status st;
    // The element size picks the export at compile time: one byte takes the 8u call, anything else
    // the 16u call.
    if constexpr (sizeof(T) == 1)
        st = nuqiResize_8u_C1R(src.at<Nuqi8u>(), src.size(), src.step(), c.roi, dst.at<Nuqi8u>(), dst.step(), dstSize,
                               c.xFactor, c.yFactor, method);
    else
        st = nuqiResize_16u_C1R(src.at<Nuqi16u>(), src.size(), src.step(), c.roi, dst.at<Nuqi16u>(), dst.step(),
                                dstSize, c.xFactor, c.yFactor, method);
    h.i32(st);
    dst.hashInto(h);
}

void addResizeCalls(std::vector<HashedCall>& calls) {
    // Several regions do not lie inside the 37 x 29 source: the one at 30,20 overlaps it by only 7
    // x 9 pixels, the one at -4,-3 by 8 x 6, and the one at column 37 starts just past the last
    // column. With five methods and two element types the ten cases give 100 calls.
    const ResizeCase cases[] = {
        {2.0, 2.0, {0, 0, 37, 29}},     {0.5, 0.5, {0, 0, 37, 29}},      {0.37, 0.61, {3, 2, 30, 25}},
        {1.6, 0.75, {5, 1, 31, 27}},    {3.3, 1.0, {0, 0, 37, 29}},      {0.25, 3.0, {30, 20, 20, 20}},
        {1.0, 1.0, {-4, -3, 12, 9}},    {0.5, 2.0, {0, 0, 517, 5}},      {0.0, 1.0, {0, 0, 37, 29}},
        {1.5, 1.5, {37, 0, 4, 4}},
    };
    for (const Interpolation method : {Interpolation(InterpolationNearest), Interpolation(InterpolationLinear),
                                       Interpolation(InterpolationCubic), Interpolation(InterpolationSuper),
                                       Interpolation(3)})
        for (const ResizeCase& c : cases) {
            char what[96];
            // snprintf cuts the text at the buffer size rather than overrunning it, and the int
            // casts match what %d expects.
            std::snprintf(what, sizeof what, "method %d x%g y%g roi %d,%d %dx%d", int(method), c.xFactor, c.yFactor,
                          int(c.roi.x), int(c.roi.y), int(c.roi.width), int(c.roi.height));
            // Only the 517 x 5 region is wider than 37, so this selects the source image that
            // belongs to it. The closures copy c because cases is a local array.
            const bool wide = c.roi.width > 37;
            add(calls, std::string("nuqiResize_8u_C1R ") + what, [method, c, wide](Hash& h) {
                Image src(wide ? 517 : 37, wide ? 5 : 29, 1, 3);
                fill8u(src, 701);
                hashResize<Nuqi8u>(h, method, c, src);
            });
            add(calls, std::string("nuqiResize_16u_C1R ") + what, [method, c, wide](Hash& h) {
                Image src(wide ? 517 : 37, wide ? 5 : 29, 2, 3);
                // The bounds cover the full unsigned 16-bit range, unlike the signed fills
                // elsewhere.
                fill16(src, 702, 0, 65535);
                hashResize<Nuqi16u>(h, method, c, src);
            });
        }
}

}  // namespace

// Returns a newly built list on each call, always in the same group order. Building it runs none
// of the exports.
std::vector<HashedCall> hashedCalls() {
    std::vector<HashedCall> calls;
    addJpegCalls(calls);
    addAllocationCalls(calls);
    addMemoryCalls(calls);
    addArithCalls(calls);
    addConvertCalls(calls);
    addStatsCalls(calls);
    addFilterCalls(calls);
    addResizeCalls(calls);
    return calls;
}

}  // namespace timing
