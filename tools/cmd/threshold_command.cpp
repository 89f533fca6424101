// kelvor threshold: the library's in-place thresholds, a band of rows at a time
// (sample_bands.h): 8-bit images every channel at once since all take the same levels, 16-bit
// ones through the signed less-than export.
#include <algorithm>

#include "command_support.h"
#include "sample_bands.h"
#include "common/tool_error.h"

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

int run(const std::vector<std::string>& argv) {
    ParsedArgs args;
    if (!parseCommandArgs(thresholdCommand(), argv, {{"lt", true}, {"gt", true}}, 2, args)) return 0;
    if (!args.has("lt") && !args.has("gt")) throw UsageError("give --lt V, --gt V or both");
    const std::string& inPath = args.positional[0];
    const std::string& outPath = args.positional[1];
    requireOutputName(outPath, OutputFormat::Netpbm);
    // A Netpbm or PNG file is read a band of rows at a time; an interlaced PNG file comes whole.
    Image in;
    std::unique_ptr<RowSource16> rows16;
    const std::unique_ptr<RowSource> rows = openImageRows(inPath, in, rows16);
    const int32_t top = in.maxval;
    const int64_t lt = args.has("lt") ? parseInteger(*args.value("lt"), "--lt", 0, top) : -1;
    const int64_t gt = args.has("gt") ? parseInteger(*args.value("gt"), "--gt", 0, top) : -1;
    if (lt >= 0 && gt >= 0 && lt > gt)
        throw UsageError("--lt " + std::to_string(lt) + " is above --gt " + std::to_string(gt) +
                         ", which would make every sample " + std::to_string(gt) + " (--lt must not exceed --gt)");
    // Band by band into the output, which takes its name only once complete: an input refused
    // on the way (a short raster) leaves the target as it was.
    ImageWriter out(outPath, in);
    if (in.is16()) {
        ImageRows16 whole(in);
        thresholdBands(in, rows16 ? *rows16 : static_cast<RowSource16&>(whole), bandRowsFor(in), lt, gt,
                       [&out](const uint16_t* samples, size_t count) { out.write(samples, count); });
    } else {
        ImageRows whole(in);
        thresholdBands(in, rows ? *rows : static_cast<RowSource&>(whole), bandRowsFor(in), lt, gt,
                       [&out](const uint8_t* samples, size_t size) { out.write(samples, size); });
    }
    out.commit();
    std::string what;
    if (lt >= 0) what += ", samples below " + std::to_string(lt) + " raised to it";
    if (gt >= 0) what += ", samples above " + std::to_string(gt) + " lowered to it";
    report(args, outPath, "threshold: " + inPath + " " + describe(in) + " -> " + outPath + what);
    return 0;
}

}  // namespace

CommandInfo thresholdCommand() { return {"threshold", "clamp samples below or above a threshold", kHelp, run}; }

}  // namespace kelvor::tool
