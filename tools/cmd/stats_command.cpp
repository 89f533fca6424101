// kelvor stats: extremes, a histogram over caller-given levels and an optional range count,
// all computed by the library a band of rows at a time (sample_bands.h). 8-bit channels use
// nuqiMinMax_8u_C1R and nuqiCountInRange_8u_C1R and, widened by nuqiConvert_8u16s_C1R,
// nuqiHistogramRange_16s_C1R; 16-bit samples go to that histogram alone. The bands' counts
// add up to the whole image's: each counts its own rows.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "command_support.h"
#include "sample_bands.h"
#include "common/tool_error.h"

namespace kelvor::tool {
namespace {

const char kHelp[] =
    "usage: kelvor stats IN [--levels \"L0 L1 ...\" | --bins N] [--count LO,HI]\n"
    "\n"
    "Prints the size, minimum, maximum and a histogram of IN (per channel for PPM). Bin k\n"
    "counts the samples v with L(k) <= v < L(k+1).\n"
    "\n"
    "  --levels L     two or more increasing bin boundaries (integers, spaces or commas\n"
    "                 between them)\n"
    "  --bins N       N equal bins covering 0..maxval (default 8); the last boundary is maxval + 1\n"
    "  --count LO,HI  also count the samples from LO to HI, both included\n"
    "  -q, -v         accepted as by the other commands; the results are printed either way\n"
    "\n"
    "Depths: 8-bit PGM and PPM; 16-bit PGM, any maxval up to 65535.\n";

int run(const std::vector<std::string>& argv) {
    ParsedArgs args;
    if (!parseCommandArgs(statsCommand(), argv, {{"levels", true}, {"bins", true}, {"count", true}}, 1, args))
        return 0;
    if (args.has("levels") && args.has("bins")) throw UsageError("give --levels or --bins, not both");
    const std::string& inPath = args.positional[0];
    // A Netpbm or PNG file is read a band of rows at a time; an interlaced PNG file comes whole.
    Image in;
    std::unique_ptr<RowSource16> rows16;
    const std::unique_ptr<RowSource> rows = openImageRows(inPath, in, rows16);
    const int32_t top = in.maxval;

    std::vector<int32_t> levels;
    if (args.has("levels")) {
        for (int64_t v : parseIntegerList(*args.value("levels"), "a level", INT32_MIN, INT32_MAX))
            levels.push_back(static_cast<int32_t>(v));
        if (levels.size() < 2) throw UsageError("--levels needs at least two boundaries");
        for (size_t k = 1; k < levels.size(); ++k)
            if (levels[k] <= levels[k - 1])
                throw UsageError("--levels must increase, but " + std::to_string(levels[k]) + " follows " +
                                 std::to_string(levels[k - 1]));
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

    std::vector<ChannelStats> stats;
    if (in.is16()) {
        ImageRows16 whole(in);
        stats = statsBands(in, rows16 ? *rows16 : static_cast<RowSource16&>(whole), bandRowsFor(in), levels, countLo,
                           countHi);
    } else {
        ImageRows whole(in);
        stats = statsBands(in, rows ? *rows : static_cast<RowSource&>(whole), bandRowsFor(in), levels, countLo,
                           countHi);
    }

    std::printf("%s: %s\n", inPath.c_str(), describe(in).c_str());
    static const char* const kChannelNames[3] = {"red", "green", "blue"};
    const double total = static_cast<double>(in.width) * in.height;
    for (int32_t c = 0; c < in.channels; ++c) {
        const ChannelStats& s = stats[static_cast<size_t>(c)];
        const std::string indent = in.channels == 1 ? "  " : "    ";
        if (in.channels == 3) std::printf("  %s:\n", kChannelNames[c]);
        std::printf("%smin %d, max %d\n", indent.c_str(), s.lo, s.hi);
        std::printf("%shistogram in %zu bin%s:\n", indent.c_str(), levels.size() - 1, levels.size() == 2 ? "" : "s");
        for (size_t k = 0; k + 1 < levels.size(); ++k) {
            const std::string bin = "[" + std::to_string(levels[k]) + ", " + std::to_string(levels[k + 1]) + ")";
            std::printf("%s  %-16s %10" PRId64 "  %6.2f%%\n", indent.c_str(), bin.c_str(), s.counts[k],
                        100.0 * static_cast<double>(s.counts[k]) / total);
        }
        if (s.inRange >= 0)
            std::printf("%ssamples in [%" PRId64 ", %" PRId64 "]: %" PRId64 "\n", indent.c_str(), countLo, countHi,
                        s.inRange);
    }
    return 0;
}

}  // namespace

CommandInfo statsCommand() { return {"stats", "minimum, maximum, histogram and range count", kHelp, run}; }

}  // namespace kelvor::tool
