// kelvor resize: nuqiResize_8u_C1R per channel of an 8-bit image, nuqiResize_16u_C1R for 16-bit
// gray. The output size is the one the library derives from the factors, trunc(size * factor
// + 1e-7) and at least 1, so the whole destination is written.
#include <cmath>

#include "command_support.h"
#include "common/tool_error.h"
#include "image/planes.h"
#include "kelvorfuncs.h"

namespace kelvor::tool {
namespace {

const char kHelp[] =
    "usage: kelvor resize IN OUT --scale F [--scale-y F] [--method nearest|linear|cubic|super]\n"
    "\n"
    "Resizes IN by the factor F (--scale-y sets a different vertical factor) and writes OUT.\n"
    "The output is trunc(width * F + 1e-7) by trunc(height * Fy + 1e-7) pixels, at least 1x1;\n"
    "interpolation aligns the corners of the image.\n"
    "\n"
    "  --scale F     horizontal factor (and vertical one unless --scale-y is given), above 0\n"
    "  --scale-y F   vertical factor, above 0\n"
    "  --method M    nearest, linear (default), cubic, or super (area average; shrinking only,\n"
    "                both factors below 1)\n"
    "  -v, --verbose print what was done\n"
    "\n"
    "Depths: 8-bit PGM and PPM (each channel of a PPM is resized on its own), 16-bit PGM\n"
    "(unsigned samples, any maxval).\n";

int32_t outputSize(int32_t size, double factor, const char* axis) {
    // The library's destination size rule; refused here before it can leave the int range.
    const double n = static_cast<double>(size) * factor + 1e-7;
    if (n >= static_cast<double>(kMaxDimension) + 1.0)
        throw UsageError(std::string("the output would be more than ") + std::to_string(kMaxDimension) + " pixels " +
                         axis);
    return std::max<int32_t>(1, static_cast<int32_t>(n));
}

int run(const std::vector<std::string>& argv) {
    ParsedArgs args;
    if (!parseCommandArgs(resizeCommand(), argv, {{"scale", true}, {"scale-y", true}, {"method", true}}, 2, args))
        return 0;
    if (!args.has("scale")) throw UsageError("--scale is required");
    const double xFactor = parseDouble(*args.value("scale"), "--scale");
    const double yFactor = args.has("scale-y") ? parseDouble(*args.value("scale-y"), "--scale-y") : xFactor;
    if (!(xFactor > 0.0) || !(yFactor > 0.0)) throw UsageError("scale factors must be above 0");
    const std::string method = args.value("method").value_or("linear");
    Interpolation interpolation;
    if (method == "nearest") {
        interpolation = InterpolationNearest;
    } else if (method == "linear") {
        interpolation = InterpolationLinear;
    } else if (method == "cubic") {
        interpolation = InterpolationCubic;
    } else if (method == "super") {
        interpolation = InterpolationSuper;
        if (!(xFactor < 1.0) || !(yFactor < 1.0))
            throw UsageError("--method super only shrinks: both factors must be below 1");
    } else {
        throw UsageError("unknown --method '" + method + "' (nearest, linear, cubic or super)");
    }

    const std::string& inPath = args.positional[0];
    const std::string& outPath = args.positional[1];
    const Image in = loadImage(inPath);
    const int32_t outW = outputSize(in.width, xFactor, "wide");
    const int32_t outH = outputSize(in.height, yFactor, "high");
    const ImageSize srcSize{in.width, in.height};
    const ImageRect srcRoi{0, 0, in.width, in.height};
    const ImageSize dstSize{outW, outH};

    Image out;
    if (in.is16()) {
        const Plane16 src = plane16(in);
        Plane16 dst = makePlane<uint16_t>(outW, outH);
        checkStatus(nuqiResize_16u_C1R(src.data(), srcSize, src.step, srcRoi, dst.data(), dst.step, dstSize, xFactor,
                                       yFactor, interpolation),
                    "nuqiResize_16u_C1R");
        out = imageFromPlane16(dst, in.maxval);
    } else {
        std::vector<Plane8> planes;
        for (int32_t c = 0; c < in.channels; ++c) {
            const Plane8 src = extractChannel(in, c);
            Plane8 dst = makePlane<uint8_t>(outW, outH);
            checkStatus(nuqiResize_8u_C1R(src.data(), srcSize, src.step, srcRoi, dst.data(), dst.step, dstSize,
                                          xFactor, yFactor, interpolation),
                        "nuqiResize_8u_C1R");
            planes.push_back(std::move(dst));
        }
        out = interleavePlanes(planes, in.maxval);
    }
    saveImage(outPath, out);
    char factors[64];
    std::snprintf(factors, sizeof factors, "x%g y%g", xFactor, yFactor);
    report(args, outPath,
           "resize: " + inPath + " " + describe(in) + " -> " + outPath + " " + std::to_string(outW) + "x" +
               std::to_string(outH) + " (" + method + ", " + factors + ")");
    return 0;
}

}  // namespace

CommandInfo resizeCommand() {
    return {"resize", "resize by nearest, linear, cubic or super-sampling interpolation", kHelp, run};
}

}  // namespace kelvor::tool
