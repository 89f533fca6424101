// kelvor threshold: the library's in-place thresholds, channel by channel.
#include <algorithm>

#include "command_support.h"
#include "common/tool_error.h"
#include "image/planes.h"
#include "kelvorfuncs.h"

namespace kelvor::tool {
namespace {

const char kHelp[] =
    "usage: kelvor threshold IN OUT [--lt V] [--gt V]\n"
    "\n"
    "Clamps the samples of IN and writes OUT: with --lt V every sample below V becomes V, with\n"
    "--gt V every sample above V becomes V. Give one or both.\n"
    "\n"
    "  --lt V        lower threshold, 0..maxval\n"
    "  --gt V        upper threshold, 0..maxval (8-bit images only)\n"
    "  -v, --verbose print what was done\n"
    "\n"
    "Depths: 8-bit PGM and PPM (channel by channel) for --lt and --gt; 16-bit PGM with samples\n"
    "0..32767 for --lt (the library's 16-bit threshold is signed and less-than only).\n";

int run(const std::vector<std::string>& argv) {
    ParsedArgs args;
    if (!parseCommandArgs(thresholdCommand(), argv, {{"lt", true}, {"gt", true}}, 2, args)) return 0;
    if (!args.has("lt") && !args.has("gt")) throw UsageError("give --lt V, --gt V or both");
    const std::string& inPath = args.positional[0];
    const std::string& outPath = args.positional[1];
    const Image in = loadImage(inPath);
    const int32_t top = in.is16() ? std::min(in.maxval, 32767) : in.maxval;
    const int64_t lt = args.has("lt") ? parseInteger(*args.value("lt"), "--lt", 0, top) : -1;
    const int64_t gt = args.has("gt") ? parseInteger(*args.value("gt"), "--gt", 0, top) : -1;
    const ImageSize size{in.width, in.height};
    Image out;
    if (in.is16()) {
        if (gt >= 0)
            throw ToolError(inPath + ": --gt takes 8-bit images (the library's 16-bit threshold is less-than only)");
        requireSigned16(in, inPath, "the 16-bit threshold");
        Plane16 p = plane16(in);
        checkStatus(nuqiThreshold_LT_16s_C1IR(reinterpret_cast<int16_t*>(p.data()), p.step, size,
                                              static_cast<int16_t>(lt)),
                    "nuqiThreshold_LT_16s_C1IR");
        out = imageFromPlane16(p, in.maxval);
    } else {
        std::vector<Plane8> planes;
        for (int32_t c = 0; c < in.channels; ++c) {
            Plane8 p = extractChannel(in, c);
            if (lt >= 0)
                checkStatus(nuqiThreshold_LT_8u_C1IR(p.data(), p.step, size, static_cast<uint8_t>(lt)),
                            "nuqiThreshold_LT_8u_C1IR");
            if (gt >= 0)
                checkStatus(nuqiThreshold_GT_8u_C1IR(p.data(), p.step, size, static_cast<uint8_t>(gt)),
                            "nuqiThreshold_GT_8u_C1IR");
            planes.push_back(std::move(p));
        }
        out = interleavePlanes(planes, in.maxval);
    }
    saveImage(outPath, out);
    std::string what;
    if (lt >= 0) what += ", samples below " + std::to_string(lt) + " raised to it";
    if (gt >= 0) what += ", samples above " + std::to_string(gt) + " lowered to it";
    report(args, outPath, "threshold: " + inPath + " " + describe(in) + " -> " + outPath + what);
    return 0;
}

}  // namespace

CommandInfo thresholdCommand() { return {"threshold", "clamp samples below or above a threshold", kHelp, run}; }

}  // namespace kelvor::tool
