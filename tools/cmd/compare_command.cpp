// kelvor compare: PSNR and largest difference of two 8-bit images, through the library: both
// channels widened to 16 bits (nuqiConvert_8u16s_C1R), subtracted (nuqiSub_16s_C1RSfs) and
// made non-negative (nuqiAbs_16s_C1IR); a histogram of the differences 0..255
// (nuqiHistogramRange_16s_C1R) then gives the largest one and the sum of squares exactly.
// 16-bit images: their differences reach +-65535, beyond the signed 16-bit subtraction (which
// saturates at 32767), so the tool counts the absolute differences itself, row by row.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "command_support.h"
#include "common/tool_error.h"
#include "image/planes.h"
#include "kelvorfuncs.h"

namespace kelvor::tool {
namespace {

// parseCommandArgs prints this text to standard output when --help is given. The exit statuses it
// promises come from two places: run returns 0 or 1, and the 2 is the failureStatus set in
// compareCommand.
const char kHelp[] =
    "usage: kelvor compare A B [--min-psnr DB] [--max-diff N]\n"
    "\n"
    "Prints the peak signal-to-noise ratio of B against A (10 log10(peak^2 / mean squared\n"
    "difference), over all channels; the peak is the maxval), the largest absolute difference\n"
    "and the mean absolute difference. At most one of A and B may be '-' (standard input).\n"
    "\n"
    "  --min-psnr DB  differ (exit status 1) below this PSNR\n"
    "  --max-diff N   differ (exit status 1) when a sample differs by more than N\n"
    "  -q, -v         accepted as by the other commands; the results are printed either way\n"
    "\n"
    "Exit status: 0 the images are within the limits given (without limits: any two images\n"
    "that can be compared); 1 they differ more than --min-psnr or --max-diff allow; 2 an image\n"
    "cannot be read, the images cannot be compared, or the arguments are wrong.\n"
    "\n"
    "Depths: 8-bit PGM and PPM, 16-bit PGM; A and B must have the same size, channels and\n"
    "maxval (the same samples under different maxvals are different levels).\n";

// One bin for each possible absolute difference, 0..65535, so both depths fill the same table and
// run derives every figure from it in one pass. 8-bit images touch only the first 256 bins.
// `samples` counts each channel's sample separately and is the divisor of both means.
struct DiffHistogram {
    std::vector<int64_t> counts = std::vector<int64_t>(65536);
    int64_t samples = 0;
};

// Compares the sample arrays index by index, with no regard to rows. b is read up to a's count, so
// run must have matched size and channels first.
void addSixteenBit(const Image& a, const Image& b, DiffHistogram& h) {
    const size_t n = a.samples16.size();
    for (size_t i = 0; i < n; ++i) {
        // Widened to 32 bits before subtracting: 0 against 65535 gives -65535, which is then
        // counted in bin 65535.
        const int32_t d = int32_t{a.samples16[i]} - int32_t{b.samples16[i]};
        ++h.counts[static_cast<size_t>(d < 0 ? -d : d)];
    }
    h.samples += static_cast<int64_t>(n);
}

// Adds one channel's differences to h, so calling it for each channel pools them all. Both planes
// must have the same size, since a's size governs every library call.
void addChannel(const Plane8& a, const Plane8& b, DiffHistogram& h) {
    const ImageSize size{a.width, a.height};
    Plane<int16_t> wa = makePlane<int16_t>(a.width, a.height), wb = makePlane<int16_t>(a.width, a.height);
    checkStatus(nuqiConvert_8u16s_C1R(a.data(), a.step, wa.data(), wa.step, size), "nuqiConvert_8u16s_C1R");
    checkStatus(nuqiConvert_8u16s_C1R(b.data(), b.step, wb.data(), wb.step, size), "nuqiConvert_8u16s_C1R");
    // Differences of 8-bit values fit 16 bits exactly with scale factor 0.
    checkStatus(nuqiSub_16s_C1IRSfs(wa.data(), wa.step, wb.data(), wb.step, size, 0), "nuqiSub_16s_C1IRSfs");
    // The in-place subtraction left its result in wb. Dropping the sign here makes the order of
    // the operands irrelevant.
    checkStatus(nuqiAbs_16s_C1IR(wb.data(), wb.step, size), "nuqiAbs_16s_C1IR");
    // 257 bounds delimit 256 bins one value wide: bin i holds i up to but not including i + 1, so
    // the bound 256 is what gives a difference of 255 its own bin.
    int32_t levels[257];
    for (int32_t i = 0; i <= 256; ++i) levels[i] = i;
    int32_t counts[256];
    checkStatus(nuqiHistogramRange_16s_C1R(wb.data(), wb.step, size, counts, levels, 257),
                "nuqiHistogramRange_16s_C1R");
    for (int i = 0; i < 256; ++i) h.counts[i] += counts[i];
    h.samples += static_cast<int64_t>(a.width) * a.height;
}

int run(const std::vector<std::string>& argv) {
    ParsedArgs args;
    if (!parseCommandArgs(compareCommand(), argv, {{"min-psnr", true}, {"max-diff", true}}, 2, args)) return 0;
    // Without the option the limit is -1 dB, which no pair falls below: while samples stay within
    // the maxval, the mean squared difference is at most peak^2 and the PSNR at least 0.
    const double minPsnr = args.has("min-psnr") ? parseDouble(*args.value("min-psnr"), "--min-psnr") : -1.0;
    const int64_t maxDiff =
        args.has("max-diff") ? parseInteger(*args.value("max-diff"), "--max-diff", 0, 65535) : 65535;
    // Checked before loading, because the first load would consume the stream that the second
    // needs.
    if (args.positional[0] == "-" && args.positional[1] == "-")
        throw UsageError("standard input given twice: at most one of A and B can be '-'");
    const Image a = loadImage(args.positional[0]);
    const Image b = loadImage(args.positional[1]);
    if (a.width != b.width || a.height != b.height || a.channels != b.channels || a.is16() != b.is16())
        throw ToolError("the images differ in size, channels or depth: " + describe(a) + " and " + describe(b));
    if (a.maxval != b.maxval)
        throw ToolError("the images differ in maxval, " + std::to_string(a.maxval) + " and " + std::to_string(b.maxval) +
                        ", so equal samples stand for different levels");

    DiffHistogram h;
    if (a.is16()) {
        addSixteenBit(a, b, h);
    } else {
        for (int32_t c = 0; c < a.channels; ++c) addChannel(extractChannel(a, c), extractChannel(b, c), h);
    }
    const double peak = static_cast<double>(a.maxval);
    int32_t largest = 0;
    double squares = 0.0, absolute = 0.0;
    for (int32_t d = 0; d < 65536; ++d) {
        // Bins are visited in ascending order, so the last non-empty one leaves the largest
        // difference.
        if (h.counts[d]) largest = d;
        // The count is converted first, so the whole product is computed in double; d * d alone
        // would overflow 32 bits from d = 46341.
        squares += static_cast<double>(h.counts[d]) * d * d;
        absolute += static_cast<double>(h.counts[d]) * d;
    }
    const double mse = squares / static_cast<double>(h.samples);
    // Example: maxval 255 and four samples, one of them off by 2, give squares 4, mse 1 and 10
    // log10(65025) = 48.13 dB. Identical images have mse 0 and take infinity instead of dividing
    // by it.
    const double psnr = mse > 0.0 ? 10.0 * std::log10(peak * peak / mse) : INFINITY;
    if (std::isinf(psnr)) {
        std::printf("identical: PSNR inf dB, max difference 0 over %lld samples\n", static_cast<long long>(h.samples));
    } else {
        const std::string peakNote = a.maxval != 255 ? " (peak " + std::to_string(a.maxval) + ")" : "";
        std::printf("PSNR %.2f dB%s, max difference %d, mean absolute difference %.3f over %lld samples\n", psnr,
                    peakNote.c_str(), largest, absolute / static_cast<double>(h.samples),
                    static_cast<long long>(h.samples));
    }
    // Both limits are inclusive: a difference equal to --max-diff passes. The figures are already
    // on standard output by now, and only this verdict goes to standard error.
    if (psnr < minPsnr || largest > maxDiff) {
        std::fprintf(stderr, "kelvor compare: the images differ more than allowed\n");
        return 1;
    }
    return 0;
}

}  // namespace

CommandInfo compareCommand() { return {"compare", "PSNR and largest difference of two images", kHelp, run, 2}; }

}  // namespace kelvor::tool
