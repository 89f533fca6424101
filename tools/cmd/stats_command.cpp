// kelvor stats: extremes, a histogram over caller-given levels and an optional range count,
// all computed by the library. 8-bit channels use nuqiMinMax_8u_C1R and nuqiCountInRange_8u_C1R
// and, widened by nuqiConvert_8u16s_C1R, nuqiHistogramRange_16s_C1R. 16-bit images have no
// extremes export: their minimum and maximum come from a histogram with one bin per value.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "command_support.h"
#include "common/tool_error.h"
#include "image/planes.h"
#include "kelvorfuncs.h"

namespace kelvor::tool {
namespace {

const char kHelp[] =
    "usage: kelvor stats IN [--levels \"L0 L1 ...\" | --bins N] [--count LO,HI]\n"
    "\n"
    "Prints the size, minimum, maximum and a histogram of IN (per channel for PPM). Bin k\n"
    "counts the samples v with L(k) <= v < L(k+1).\n"
    "\n"
    "  --levels L     two or more bin boundaries (integers, spaces or commas between them)\n"
    "  --bins N       N equal bins from 0 to maxval (default 8)\n"
    "  --count LO,HI  also count the samples from LO to HI, both included\n"
    "\n"
    "Depths: 8-bit PGM and PPM; 16-bit PGM with samples 0..32767 (the library's histogram is\n"
    "signed 16-bit).\n";

std::vector<int32_t> histogram(const Plane<int16_t>& p, const std::vector<int32_t>& levels) {
    std::vector<int32_t> counts(levels.size() - 1);
    checkStatus(nuqiHistogramRange_16s_C1R(p.data(), p.step, {p.width, p.height}, counts.data(), levels.data(),
                                           static_cast<int32_t>(levels.size())),
                "nuqiHistogramRange_16s_C1R");
    return counts;
}

Plane<int16_t> widen(const Plane8& p) {
    Plane<int16_t> w = makePlane<int16_t>(p.width, p.height);
    checkStatus(nuqiConvert_8u16s_C1R(p.data(), p.step, w.data(), w.step, {p.width, p.height}),
                "nuqiConvert_8u16s_C1R");
    return w;
}

// Minimum and maximum of samples 0..top from a histogram with one bin per value.
std::pair<int32_t, int32_t> extremesByHistogram(const Plane<int16_t>& p, int32_t top) {
    std::vector<int32_t> levels(static_cast<size_t>(top) + 2);
    for (size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<int32_t>(i);
    const std::vector<int32_t> counts = histogram(p, levels);
    int32_t lo = 0, hi = top;
    while (lo < top && counts[lo] == 0) ++lo;
    while (hi > 0 && counts[hi] == 0) --hi;
    return {lo, hi};
}

int run(const std::vector<std::string>& argv) {
    ParsedArgs args;
    if (!parseCommandArgs(statsCommand(), argv, {{"levels", true}, {"bins", true}, {"count", true}}, 1, args))
        return 0;
    if (args.has("levels") && args.has("bins")) throw UsageError("give --levels or --bins, not both");
    const std::string& inPath = args.positional[0];
    const Image in = loadImage(inPath);
    const int32_t top = in.is16() ? std::min(in.maxval, 32767) : in.maxval;

    std::vector<int32_t> levels;
    if (args.has("levels")) {
        for (int64_t v : parseIntegerList(*args.value("levels"), "a level", INT32_MIN, INT32_MAX))
            levels.push_back(static_cast<int32_t>(v));
        if (levels.size() < 2) throw UsageError("--levels needs at least two boundaries");
    } else {
        const int64_t bins = args.has("bins") ? parseInteger(*args.value("bins"), "--bins", 1, int64_t{top} + 1) : 8;
        // Boundaries round(k * (top + 1) / bins): the last one is top + 1, so every value counts.
        for (int64_t k = 0; k <= bins; ++k)
            levels.push_back(static_cast<int32_t>((k * (top + 1) * 2 + bins) / (2 * bins)));
    }
    int64_t countLo = -1, countHi = -1;
    if (args.has("count")) {
        const std::vector<int64_t> r = parseIntegerList(*args.value("count"), "--count", 0, top);
        if (r.size() != 2) throw UsageError("--count takes two numbers, LO,HI");
        if (r[0] > r[1]) throw UsageError("--count LO,HI needs LO <= HI");
        countLo = r[0];
        countHi = r[1];
    }
    if (in.is16()) requireSigned16(in, inPath, "the 16-bit histogram");

    std::printf("%s: %s\n", inPath.c_str(), describe(in).c_str());
    static const char* const kChannelNames[3] = {"red", "green", "blue"};
    const double total = static_cast<double>(in.width) * in.height;
    for (int32_t c = 0; c < in.channels; ++c) {
        const std::string indent = in.channels == 1 ? "  " : "    ";
        if (in.channels == 3) std::printf("  %s:\n", kChannelNames[c]);
        Plane<int16_t> wide;
        int32_t lo, hi;
        int64_t inRange = -1;
        if (in.is16()) {
            // Samples 0..32767 have the same bits as signed 16-bit values.
            wide = makePlane<int16_t>(in.width, in.height);
            for (int32_t y = 0; y < in.height; ++y)
                std::memcpy(wide.row(y), in.samples16.data() + static_cast<size_t>(y) * in.width,
                            static_cast<size_t>(in.width) * 2);
            std::tie(lo, hi) = extremesByHistogram(wide, top);
            if (countLo >= 0)
                inRange = histogram(wide, {static_cast<int32_t>(countLo), static_cast<int32_t>(countHi + 1)})[0];
        } else {
            const Plane8 p = extractChannel(in, c);
            uint8_t mn = 0, mx = 0;
            checkStatus(nuqiMinMax_8u_C1R(p.data(), p.step, {p.width, p.height}, &mn, &mx), "nuqiMinMax_8u_C1R");
            lo = mn;
            hi = mx;
            if (countLo >= 0) {
                int32_t n = 0;
                checkStatus(nuqiCountInRange_8u_C1R(p.data(), p.step, {p.width, p.height}, &n,
                                                    static_cast<uint8_t>(countLo), static_cast<uint8_t>(countHi)),
                            "nuqiCountInRange_8u_C1R");
                inRange = n;
            }
            wide = widen(p);
        }
        std::printf("%smin %d, max %d\n", indent.c_str(), lo, hi);
        const std::vector<int32_t> counts = histogram(wide, levels);
        std::printf("%shistogram over %zu levels:\n", indent.c_str(), levels.size());
        for (size_t k = 0; k + 1 < levels.size(); ++k) {
            const std::string bin = "[" + std::to_string(levels[k]) + ", " + std::to_string(levels[k + 1]) + ")";
            std::printf("%s  %-16s %10d  %6.2f%%\n", indent.c_str(), bin.c_str(), counts[k], 100.0 * counts[k] / total);
        }
        if (inRange >= 0)
            std::printf("%ssamples in [%" PRId64 ", %" PRId64 "]: %" PRId64 "\n", indent.c_str(), countLo, countHi,
                        inRange);
    }
    return 0;
}

}  // namespace

CommandInfo statsCommand() { return {"stats", "minimum, maximum, histogram and range count", kHelp, run}; }

}  // namespace kelvor::tool
