// kelvor testchart: writes the synthetic chart of image/test_chart.h.
#include "command_support.h"
#include "common/tool_error.h"
#include "image/test_chart.h"

namespace kelvor::tool {
namespace {

// The defaults and limits in this text are repeated as literals in run (1024, 255, 1..65535), so a
// change to one needs the other.
const char kHelp[] =
    "usage: kelvor testchart OUT [--size N | --size WxH] [--colour] [--maxval M]\n"
    "\n"
    "Writes a synthetic test chart: a ramp, gray steps and a zone plate of fine rings whose\n"
    "frequency rises to one cycle per two pixels at its rim, so resize quality can be seen.\n"
    "\n"
    "  --size S     N for an N x N chart, or W x H as \"WxH\" (default 1024)\n"
    "  --colour     a PPM with hue sweep, colour bars and colour ramps (8-bit)\n"
    "  --maxval M   1..65535 (default 255); above 255 the chart is a 16-bit PGM\n"
    "  -q, --quiet    print nothing but warnings and errors (the default)\n"
    "  -v, --verbose  print what was done\n";

// Settles every option before makeTestChart is called, so a usage error costs no chart and writes
// no file.
int run(const std::vector<std::string>& argv) {
    ParsedArgs args;
    if (!parseCommandArgs(testchartCommand(), argv, {{"size", true}, {"colour", false}, {"maxval", true}}, 1, args))
        return 0;
    int32_t width = 1024, height = 1024;
    if (args.has("size")) {
        const std::string s = *args.value("size");
        // Splits at the first lowercase x: "640x480" gives width 640 and height 480, while "512"
        // has none and sets both sides to 512.
        const size_t x = s.find('x');
        if (x == std::string::npos) {
            width = height = static_cast<int32_t>(parseInteger(s, "--size", 1, 65535));
        } else {
            width = static_cast<int32_t>(parseInteger(s.substr(0, x), "--size width", 1, 65535));
            height = static_cast<int32_t>(parseInteger(s.substr(x + 1), "--size height", 1, 65535));
        }
    }
    const int32_t maxval =
        args.has("maxval") ? static_cast<int32_t>(parseInteger(*args.value("maxval"), "--maxval", 1, 65535)) : 255;
    const bool colour = args.has("colour");
    // The default of 255 passes, so --colour alone is accepted; only an explicit larger maxval
    // conflicts.
    if (colour && maxval > 255) throw UsageError("--colour charts are 8-bit: --maxval must be 255 or less");
    requireReadableOutput(width, height, "the chart");
    const std::string& outPath = args.positional[0];
    // The channel count passed here follows --colour: three for a colour chart, one for gray.
    requireOutputName(outPath, OutputFormat::Netpbm, colour ? 3 : 1);
    Image chart = makeTestChart(width, height, maxval, colour);
    saveImage(outPath, chart);
    report(args, outPath, "testchart: " + outPath + " " + describe(chart));
    return 0;
}

}  // namespace

// Stays outside the unnamed namespace because run, defined above, already calls it through its
// header declaration, and other files can link to it.
CommandInfo testchartCommand() { return {"testchart", "write a synthetic test chart", kHelp, run}; }

}  // namespace kelvor::tool
