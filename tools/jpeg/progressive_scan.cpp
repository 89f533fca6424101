// Progressive scan decoding, Huffman-coded (the standard's G.1.2). Four kinds of scan:
//   DC first:      the DC difference as in sequential files, the value shifted left by al;
//   DC refinement: one bit per block, bit al of the DC coefficient;
//   AC first:      run/size codes of the band ss..se, values shifted left by al, and end-of-band
//                  runs: code r/0 (r < 15) ends this block and the next 2^r - 1 + (r extra bits)
//                  blocks of the band;
//   AC refinement: a new coefficient is +-2^al (code r/1 and a sign bit, after r zero
//                  coefficients of the band); every coefficient that is already non-zero and
//                  passed on the way gets one correction bit, adding 2^al away from zero.
// Values are formed in 32 bits and clamped to 16: a corrupt stream cannot wrap them.
#include "progressive_scan.h"

#include <algorithm>
#include <bit>
#include <string>

#include "coefficient_masks.h"
#include "entropy_reader.h"
#include "jpeg_markers.h"
#include "jpeg_tables.h"
#include "scan_walk.h"

namespace kelvor::tool {
namespace {

[[noreturn]] [[gnu::cold]] void badData(const EntropyReader& in, const char* what) {
    if (in.nearEnd() || in.overrun()) corruptJpeg("the entropy-coded data end early (truncated file?)");
    corruptJpeg(what);
}

int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

struct ScanDecoder {
    EntropyReader in;
    const ProgressiveScan& scan;
    int32_t endOfBandRun = 0;  // blocks still to skip (AC first) or only to refine (AC refinement)

    void dcFirst(const ProgressiveScanComponent& c, int16_t* block) {
        const int32_t s = in.decode(*c.dc);
        if (s < 0 || s > 11) badData(in, "bad DC code");
        CoefficientPlane& p = *c.plane;
        if (s) p.dcPredictor = std::clamp(p.dcPredictor + in.receiveExtend(s), -32768, 32767);
        block[0] = clamp16(p.dcPredictor * (1 << scan.al));
    }

    void dcRefine(int16_t* block) {
        if (in.bits(1)) block[0] = static_cast<int16_t>(block[0] | (1 << scan.al));
    }

    void acFirst(const ProgressiveScanComponent& c, int16_t* block) {
        if (endOfBandRun > 0) {
            --endOfBandRun;
            return;
        }
        const int32_t scale = 1 << scan.al;
        // The bits in registers while the lookup decodes (EntropyReader::Bits).
        EntropyReader::Bits bits = in.take();
        for (int32_t k = scan.ss; k <= scan.se; ++k) {
            // Most coefficients are small: code and value in one lookup, as in sequential scans.
            in.ensure16(bits);
            const HuffmanDecoder::FastCoefficient f = c.ac->fastAc[bits.peek<HuffmanDecoder::kFastBits>()];
            if (f.length) {
                k += f.run;
                if (k > scan.se) {
                    in.put(bits);
                    badData(in, "AC coefficient outside the band");
                }
                block[kZigzagToNatural[k]] = clamp16(f.value * scale);
                bits.skip(f.length);
                continue;
            }
            in.put(bits);
            const int32_t rs = in.decode(*c.ac);
            if (rs < 0) badData(in, "bad AC code");
            const int32_t run = rs >> 4, size = rs & 15;
            if (size == 0) {
                if (run == 15) {
                    k += 15;  // sixteen zeros, with the loop's step
                    bits = in.take();
                    continue;
                }
                endOfBandRun = (1 << run) - 1;
                if (run) endOfBandRun += static_cast<int32_t>(in.bits(run));
                return;
            }
            k += run;
            if (k > scan.se) badData(in, "AC coefficient outside the band");
            block[kZigzagToNatural[k]] = clamp16(in.receiveExtend(size) * scale);
            bits = in.take();
        }
        in.put(bits);
    }

    // Bit k set for every non-zero coefficient of zigzag positions from..se (se at most 63).
    uint64_t nonZeroFrom(const int16_t* block, int32_t from) const {
        if (from > scan.se) return 0;
        const uint64_t band = (scan.se == 63 ? ~uint64_t{0} : (uint64_t{1} << (scan.se + 1)) - 1) & (~uint64_t{0} << from);
        return zigzag(nonZeroNatural(block)) & band;
    }
    const ZigzagBits& zigzag = zigzagBits();

    // The correction bits of the coefficients at the zigzag positions set in `mask` (all of them
    // non-zero), in zigzag order. A bit adds 2^al away from zero when that bit of the magnitude
    // is still clear; as arithmetic, not as a branch on data that would be mispredicted half
    // the time.
    // The bits stay in registers meanwhile (EntropyReader::Bits).
    void correct(int16_t* block, uint64_t mask, int32_t bit) {
        EntropyReader::Bits bits = in.take();
        while (mask) {
            int16_t& coefficient = block[kZigzagToNatural[std::countr_zero(mask)]];
            mask &= mask - 1;
            const int32_t v = coefficient;
            if (bits.count < 1) in.ensure16(bits);
            const uint32_t b = bits.peek<1>();
            bits.skip(1);
            const int32_t on = static_cast<int32_t>(b & static_cast<uint32_t>((v & bit) == 0));
            const int32_t sign = v >> 31;              // 0 or -1
            const int32_t step = (bit ^ sign) - sign;  // bit or -bit
            coefficient = clamp16(v + (step & -on));
        }
        in.put(bits);
    }

    // The positions that take bits are found from masks of the block's non-zero coefficients,
    // so the walk costs per coefficient with a correction bit, not per position.
    void acRefine(const ProgressiveScanComponent& c, int16_t* block) {
        const int32_t bit = 1 << scan.al;
        int32_t k = scan.ss;
        if (endOfBandRun == 0) {
            // The band's positions; se is at most 63.
            const uint64_t band = (scan.se == 63 ? ~uint64_t{0} : (uint64_t{1} << (scan.se + 1)) - 1);
            // Coefficients this scan makes non-zero lie behind k when the mask is next used.
            const uint64_t nonZero = nonZeroFrom(block, k);
            for (; k <= scan.se; ++k) {
                const int32_t rs = in.decode(*c.ac);
                if (rs < 0) badData(in, "bad AC code");
                int32_t run = rs >> 4;
                const int32_t size = rs & 15;
                int32_t value = 0;
                if (size != 0) {
                    if (size != 1) badData(in, "bad AC refinement code (a new coefficient must be +-1)");
                    value = in.bits(1) ? bit : -bit;
                } else if (run != 15) {
                    // End of band: this block's rest and the run's blocks only get corrections.
                    endOfBandRun = 1 << run;
                    if (run) endOfBandRun += static_cast<int32_t>(in.bits(run));
                    break;
                }
                // Past `run` zero coefficients (correcting the non-zero ones on the way) to the
                // zero that takes the new value; a run of 15 without value skips sixteen zeros.
                // Without that many zeros left, the walk ends past the band.
                const uint64_t fromK = ~uint64_t{0} << k;
                uint64_t zeros = ~nonZero & band & fromK;
                for (; run > 0 && zeros; --run) zeros &= zeros - 1;
                const int32_t target = zeros ? std::countr_zero(zeros) : scan.se + 1;
                const uint64_t belowTarget = target >= 64 ? ~uint64_t{0} : (uint64_t{1} << target) - 1;
                correct(block, nonZero & fromK & belowTarget, bit);
                k = target;
                if (value != 0) {
                    if (k > scan.se) badData(in, "AC coefficient outside the band");
                    block[kZigzagToNatural[k]] = static_cast<int16_t>(value);
                }
            }
        }
        if (endOfBandRun > 0) {
            correct(block, nonZeroFrom(block, k), bit);
            --endOfBandRun;
        }
    }

    void decodeBlock(const ProgressiveScanComponent& c, int16_t* block) {
        if (scan.ss == 0) {
            if (scan.ah == 0) {
                dcFirst(c, block);
            } else {
                dcRefine(block);
            }
        } else if (scan.ah == 0) {
            acFirst(c, block);
        } else {
            acRefine(c, block);
        }
    }
};

}  // namespace

size_t decodeProgressiveScan(ByteSource& source, size_t pos, const ProgressiveScan& scan, DecodeLog& log) {
    ScanDecoder d{EntropyReader(source, pos), scan};
    auto restart = [&] {
        d.endOfBandRun = 0;
        for (const ProgressiveScanComponent& c : scan.components) c.plane->dcPredictor = 0;
    };
    restart();
    auto rowDone = [](int64_t) {};
    // Lost blocks keep what earlier scans gave them.
    auto fill = [](int64_t) {};
    if (scan.components.size() > 1) {
        // Interleaved (DC scans only): MCUs of every component's h x v blocks.
        const int32_t mcusX = scan.mcusX;
        return walkScan(d.in, mcusX, scan.mcusY, scan.restartInterval, log,
                        [&](int64_t mcu) {
                            const int32_t mx = static_cast<int32_t>(mcu % mcusX);
                            const int32_t my = static_cast<int32_t>(mcu / mcusX);
                            for (const ProgressiveScanComponent& c : scan.components)
                                for (int32_t v = 0; v < c.v; ++v)
                                    for (int32_t h = 0; h < c.h; ++h)
                                        d.decodeBlock(c, c.plane->block(mx * c.h + h, my * c.v + v));
                        },
                        fill, rowDone, restart);
    }
    // One component: the blocks that hold image samples, each its own MCU.
    const ProgressiveScanComponent& c = scan.components.front();
    const int32_t bw = c.plane->scanBlocksWide;
    return walkScan(d.in, bw, c.plane->scanBlocksHigh, scan.restartInterval, log,
                    [&](int64_t mcu) {
                        d.decodeBlock(c, c.plane->block(static_cast<int32_t>(mcu % bw), static_cast<int32_t>(mcu / bw)));
                    },
                    fill, rowDone, restart);
}

}  // namespace kelvor::tool
