// kelvor filter: the library's convolution reads kW - 1 - ax columns left of each output pixel,
// ax right of it, kH - 1 - ay rows above and ay below. The image is first copied into a larger
// plane with those borders replicated (nuqiCopyReplicateBorder), and the filter then runs over
// the inner region, so the output has the input's size and edge pixels see repeated edges.
#include <algorithm>

#include "command_support.h"
#include "common/tool_error.h"
#include "image/planes.h"
#include "kelvorfuncs.h"

namespace kelvor::tool {
namespace {

const char kHelp[] =
    "usage: kelvor filter IN OUT --kernel \"ROW;ROW;...\" [--divisor N] [--anchor X,Y]\n"
    "\n"
    "Convolves IN with an integer kernel and writes OUT, of the same size. Rows of the kernel\n"
    "are separated by ';', coefficients by spaces or commas, e.g. \"1 2 1;2 4 2;1 2 1\".\n"
    "Each output pixel is the sum of kernel times pixels (the kernel mirrored, as convolution\n"
    "does), divided by the divisor, rounded and clamped to the image's range. Pixels beyond\n"
    "the edges repeat the edge pixels.\n"
    "\n"
    "  --kernel K    the coefficients, up to 64x64\n"
    "  --divisor N   non-zero; default: the sum of the coefficients, or 1 when that is 0 (or\n"
    "                does not fit 32 bits), which a warning then says\n"
    "  --anchor X,Y  kernel column and row that lines up with the output pixel; default: the\n"
    "                centre (width/2, height/2)\n"
    "  -v, --verbose print what was done\n"
    "\n"
    "Depths: 8-bit PGM and PPM (channel by channel), 16-bit PGM. Results below 0 become 0,\n"
    "results above the image's maxval become maxval.\n"
    "\n"
    "The 8-bit filter sums in 32 bits and wraps around beyond them: a kernel whose sums can\n"
    "pass 32 bits (coefficients of about 2^23 and more) gets a warning. The 16-bit filter works\n"
    "on signed samples, -32768..32767. Samples above 32767 are offset by -32768 first, which\n"
    "keeps the result exact only for divisor 1 with coefficients that sum to 1 (such as\n"
    "\"0 -1 0;-1 5 -1;0 -1 0\"); other kernels are refused for such images, with the reason.\n"
    "Images with samples up to 32767 are filtered as they are when no result can pass 32767\n"
    "or the maxval is 32767 or less.\n";

struct Kernel {
    std::vector<int32_t> coefficients;
    int32_t width = 0;
    int32_t height = 0;
};

Kernel parseKernel(const std::string& text) {
    Kernel k;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(';', start);
        const std::string row = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::vector<int64_t> values = parseIntegerList(row, "a kernel coefficient", INT32_MIN, INT32_MAX);
        if (values.empty()) throw UsageError("--kernel has an empty row");
        if (k.height == 0) k.width = static_cast<int32_t>(values.size());
        if (static_cast<int32_t>(values.size()) != k.width) throw UsageError("--kernel rows differ in length");
        for (int64_t v : values) k.coefficients.push_back(static_cast<int32_t>(v));
        ++k.height;
        if (k.width > 64 || k.height > 64) throw UsageError("--kernel is larger than 64x64");
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return k;
}

// Pads `src` into a larger plane and filters its inner region into `dst`. S is the element
// type of the exports (uint8_t, or int16_t viewing the 16-bit planes, which int16_t may alias).
template <typename S, typename T, typename Border, typename Filter>
void padAndFilter(const Plane<T>& src, Plane<T>& dst, const Kernel& k, ImagePoint anchor, int32_t divisor,
                  Border border, Filter filter, const char* borderName, const char* filterName) {
    const int32_t left = k.width - 1 - anchor.x;
    const int32_t top = k.height - 1 - anchor.y;
    Plane<T> padded = makePlane<T>(src.width + k.width - 1, src.height + k.height - 1);
    checkStatus(border(reinterpret_cast<const S*>(src.data()), src.step, ImageSize{src.width, src.height},
                       reinterpret_cast<S*>(padded.data()), padded.step, ImageSize{padded.width, padded.height}, top,
                       left),
                borderName);
    checkStatus(filter(reinterpret_cast<const S*>(padded.row(top) + left), padded.step, reinterpret_cast<S*>(dst.data()),
                       dst.step, ImageSize{src.width, src.height}, k.coefficients.data(),
                       ImageSize{k.width, k.height}, anchor, divisor),
                filterName);
}

// What a kernel's sums can reach for samples 0..top: the positive coefficients times top, and
// the negative ones. The coefficients are 32-bit and at most 4096: both fit 64 bits.
struct SumBounds {
    int64_t positive = 0;  // sum of the positive coefficients
    int64_t negative = 0;  // sum of the negative ones (<= 0)
};

SumBounds sumBounds(const Kernel& k) {
    SumBounds b;
    for (int32_t c : k.coefficients) (c > 0 ? b.positive : b.negative) += c;
    return b;
}

// The largest result the 16-bit filter can give for samples 0..top, with a margin of one for the
// single-precision scaling of its coefficients.
int64_t largestResult(const SumBounds& b, int32_t divisor, int32_t top) {
    const int64_t reach = divisor > 0 ? b.positive : -b.negative;
    const int64_t d = divisor > 0 ? divisor : -int64_t{divisor};
    return reach * top / d + 1;
}

bool coefficientsExactInSingle(const Kernel& k) {
    for (int32_t c : k.coefficients)
        if (c > (1 << 24) || c < -(1 << 24)) return false;
    return true;
}

// How 16-bit samples reach the signed filter.
enum class SixteenBitPath { Direct, Offset };

SixteenBitPath chooseSixteenBitPath(const Image& in, const std::string& inPath, const Kernel& k, int64_t sum,
                                    int32_t divisor) {
    // Offset by -32768: the sums of the offset samples are the true sums minus 32768 * sum. With
    // divisor 1 and sum 1 the result is the true one minus 32768, in integers (no rounding),
    // and the saturation bounds -32768 and 32767 are 0 and 65535 moved the same way.
    if (divisor == 1 && sum == 1 && coefficientsExactInSingle(k)) return SixteenBitPath::Offset;
    const SampleAt top = largestSample(in);
    const SumBounds b = sumBounds(k);
    if (top.value <= 32767 && (in.maxval <= 32767 || largestResult(b, divisor, top.value) <= 32767))
        return SixteenBitPath::Direct;
    if (top.value <= 32767)
        throw ToolError(inPath + ": the 16-bit filter works on signed samples and saturates at 32767, and with this "
                        "kernel results could pass 32767 while the maxval is " + std::to_string(in.maxval) +
                        "; the result would not be exact");
    throw ToolError(inPath + ": the 16-bit filter works on signed samples, and the sample at (" + std::to_string(top.x) +
                    ", " + std::to_string(top.y) + ") is " + std::to_string(top.value) +
                    "; offsetting the samples by -32768 keeps the result exact only for divisor 1 with coefficients "
                    "that sum to 1 (here divisor " + std::to_string(divisor) + ", sum " + std::to_string(sum) + "): " +
                    (divisor == 1 ? "" : "halves would round differently, and ") +
                    "results would saturate at other bounds than 0 and 65535");
}

int run(const std::vector<std::string>& argv) {
    ParsedArgs args;
    if (!parseCommandArgs(filterCommand(), argv, {{"kernel", true}, {"divisor", true}, {"anchor", true}}, 2, args))
        return 0;
    if (!args.has("kernel")) throw UsageError("--kernel is required");
    const Kernel kernel = parseKernel(*args.value("kernel"));
    int64_t sum = 0;
    for (int32_t c : kernel.coefficients) sum += c;
    int32_t divisor = sum != 0 && sum >= INT32_MIN && sum <= INT32_MAX ? static_cast<int32_t>(sum) : 1;
    if (args.has("divisor")) {
        divisor = static_cast<int32_t>(parseInteger(*args.value("divisor"), "--divisor", INT32_MIN, INT32_MAX));
        if (divisor == 0) throw UsageError("--divisor must not be 0");
    }
    // Printed once the input is known to be filtered, so that a failure stays one line.
    std::vector<std::string> warnings;
    if (!args.has("divisor") && sum == 0)
        warnings.push_back("the coefficients sum to 0, so the divisor is 1 (--divisor sets another)");
    if (!args.has("divisor") && divisor == 1 && sum != 1 && sum != 0)
        warnings.push_back("the coefficients sum to " + std::to_string(sum) +
                           ", beyond 32 bits, so the divisor is 1 (--divisor sets another)");
    ImagePoint anchor{kernel.width / 2, kernel.height / 2};
    if (args.has("anchor")) {
        const std::vector<int64_t> a = parseIntegerList(*args.value("anchor"), "--anchor", 0, 63);
        if (a.size() != 2) throw UsageError("--anchor takes two numbers, X,Y");
        anchor = {static_cast<int32_t>(a[0]), static_cast<int32_t>(a[1])};
        if (anchor.x >= kernel.width || anchor.y >= kernel.height)
            throw UsageError("--anchor must lie inside the kernel");
    }

    const std::string& inPath = args.positional[0];
    const std::string& outPath = args.positional[1];
    const Image in = loadImage(inPath);
    const SumBounds bounds = sumBounds(kernel);
    if (!in.is16() && (bounds.positive * 255 > INT32_MAX || bounds.negative * 255 < INT32_MIN))
        warnings.push_back("the kernel's sums can reach " + std::to_string(bounds.negative * 255) + ".." +
                           std::to_string(bounds.positive * 255) +
                           ", beyond 32 bits, where the 8-bit filter wraps them around: such pixels are not the "
                           "true convolution");
    if (in.is16() && !coefficientsExactInSingle(kernel))
        warnings.push_back("the 16-bit filter rounds coefficients beyond 2^24 to single precision");
    const SixteenBitPath path =
        in.is16() ? chooseSixteenBitPath(in, inPath, kernel, sum, divisor) : SixteenBitPath::Direct;
    for (const std::string& w : warnings) warn(w);
    Image out;
    if (in.is16()) {
        Plane16 src = plane16(in);
        // Offset: v - 32768 has the bits of v with the top one flipped; the same flip maps the
        // results back, the saturated ones to 0 and 65535.
        auto flip = [](Plane16& p) {
            for (int32_t y = 0; y < p.height; ++y) {
                uint16_t* r = p.row(y);
                for (int32_t x = 0; x < p.width; ++x) r[x] = static_cast<uint16_t>(r[x] ^ 0x8000u);
            }
        };
        if (path == SixteenBitPath::Offset) flip(src);
        Plane16 dst = makePlane<uint16_t>(in.width, in.height);
        padAndFilter<int16_t>(src, dst, kernel, anchor, divisor, nuqiCopyReplicateBorder_16s_C1R, nuqiFilter_16s_C1R,
                              "nuqiCopyReplicateBorder_16s_C1R", "nuqiFilter_16s_C1R");
        if (path == SixteenBitPath::Offset) {
            flip(dst);
        } else {
            // Samples 0..32767 read the same as int16 and uint16; negative results become 0.
            auto* signedDst = reinterpret_cast<int16_t*>(dst.data());
            checkStatus(nuqiThreshold_LT_16s_C1IR(signedDst, dst.step, {in.width, in.height}, 0),
                        "nuqiThreshold_LT_16s_C1IR");
        }
        for (int32_t y = 0; y < in.height; ++y) {
            uint16_t* r = dst.row(y);
            for (int32_t x = 0; x < in.width; ++x) r[x] = std::min<uint16_t>(r[x], static_cast<uint16_t>(in.maxval));
        }
        out = imageFromPlane16(dst, in.maxval);
    } else {
        std::vector<Plane8> planes;
        for (int32_t c = 0; c < in.channels; ++c) {
            const Plane8 src = extractChannel(in, c);
            Plane8 dst = makePlane<uint8_t>(in.width, in.height);
            padAndFilter<uint8_t>(src, dst, kernel, anchor, divisor, nuqiCopyReplicateBorder_8u_C1R, nuqiFilter_8u_C1R,
                                  "nuqiCopyReplicateBorder_8u_C1R", "nuqiFilter_8u_C1R");
            if (in.maxval < 255)
                checkStatus(nuqiThreshold_GT_8u_C1IR(dst.data(), dst.step, {in.width, in.height},
                                                     static_cast<uint8_t>(in.maxval)),
                            "nuqiThreshold_GT_8u_C1IR");
            planes.push_back(std::move(dst));
        }
        out = interleavePlanes(planes, in.maxval);
    }
    saveImage(outPath, out);
    report(args, outPath,
           "filter: " + inPath + " " + describe(in) + " -> " + outPath + ", kernel " + std::to_string(kernel.width) +
               "x" + std::to_string(kernel.height) + " anchor (" + std::to_string(anchor.x) + "," +
               std::to_string(anchor.y) + ") divisor " + std::to_string(divisor));
    return 0;
}

}  // namespace

CommandInfo filterCommand() { return {"filter", "convolve with an integer kernel and a divisor", kHelp, run}; }

}  // namespace kelvor::tool
