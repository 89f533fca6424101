// The timed calls: whole images of the given size (1920x1080 by default), one thread, inputs
// from fixed seeds. In-place operations get their input back before every run, outside the
// timed part. A call that fails is reported and ends the program: a time of an error path
// would mean nothing.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "jpeg_tables.h"
#include "timing_support.h"

namespace timing {
namespace {

// Any status other than StatusOk ends the process with exit code 2. This also covers the set-up
// calls in quantTables and the first forward DCT pass, so no call is timed on data that was not
// prepared.
void expectOk(Status s, const char* what) {
    if (s != StatusOk) {
        std::fprintf(stderr, "kelvor_timing: %s returned status %d\n", what, int(s));
        std::exit(2);
    }
}

using ImagePtr = std::shared_ptr<Image>;

// The same seed, size, margin and range give the same pixels again. Both bounds are inclusive, and
// the border is filled with drawn values too, not left at zero.
ImagePtr image8u(int32_t w, int32_t h, uint32_t seed, int32_t margin = 0, int lo = 0, int hi = 255) {
    auto p = std::make_shared<Image>(w, h, 1, 0, margin);
    fill8u(*p, seed, lo, hi);
    return p;
}
// One helper serves signed and unsigned images: the bounds are 32-bit, and the fill stores the low
// 16 bits of each value. 65535 is stored as 0xFFFF and -32768 as 0x8000; the type given to at<>
// later decides how they are read.
ImagePtr image16(int32_t w, int32_t h, uint32_t seed, int32_t lo, int32_t hi, int32_t margin = 0) {
    auto p = std::make_shared<Image>(w, h, 2, 0, margin);
    fill16(*p, seed, lo, hi);
    return p;
}
// A destination without border or padding. The Image constructor has already zeroed it, so a call
// that writes only part of it leaves known bytes in the rest.
ImagePtr blank(int32_t w, int32_t h, int32_t elementBytes) { return std::make_shared<Image>(w, h, elementBytes); }
// A copy of `source` that in-place calls work on.
ImagePtr workCopy(const ImagePtr& source) {
    // The element size is recovered from the step, since Image has no getter for it. For the
    // sources used here, which have neither border nor padding, the division is exact: a 1920-wide
    // 16-bit image has step 3840, and 3840 / 1920 = 2. Border and padding bytes that add up to a
    // full width or more would make the result too large.
    auto p = std::make_shared<Image>(source->width(), source->height(), source->step() / source->width(), 0,
                                     source->margin());
    p->copyFrom(*source);
    return p;
}

// Separable kernels: the outer product of a row with itself.
std::shared_ptr<std::vector<Nuqi32s>> outerKernel(std::vector<Nuqi32s> row) {
    // For the row 1 2 1 this gives 1 2 1, 2 4 2, 1 2 1. The sum of the kernel is the square of the
    // row's sum, here 4 * 4 = 16, which is why the callers pass 16 as divisor for this row and 27
    // * 27 = 729 for the seven-element one. The vector is shared so that the returned call can
    // keep it alive.
    auto k = std::make_shared<std::vector<Nuqi32s>>();
    for (Nuqi32s a : row)
        for (Nuqi32s b : row) k->push_back(a * b);
    return k;
}

// The library's destination size: the product plus 1e-7, truncated.
int32_t scaled(int32_t n, double factor) { return int32_t(double(n) * factor + 1e-7); }

// T is told apart by its size alone: one byte selects the 8u export, anything else the 16u one, so
// T has to be Nuqi8u or Nuqi16u. The seeds are fixed per type, so the methods compared at one type
// and size resize the same picture.
template <typename T>
TimedCall resizeCall(const char* name, int32_t w, int32_t h, double factor, Interpolation method) {
    constexpr bool is8u = sizeof(T) == 1;
    auto src = is8u ? image8u(w, h, 51) : image16(w, h, 52, 0, 65535);
    // The destination is allocated with exactly this size and the same size is passed to the
    // export. At 1920x1080 a factor of 0.5 gives 960x540 and 2.0 gives 3840x2160.
    const ImageSize out{scaled(w, factor), scaled(h, factor)};
    auto dst = blank(out.width, out.height, int32_t(sizeof(T)));
    // The lambda captures by value, so its copies of the shared pointers keep both images alive
    // after this function returns. The restore function stays empty because source and destination
    // are separate images.
    return {name,
            [=] {
                Status s;
                if constexpr (is8u)
                    s = nuqiResize_8u_C1R(src->at<Nuqi8u>(), src->size(), src->step(), ImageRect{0, 0, w, h},
                                          dst->at<Nuqi8u>(), dst->step(), out, factor, factor, method);
                else
                    s = nuqiResize_16u_C1R(src->at<Nuqi16u>(), src->size(), src->step(), ImageRect{0, 0, w, h},
                                           dst->at<Nuqi16u>(), dst->step(), out, factor, factor, method);
                expectOk(s, "resize");
            },
            {}};
}

TimedCall filter8uCall(const char* name, int32_t w, int32_t h, std::vector<Nuqi32s> row, int32_t divisor) {
    // The anchor is the centre of the kernel and also the border width of the source: a 7x7 kernel
    // has a = 3, so at the corner pixel it reaches three rows and columns into the filled border.
    // A narrower border would let the filter read outside the block. The row needs an odd length
    // to have a centre.
    const int32_t size = int32_t(row.size()), a = size / 2;
    auto src = image8u(w, h, 41, a);
    auto dst = blank(w, h, 1);
    auto k = outerKernel(row);
    return {name,
            [=] {
                expectOk(nuqiFilter_8u_C1R(src->at<Nuqi8u>(), src->step(), dst->at<Nuqi8u>(), dst->step(),
                                           src->size(), k->data(), ImageSize{size, size}, ImagePoint{a, a}, divisor),
                         "filter 8u");
            },
            {}};
}

TimedCall filter16sCall(const char* name, int32_t w, int32_t h, std::vector<Nuqi32s> row, int32_t divisor) {
    const int32_t size = int32_t(row.size()), a = size / 2;
    // With values up to 4000 and weights that add up to 16, a weighted sum reaches at most 64000,
    // which divided by 16 is back within 0..4000.
    auto src = image16(w, h, 42, 0, 4000, a);
    auto dst = blank(w, h, 2);
    auto k = outerKernel(row);
    return {name,
            [=] {
                expectOk(nuqiFilter_16s_C1R(src->at<Nuqi16s>(), src->step(), dst->at<Nuqi16s>(), dst->step(),
                                            src->size(), k->data(), ImageSize{size, size}, ImagePoint{a, a}, divisor),
                         "filter 16s");
            },
            {}};
}

// Blocks quantized with fwd are decoded with inv, so both have to be derived from the same raw
// table.
struct QuantTables {
    Nuqi16u fwd[64];
    Nuqi16u inv[64];
};
std::shared_ptr<QuantTables> quantTables() {
    Nuqi8u raw[64];
    luminanceZigzag(raw);
    auto t = std::make_shared<QuantTables>();
    // This has to run first: the two calls below build their tables from raw as this one leaves
    // it.
    expectOk(nuqiQuantFwdRawTableInit_JPEG_8u(raw, 75), "raw table");
    expectOk(nuqiQuantFwdTableInit_JPEG_8u16u(raw, t->fwd), "forward table");
    expectOk(nuqiQuantInvTableInit_JPEG_8u16u(raw, t->inv), "inverse table");
    return t;
}

// Every whole 8x8 block of the image, blocks stored one after the other.
std::vector<TimedCall> jpegCalls(int32_t w, int32_t h) {
    // The division drops a partial block, so up to seven columns at the right and seven rows at
    // the bottom stay unprocessed. 1920x1080 gives 240 x 135 = 32400 blocks.
    const int32_t bw = w / 8, bh = h / 8;
    auto tables = quantTables();
    auto pixels = image8u(w, h, 61);
    // The casts to size_t make the product of block counts and 64 coefficients a size_t
    // calculation instead of a 32-bit one.
    auto blocks = std::make_shared<std::vector<Nuqi16s>>(size_t(bw) * size_t(bh) * 64);
    auto decoded = blank(w, h, 1);
    // Block (bx, by) starts at pixel (8 * bx, 8 * by) and its coefficients at (by * bw + bx) * 64.
    // With bw = 240, block (2, 1) reads from column 16 of row 8 and writes from coefficient 15488.
    // The inverse uses the same index, so each block returns to its own place.
    auto forward = [=] {
        for (int32_t by = 0; by < bh; ++by)
            for (int32_t bx = 0; bx < bw; ++bx)
                expectOk(nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R(pixels->row(8 * by) + 8 * bx, pixels->step(),
                                                              blocks->data() + (size_t(by) * bw + bx) * 64,
                                                              tables->fwd),
                         "forward DCT");
    };
    // Running it here also fills the blocks when a name filter skips the timed forward call.
    forward();  // the inverse works on real coefficients
    auto inverse = [=] {
        for (int32_t by = 0; by < bh; ++by)
            for (int32_t bx = 0; bx < bw; ++bx)
                expectOk(nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R(blocks->data() + (size_t(by) * bw + bx) * 64,
                                                              decoded->row(8 * by) + 8 * bx, decoded->step(),
                                                              tables->inv),
                         "inverse DCT");
    };
    return {{"JPEG forward blocks", forward, {}}, {"JPEG inverse blocks", inverse, {}}};
}

// An in-place call on a copy of `source`, which gets the source's values back before each run.
TimedCall inPlace(const char* name, const ImagePtr& source, std::function<Status(Image&)> op) {
    // The run and restore functions share this one copy, while the source stays untouched for the
    // other calls that read it. Without the restore, a second run of abs would find its work
    // already done. The name is captured as a pointer, so it must outlive the call, as a string
    // literal does.
    auto work = workCopy(source);
    return {name, [=] { expectOk(op(*work), name); }, [=] { work->copyFrom(*source); }};
}

}  // namespace

// Everything is allocated and filled here, before any name filter applies, and stays in memory as
// long as the returned calls do. The order of the entries is the order in which their times are
// printed.
std::vector<TimedCall> timedCalls(int32_t w, int32_t h) {
    std::vector<TimedCall> calls;
    const ImageSize size{w, h};
    calls.push_back(filter16sCall("filter 16s 3x3 (/16)", w, h, {1, 2, 1}, 16));
    calls.push_back(filter8uCall("filter 8u 3x3 (/16)", w, h, {1, 2, 1}, 16));
    calls.push_back(filter8uCall("filter 8u 7x7 (/729)", w, h, {1, 3, 6, 7, 6, 3, 1}, 729));
    calls.push_back(resizeCall<Nuqi8u>("resize 8u linear x2", w, h, 2.0, InterpolationLinear));
    calls.push_back(resizeCall<Nuqi8u>("resize 8u linear x0.5", w, h, 0.5, InterpolationLinear));
    calls.push_back(resizeCall<Nuqi8u>("resize 8u cubic x2", w, h, 2.0, InterpolationCubic));
    calls.push_back(resizeCall<Nuqi16u>("resize 16u cubic x0.5", w, h, 0.5, InterpolationCubic));
    calls.push_back(resizeCall<Nuqi8u>("resize 8u super x0.5", w, h, 0.5, InterpolationSuper));
    calls.push_back(resizeCall<Nuqi16u>("resize 16u super x0.5", w, h, 0.5, InterpolationSuper));

    {
        auto src = std::make_shared<Image>(w, h, 4);
        // The values are multiples of 0.25, so some fall exactly halfway between two integers and
        // exercise the rounding rule. About 18% lie beyond the 16-bit range.
        fill32f(*src, 71, -160000, 160000, 0.25f);  // -40000 .. 40000: a share saturates
        auto dst = blank(w, h, 2);
        calls.push_back({"convert 32f to 16s (nearest)",
                         [=] {
                             expectOk(nuqiConvert_32f16s_C1R(src->at<Nuqi32f>(), src->step(), dst->at<Nuqi16s>(),
                                                             dst->step(), size, RoundModeNearest),
                                      "convert 32f to 16s");
                         },
                         {}});
    }
    for (TimedCall& c : jpegCalls(w, h)) calls.push_back(std::move(c));

    // These three images are shared: the in-place calls copy them, and later calls read them
    // directly. The 16-bit ones span the full range, including -32768, whose absolute value does
    // not fit in 16 signed bits.
    auto bytes = image8u(w, h, 81);
    auto shorts = image16(w, h, 82, -32768, 32767);
    auto shorts2 = image16(w, h, 83, -32768, 32767);
    // Of the 256 byte values, 127 are greater than 128, so about half the pixels lie on each side
    // of the threshold.
    calls.push_back(inPlace("threshold GT 8u", bytes, [=](Image& im) {
        return nuqiThreshold_GT_8u_C1IR(im.at<Nuqi8u>(), im.step(), size, 128);
    }));
    calls.push_back(inPlace("abs 16s", shorts, [=](Image& im) {
        return nuqiAbs_16s_C1IR(im.at<Nuqi16s>(), im.step(), size);
    }));
    calls.push_back(inPlace("divide 16s by constant (/3)", shorts, [=](Image& im) {
        return nuqiDivC_16s_C1IRSfs(3, im.at<Nuqi16s>(), im.step(), size, 0);
    }));
    // Products of these operands reach 2^30, far beyond what the 16-bit destination can hold.
    calls.push_back(inPlace("multiply 16s (scale 1)", shorts, [=](Image& im) {
        return nuqiMul_16s_C1IRSfs(shorts2->at<Nuqi16s>(), shorts2->step(), im.at<Nuqi16s>(), im.step(), size, 1);
    }));
    // About a quarter of the sums fall outside the 16-bit range.
    calls.push_back(inPlace("add 16s", shorts, [=](Image& im) {
        return nuqiAdd_16s_C1IRSfs(shorts2->at<Nuqi16s>(), shorts2->step(), im.at<Nuqi16s>(), im.step(), size, 0);
    }));
    {
        auto dst = blank(w, h, 1);
        calls.push_back({"copy 8u",
                         [=] {
                             expectOk(nuqiCopy_8u_C1R(bytes->at<Nuqi8u>(), bytes->step(), dst->at<Nuqi8u>(),
                                                      dst->step(), size),
                                      "copy");
                         },
                         {}});
    }
    {
        auto dst = blank(w, h, 4);
        calls.push_back({"fill 32f",
                         [=] { expectOk(nuqiSet_32f_C1R(1.5f, dst->at<Nuqi32f>(), dst->step(), size), "fill"); },
                         {}});
    }
    {
        auto wide = blank(w, h, 2);
        calls.push_back({"convert 8u to 16s",
                         [=] {
                             expectOk(nuqiConvert_8u16s_C1R(bytes->at<Nuqi8u>(), bytes->step(), wide->at<Nuqi16s>(),
                                                            wide->step(), size),
                                      "convert 8u to 16s");
                         },
                         {}});
        // Just 256 of the 65536 possible source values fit in a byte, so nearly all pixels here
        // are out of range.
        auto narrow = blank(w, h, 1);
        calls.push_back({"convert 16s to 8u",
                         [=] {
                             expectOk(nuqiConvert_16s8u_C1R(shorts->at<Nuqi16s>(), shorts->step(),
                                                            narrow->at<Nuqi8u>(), narrow->step(), size),
                                      "convert 16s to 8u");
                         },
                         {}});
    }
    {
        // Values 16..239: neither extreme occurs, so the scan cannot stop early.
        auto mid = image8u(w, h, 91, 0, 16, 239);
        // The two calls below write no image; they add their results to this shared counter, which
        // is not printed.
        auto sink = std::make_shared<int>(0);
        calls.push_back({"min+max 8u",
                         [=] {
                             Nuqi8u lo = 0, hi = 0;
                             expectOk(nuqiMinMax_8u_C1R(mid->at<Nuqi8u>(), mid->step(), size, &lo, &hi), "min+max");
                             *sink += lo + hi;
                         },
                         {}});
        calls.push_back({"count in range 8u",
                         [=] {
                             Nuqi32s n = 0;
                             expectOk(nuqiCountInRange_8u_C1R(bytes->at<Nuqi8u>(), bytes->step(), size, &n, 60, 180),
                                      "count in range");
                             *sink += n;
                         },
                         {}});
    }
    {
        // 256 strictly rising levels from -32768 to 32768, spaced unevenly (closer at the low
        // end): each quadratic step is at least 65536 / 65025 > 1 apart.
        auto levels = std::make_shared<std::vector<Nuqi32s>>();
        // The 64-bit index is needed because 65536 * 255 * 255 does not fit in 32 bits. The levels
        // start at -32768, -32767, -32764 and end at 32768, one above the largest 16-bit value,
        // which is why they are stored as 32-bit integers.
        for (int64_t k = 0; k < 256; ++k) levels->push_back(Nuqi32s(-32768 + 65536 * k * k / (255 * 255)));
        // 256 levels bound 255 bins.
        auto hist = std::make_shared<std::vector<Nuqi32s>>(255);
        calls.push_back({"histogram 16s (256 levels)",
                         [=] {
                             expectOk(nuqiHistogramRange_16s_C1R(shorts->at<Nuqi16s>(), shorts->step(), size,
                                                                 hist->data(), levels->data(), 256),
                                      "histogram");
                         },
                         {}});
    }
    return calls;
}

}  // namespace timing
