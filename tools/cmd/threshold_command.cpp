// kelvor threshold: the library's in-place thresholds. 8-bit images go a band of rows at a time
// (sample_bands.h), every channel at once since all take the same levels. The 16-bit one is
// signed and less-than only; unsigned samples reach it in two exact forms: offset, v - 32768
// (0..65535 to -32768..32767, order kept) for --lt, and mirrored, 32767 - v (order reversed,
// so "above V" becomes "below 32767 - V") for --gt.
#include <algorithm>

#include "command_support.h"
#include "common/file_io.h"
#include "image/pnm.h"
#include "sample_bands.h"
#include "common/tool_error.h"
#include "image/planes.h"
#include "kelvorfuncs.h"

namespace kelvor::tool {
namespace {

const char kHelp[] =
    "usage: kelvor threshold IN OUT [--lt V] [--gt V]\n"
    "\n"
    "Clamps the samples of IN and writes OUT: with --lt V every sample below V becomes V, with\n"
    "--gt V every sample above V becomes V. Give one or both (--lt at most --gt).\n"
    "\n"
    "  --lt V        lower threshold, 0..maxval\n"
    "  --gt V        upper threshold, 0..maxval\n"
    "  -q, --quiet   print nothing but warnings and errors (the default)\n"
    "  -v, --verbose print what was done\n"
    "\n"
    "Depths: 8-bit PGM and PPM (channel by channel), 16-bit PGM (any maxval up to 65535).\n";

// Maps every sample v of the plane to (k - v) or (v ^ 0x8000) as 16 bits: `mirror` chooses.
// Both are their own inverse (k = 32767 here), so the same call maps back.
void remap(Plane16& p, bool mirror) {
    for (int32_t y = 0; y < p.height; ++y) {
        uint16_t* r = p.row(y);
        if (mirror) {
            for (int32_t x = 0; x < p.width; ++x) r[x] = static_cast<uint16_t>(32767u - r[x]);
        } else {
            for (int32_t x = 0; x < p.width; ++x) r[x] = static_cast<uint16_t>(r[x] ^ 0x8000u);
        }
    }
}

// The library's less-than threshold on the plane's samples seen as signed.
void thresholdBelow(Plane16& p, int32_t level) {
    checkStatus(nuqiThreshold_LT_16s_C1IR(reinterpret_cast<int16_t*>(p.data()), p.step, {p.width, p.height},
                                          static_cast<int16_t>(level)),
                "nuqiThreshold_LT_16s_C1IR");
}

size_t rowBytesOf(const Image& image) {
    return static_cast<size_t>(image.width) * static_cast<size_t>(image.channels);
}

int run(const std::vector<std::string>& argv) {
    ParsedArgs args;
    if (!parseCommandArgs(thresholdCommand(), argv, {{"lt", true}, {"gt", true}}, 2, args)) return 0;
    if (!args.has("lt") && !args.has("gt")) throw UsageError("give --lt V, --gt V or both");
    const std::string& inPath = args.positional[0];
    const std::string& outPath = args.positional[1];
    requireOutputName(outPath, OutputFormat::Netpbm);
    // An 8-bit Netpbm or PNG file is read a band of rows at a time; other inputs come whole.
    Image in;
    const std::unique_ptr<RowSource> rows = openImageRows(inPath, in);
    const int32_t top = in.maxval;
    const int64_t lt = args.has("lt") ? parseInteger(*args.value("lt"), "--lt", 0, top) : -1;
    const int64_t gt = args.has("gt") ? parseInteger(*args.value("gt"), "--gt", 0, top) : -1;
    if (lt >= 0 && gt >= 0 && lt > gt)
        throw UsageError("--lt " + std::to_string(lt) + " is above --gt " + std::to_string(gt) +
                         ", which would make every sample " + std::to_string(gt) + " (--lt must not exceed --gt)");
    if (in.is16()) {
        Plane16 p = plane16(in);
        if (lt >= 0) {
            remap(p, false);
            thresholdBelow(p, static_cast<int32_t>(lt) - 32768);
            remap(p, false);
        }
        if (gt >= 0) {
            remap(p, true);
            thresholdBelow(p, 32767 - static_cast<int32_t>(gt));
            remap(p, true);
        }
        Image out = imageFromPlane16(p, in.maxval);
        saveImage(outPath, out);
    } else {
        // Band by band into the output, which takes its name only once complete: an input
        // refused on the way (a short raster) leaves the target as it was.
        ImageRows whole(in);
        ImageWriter out(outPath, in);
        thresholdBands(in, rows ? *rows : static_cast<RowSource&>(whole), bandRowsFor(rowBytesOf(in)), lt, gt,
                       [&out](const uint8_t* samples, size_t size) { out.write(samples, size); });
        out.commit();
    }
    std::string what;
    if (lt >= 0) what += ", samples below " + std::to_string(lt) + " raised to it";
    if (gt >= 0) what += ", samples above " + std::to_string(gt) + " lowered to it";
    report(args, outPath, "threshold: " + inPath + " " + describe(in) + " -> " + outPath + what);
    return 0;
}

}  // namespace

CommandInfo thresholdCommand() { return {"threshold", "clamp samples below or above a threshold", kHelp, run}; }

}  // namespace kelvor::tool
