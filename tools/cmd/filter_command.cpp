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
    "  -q, --quiet   print nothing but warnings and errors (the default)\n"
    "  -v, --verbose print what was done\n"
    "\n"
    "Depths: 8-bit PGM and PPM (channel by channel), 16-bit PGM. Results below 0 become 0,\n"
    "results above the image's maxval become maxval.\n"
    "\n"
    "Rounding of the sum T by the divisor D, 8-bit: D = 1 keeps T; D = 2^k gives (T + 1) >> k,\n"
    "which rounds up only from (D - 1) / D (T = 6 with D = 4 gives 1, T = 7 gives 2), not from\n"
    "one half: each pass of a blur with D = 16 lowers the mean by about 0.4, so repeated blurs\n"
    "darken; other divisors round halves up. T of 0 or less gives 0. The 8-bit filter sums in\n"
    "32 bits and wraps around beyond them: a kernel whose sums can pass 32 bits (coefficients\n"
    "of about 2^23 and more) gets a warning.\n"
    "\n"
    "16-bit: T / D with halves rounded up, the division folded into single-precision\n"
    "coefficients, so for a D that is no power of two a result can be one off. The filter takes\n"
    "signed samples, -32768..32767: images of maxval up to 32767 are filtered as they are. Above\n"
    "that the samples are offset by -32768 first, which is exact for coefficients that sum to\n"
    "D when D is 2^k or -2^k (such as \"1 2 1;2 4 2;1 2 1\" or \"0 -1 0;-1 5 -1;0 -1 0\"); halves\n"
    "then round away from 32768: 100.5 gives 100, 40000.5 gives 40001. It is exact too when D is\n"
    "odd and the coefficients' magnitudes add up to at most 127 (such as \"1 1 1;1 1 1;1 1 1\"):\n"
    "the result is the nearest integer to T / D, which is never a half. Other kernels are\n"
    "refused for samples above 32767 or results that could pass 32767, with the reason.\n";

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

// Whether the signed 16-bit filter of the samples offset by -32768 gives a result that depends
// only on the exact integer sum T = sum of V_i * c_i of the unsigned samples V_i.
//
// The filter computes a = sum of S_i * c'_i in double, c'_i = single(single(c_i) * single(1/D)),
// then rounds half away from zero and saturates to -32768..32767. With S_i = V_i - 32768 and
// coefficients that sum to D, the exact value is a* = T / D - 32768: the offset contributes
// -32768 * sum(c_i) / D, a whole number. Two classes of D make a follow a*:
//
// D = 2^k or -2^k (k <= 31; D = 1 included), |c_i| <= 2^24. 1/D and c_i / D are exact in single,
// so c'_i = c_i / D. Every product S_i * c'_i has at most 16 + 24 significant bits, and every
// partial sum is a multiple of 2^-k of magnitude at most 2^15 * sum|c_i| / 2^k <= 2^(51-k) (at
// most 4096 coefficients): each fits the 53 bits of a double, so a = a* exactly, and so is
// a + 0.5. The result is round(T / D - 32768) with halves away from zero, saturated: after the
// offset is undone, the nearest integer to T / D with halves (T = D/2 mod D) rounded away from
// 32768, clamped to 0..65535.
//
// D odd, |D| >= 3, sum|c_i| <= 127. T / D is never a half (2T = D * (2n + 1) would be even and
// odd at once), so a* lies at least 1 / (2|D|) from every half-integer. single(1/D) and each
// single product are within a factor (1 +- 2^-24) of their exact values (the c_i, at most 127,
// are exact in single), so |c'_i - c_i / D| <= |c_i| / |D| * (2^-23 + 2^-48), and the products
// with |S_i| <= 2^15 are off by at most 2^15 * 127 / |D| * (2^-23 + 2^-48) < 0.49610 / |D| in
// all. The double products and additions (at most 127 non-zero terms, as |D| <= 127 too, every
// value below 2^22 / |D|) add less than 2 * 127 * 2^22 * 2^-53 / |D| < 2^-23 / |D|. So a lies on
// the same side of every half-integer as a*, more than 0.0039 / |D| away, and the result,
// whatever the rule for halves, is the nearest integer to T / D - 32768: after the offset, the
// nearest integer to T / D, clamped to 0..65535.
//
// Other even divisors have halves that single-precision coefficients may round either way.
bool offsetIsExact(const Kernel& k, int64_t sum, int32_t divisor) {
    if (sum != divisor || !coefficientsExactInSingle(k)) return false;
    const uint32_t magnitude = divisor < 0 ? 0u - static_cast<uint32_t>(divisor) : static_cast<uint32_t>(divisor);
    if ((magnitude & (magnitude - 1)) == 0) return true;  // 2^k, k <= 31
    if ((magnitude & 1) == 0) return false;
    int64_t absolute = 0;
    for (int32_t c : k.coefficients) absolute += c < 0 ? -int64_t{c} : int64_t{c};
    return absolute <= 127;
}

// How 16-bit samples reach the signed filter.
enum class SixteenBitPath { Direct, Offset };

// Images of maxval up to 32767 go as they are. Above it the offset path is taken for every
// kernel it keeps exact, whatever the samples, so the rounding of a pixel never depends on
// samples elsewhere in the image; other kernels are filtered directly only while no sample and
// no result can pass 32767.
SixteenBitPath chooseSixteenBitPath(const Image& in, const std::string& inPath, const Kernel& k, int64_t sum,
                                    int32_t divisor) {
    if (in.maxval <= 32767) return SixteenBitPath::Direct;
    if (offsetIsExact(k, sum, divisor)) return SixteenBitPath::Offset;
    const SampleAt top = largestSample(in);
    const SumBounds b = sumBounds(k);
    if (top.value <= 32767 && largestResult(b, divisor, top.value) <= 32767) return SixteenBitPath::Direct;
    const std::string exactOnly =
        "offsetting the samples by -32768 is exact only for coefficients that sum to the divisor, with a divisor "
        "of 2^k or -2^k, or an odd one when the coefficients' magnitudes add up to at most 127 (here divisor " +
        std::to_string(divisor) + ", sum " + std::to_string(sum) + ")";
    if (top.value <= 32767)
        throw ToolError(inPath + ": the 16-bit filter works on signed samples and saturates at 32767, and with this "
                        "kernel results could pass 32767 while the maxval is " + std::to_string(in.maxval) + "; " +
                        exactOnly);
    throw ToolError(inPath + ": the 16-bit filter works on signed samples, and the sample at (" + std::to_string(top.x) +
                    ", " + std::to_string(top.y) + ") is " + std::to_string(top.value) + "; " + exactOnly);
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
    requireOutputName(outPath, OutputFormat::Netpbm);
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
        out = imageFromPlane16(dst, in.maxval);  // saveImage clamps to the maxval
    } else {
        std::vector<Plane8> planes;
        for (int32_t c = 0; c < in.channels; ++c) {
            const Plane8 src = extractChannel(in, c);
            Plane8 dst = makePlane<uint8_t>(in.width, in.height);
            padAndFilter<uint8_t>(src, dst, kernel, anchor, divisor, nuqiCopyReplicateBorder_8u_C1R, nuqiFilter_8u_C1R,
                                  "nuqiCopyReplicateBorder_8u_C1R", "nuqiFilter_8u_C1R");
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
