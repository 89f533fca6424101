// kelvor resize: nuqiResize_8u_C1R per channel of an 8-bit image, nuqiResize_16u_C1R for 16-bit
// gray. The output size is the one the library derives from the factors, trunc(size * factor
// + 1e-7) and at least 1, so the whole destination is written; for a size asked in pixels the
// factors come from kelvorResizeFactor, which lands on that size.
#include <algorithm>
#include <cmath>

#include "command_support.h"
#include "common/tool_error.h"
#include "image/planes.h"
#include "kelvorfuncs.h"
#include "sizing/resize_factor.h"

namespace kelvor::tool {
namespace {

// The option names and methods listed here are matched by hand in run(), so both have to change
// together.
const char kHelp[] =
    "usage: kelvor resize IN OUT (--scale F [--scale-y F] | --size WxH | --width W | --height H)\n"
    "                    [--method nearest|linear|cubic|super]\n"
    "\n"
    "Resizes IN and writes OUT. By factors: the output is trunc(width * F + 1e-7) by\n"
    "trunc(height * Fy + 1e-7) pixels, at least 1x1. By size: the factors are chosen so that\n"
    "the output has exactly the size asked for. Interpolation aligns the corners of the image.\n"
    "\n"
    "  --scale F     horizontal factor (and vertical one unless --scale-y is given), above 0\n"
    "  --scale-y F   vertical factor, above 0\n"
    "  --size WxH    output of W x H pixels\n"
    "  --width W     output W pixels wide, the height keeping the aspect ratio (rounded)\n"
    "  --height H    output H pixels high, the width keeping the aspect ratio (rounded)\n"
    "  --method M    nearest, linear (default), cubic, or super (area average; shrinking only,\n"
    "                both factors below 1)\n"
    "  -q, --quiet   print nothing but warnings and errors (the default)\n"
    "  -v, --verbose print what was done\n"
    "\n"
    "The output may not exceed what the tool reads: 16777216 pixels a side, 2^30 pixels.\n"
    "\n"
    "Depths: 8-bit PGM and PPM (each channel of a PPM is resized on its own), 16-bit PGM\n"
    "(unsigned samples, any maxval).\n";

// A side of an output size asked for: 1 to the tool's largest dimension.
int32_t parseSide(const std::string& text, const char* what) {
    return static_cast<int32_t>(parseInteger(text, what, 1, kMaxDimension));
}

// The other side of a size, keeping the aspect ratio: round(other * side / given), at least 1.
int32_t keepAspect(int32_t other, int32_t side, int32_t given) {
    // Adding given to the doubled product rounds to nearest in whole numbers. A 3x2 image made 100
    // wide gets (2*2*100 + 3) / 6 = 67 rows, for an exact 66.67. The 64-bit product leaves room
    // for the largest sides.
    const int64_t n = (2 * int64_t{other} * side + given) / (2 * int64_t{given});
    // A very flat image can round to 0: 1000x1 made 10 wide gives 1020 / 2000 = 0, raised to 1
    // here. At either bound the aspect ratio is no longer kept.
    return static_cast<int32_t>(std::clamp<int64_t>(n, 1, kMaxDimension));
}

// Factors and size have to agree, as both go to the library. With --scale the size follows from
// the factors; with the other options the factors follow from the size.
struct Plan {
    double xFactor = 0, yFactor = 0;
    int32_t outW = 0, outH = 0;
};

// The factors and output size from the options, for an input of width x height.
Plan planResize(const ParsedArgs& args, int32_t width, int32_t height) {
    Plan p;
    if (args.has("scale")) {
        p.xFactor = parseDouble(*args.value("scale"), "--scale");
        p.yFactor = args.has("scale-y") ? parseDouble(*args.value("scale-y"), "--scale-y") : p.xFactor;
        // Written as a negated comparison so that NaN, which compares false with everything, is
        // refused too.
        if (!(p.xFactor > 0.0) || !(p.yFactor > 0.0)) throw UsageError("scale factors must be above 0");
        const int64_t w = kelvorResizedSize(width, p.xFactor), h = kelvorResizedSize(height, p.yFactor);
        // -1: beyond 2^30, which the check below refuses as well.
        const int64_t huge = int64_t{1} << 31;
        // A negative size is replaced by 2^31 so that it fails the limit instead of being raised
        // to 1. A true 0 does become 1: width 3 at factor 0.1 truncates to 0.
        requireReadableOutput(w < 0 ? huge : std::max<int64_t>(1, w), h < 0 ? huge : std::max<int64_t>(1, h),
                              "the output");
        // The narrowing casts rely on the check above having refused anything too large.
        p.outW = static_cast<int32_t>(std::max<int64_t>(1, w));
        p.outH = static_cast<int32_t>(std::max<int64_t>(1, h));
        return p;
    }
    if (args.has("size")) {
        const std::string s = *args.value("size");
        // The split is at the first x; everything after it is parsed as the height.
        const size_t x = s.find('x');
        if (x == std::string::npos) throw UsageError("--size takes WxH, e.g. 640x480");
        p.outW = parseSide(s.substr(0, x), "--size width");
        p.outH = parseSide(s.substr(x + 1), "--size height");
    } else if (args.has("width")) {
        p.outW = parseSide(*args.value("width"), "--width");
        p.outH = keepAspect(height, p.outW, width);
    } else {
        // Only --height is left here, because run() has made sure that exactly one of the four
        // size options was given.
        p.outH = parseSide(*args.value("height"), "--height");
        p.outW = keepAspect(width, p.outH, height);
    }
    // Two sides can each be within the limit while their product is too many pixels, so the pair
    // is checked again.
    requireReadableOutput(p.outW, p.outH, "the output");
    // Taken from the rounded sizes, so the two factors can differ a little even when the aspect
    // ratio is kept: 3x2 to 100x67 gives about 33.33 and 33.5.
    p.xFactor = kelvorResizeFactor(width, p.outW);
    p.yFactor = kelvorResizeFactor(height, p.outH);
    return p;
}

// Refuses bad option combinations before loading the image, then plans the size, resizes each
// channel with the same factors and saves the result.
int run(const std::vector<std::string>& argv) {
    ParsedArgs args;
    if (!parseCommandArgs(resizeCommand(), argv,
                          {{"scale", true}, {"scale-y", true}, {"size", true}, {"width", true}, {"height", true},
                           {"method", true}},
                          2, args))
        return 0;
    // --scale-y is not counted, since it only refines --scale; the check further down ties it to
    // that option.
    const int given = int{args.has("scale")} + int{args.has("size")} + int{args.has("width")} + int{args.has("height")};
    if (given == 0) throw UsageError("give --scale, --size, --width or --height");
    if (given > 1) throw UsageError("give only one of --scale, --size, --width and --height");
    if (args.has("scale-y") && !args.has("scale")) throw UsageError("--scale-y goes with --scale");
    const std::string method = args.value("method").value_or("linear");
    // Has no initial value: each branch below either sets it or throws, and a new method must do
    // the same.
    Interpolation interpolation;
    if (method == "nearest") {
        interpolation = InterpolationNearest;
    } else if (method == "linear") {
        interpolation = InterpolationLinear;
    } else if (method == "cubic") {
        interpolation = InterpolationCubic;
    } else if (method == "super") {
        interpolation = InterpolationSuper;
    } else {
        throw UsageError("unknown --method '" + method + "' (nearest, linear, cubic or super)");
    }
    // With --scale the factors are known from the options alone, so this is refused before the
    // input is read.
    if (method == "super" && args.has("scale")) {
        const double fx = parseDouble(*args.value("scale"), "--scale");
        const double fy = args.has("scale-y") ? parseDouble(*args.value("scale-y"), "--scale-y") : fx;
        if (!(fx < 1.0) || !(fy < 1.0)) throw UsageError("--method super only shrinks: both factors must be below 1");
    }

    const std::string& inPath = args.positional[0];
    const std::string& outPath = args.positional[1];
    requireOutputName(outPath, OutputFormat::Netpbm);
    const Image in = loadImage(inPath);
    const Plan plan = planResize(args, in.width, in.height);
    // For --size, --width and --height the factors depend on the input's dimensions, so the
    // shrink-only rule can be tested only now.
    if (interpolation == InterpolationSuper && (!(plan.xFactor < 1.0) || !(plan.yFactor < 1.0)))
        throw UsageError("--method super only shrinks: the output must be smaller than " + std::to_string(in.width) +
                         "x" + std::to_string(in.height) + " in both directions");
    const double xFactor = plan.xFactor, yFactor = plan.yFactor;
    const int32_t outW = plan.outW, outH = plan.outH;
    const ImageSize srcSize{in.width, in.height};
    // The source region is the whole image, with no cropping.
    const ImageRect srcRoi{0, 0, in.width, in.height};
    const ImageSize dstSize{outW, outH};

    Image out;
    if (in.is16()) {
        const Plane16 src = plane16(in);
        Plane16 dst = makePlane<uint16_t>(outW, outH);
        checkStatus(nuqiResize_16u_C1R(src.data(), srcSize, src.step, srcRoi, dst.data(), dst.step, dstSize, xFactor,
                                       yFactor, interpolation),
                    "nuqiResize_16u_C1R");
        // The input's maxval is carried over, so the samples keep their scale.
        out = imageFromPlane16(dst, in.maxval);
    } else {
        std::vector<Plane8> planes;
        // The source plane is freed at the end of each turn, so only one is held at a time while
        // the resized planes gather for interleaving.
        for (int32_t c = 0; c < in.channels; ++c) {
            const Plane8 src = extractChannel(in, c);
            Plane8 dst = makePlane<uint8_t>(outW, outH);
            // Every channel gets the same factors and destination size, so the planes match when
            // they are interleaved.
            checkStatus(nuqiResize_8u_C1R(src.data(), srcSize, src.step, srcRoi, dst.data(), dst.step, dstSize,
                                          xFactor, yFactor, interpolation),
                        "nuqiResize_8u_C1R");
            planes.push_back(std::move(dst));
        }
        out = interleavePlanes(planes, in.maxval);
    }
    // Reached only when every library call passed its status check, so a failed resize writes no
    // output.
    saveImage(outPath, out);
    char factors[64];
    std::snprintf(factors, sizeof factors, "x%.9g y%.9g", xFactor, yFactor);
    report(args, outPath,
           "resize: " + inPath + " " + describe(in) + " -> " + outPath + " " + std::to_string(outW) + "x" +
               std::to_string(outH) + " (" + method + ", " + factors + ")");
    return 0;
}

}  // namespace

// run() calls this too, so that the argument parser gets the same name and help text as the
// command list.
CommandInfo resizeCommand() {
    return {"resize", "resize by nearest, linear, cubic or super-sampling interpolation", kHelp, run};
}

}  // namespace kelvor::tool
