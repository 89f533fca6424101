// Drivers of the two resize exports. The source operand holds exactly the pixels the method is
// documented to sample: the trimmed region for nearest neighbour and super-sampling; for linear
// also the row and column just past the region (and the one before it when the region starts on
// the image's last row or column); for cubic up to three rows and columns around the region,
// inside the image. The rest of the source image is never allocated, so the image may be
// 2^31 - 1 pixels wide and high. The destination operand is exactly the dstCols x dstRows pixels
// the call produces, however large the destination region it is given.
#include <cmath>
#include <cstdint>
#include <limits>

#include "fuzz_call.h"
#include "fuzz_drivers.h"

namespace fuzz {
namespace {

constexpr double kSlack = 1e-7;  // the double nearest 10^-7

// Columns (rows) produced: trunc(roiLength * factor + 1e-7), at least 1, at most dstLength.
int64_t producedLength(int64_t roiLength, double factor, int64_t dstLength) {
    const double n = std::trunc(double(roiLength) * factor + kSlack);
    if (n >= double(dstLength)) return dstLength;
    if (n < 1.0) return 1;
    return int64_t(n);
}

int64_t trimmed(int64_t length, int64_t origin, int64_t imageLength) {
    return length > imageLength - origin ? imageLength - origin : length;
}

enum class Method { Nearest, Linear, Cubic, Super };

// The sampled rows (columns) of one axis, relative to the region's first: [lo, hi].
struct Span {
    int64_t lo;
    int64_t hi;
};
Span sampled(Method method, int64_t origin, int64_t roiLength, int64_t imageLength) {
    const int64_t last = imageLength - 1 - origin;  // the image's last pixel, from the region's first
    switch (method) {
    case Method::Linear: return {last == 0 ? -1 : 0, roiLength < last ? roiLength : last};
    case Method::Cubic: return {origin < 3 ? -origin : -3, roiLength + 2 < last ? roiLength + 2 : last};
    default: return {0, roiLength - 1};
    }
}

int32_t drawOrigin(FuzzInput& in, int32_t imageLength) {
    const uint8_t b = in.byte();
    if (b < 0xA0) return 0;
    if (b < 0xE0) return imageLength > 0 ? int32_t(b % uint32_t(imageLength)) : 0;
    if (b < 0xF0) {
        // On, or just past, the last pixel.
        const int64_t v = int64_t{imageLength} - int64_t(b % 4);
        return v < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min() : int32_t(v);
    }
    return in.smallOrExtreme(-2, 2);
}

int32_t drawImageLength(FuzzInput& in) {
    if (in.rare(8)) {
        static constexpr int32_t kHuge[] = {std::numeric_limits<int32_t>::max(), 1 << 30, 1 << 20, 65536};
        return in.pick(kHuge);
    }
    return in.extent();
}

template <typename T, typename Fn> void fuzzResize(FuzzInput& in, Fn resize) {
    constexpr int64_t e = sizeof(T);
    const ImageSize srcSize{drawImageLength(in), drawImageLength(in)};
    ImageRect roi;
    roi.x = drawOrigin(in, srcSize.width);
    roi.y = drawOrigin(in, srcSize.height);
    roi.width = in.extent();
    roi.height = in.extent();
    const ImageSize dstRoi = in.rare(8) ? ImageSize{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()}
                                        : ImageSize{in.extent(), in.extent()};
    const double xFactor = in.factor();
    const double yFactor = in.factor();
    static constexpr int32_t kMethods[] = {InterpolationLinear, InterpolationNearest, InterpolationCubic,
                                           InterpolationSuper,  InterpolationSuper,   3, 0, -1, 16,
                                           std::numeric_limits<int32_t>::max()};
    const int32_t interpolation = in.pick(kMethods);
    const bool srcNull = in.rare(), dstNull = in.rare();
    const int64_t regionRow = e * int64_t{roi.width > 0 && roi.width < 4096 ? roi.width : 64};
    const int32_t srcStep = in.step(regionRow + 3 * e);
    const int32_t dstStep = in.step(e * int64_t{dstRoi.width < 4096 ? dstRoi.width : 64});
    const int32_t failing = in.failingRequest();
    const Fill fill = drawFill(in);

    // Front end: super-sampling shrinks go to the driver, everything else to the general engine;
    // both check in the same order, and only the engine checks the selector.
    const bool super = interpolation == InterpolationSuper && xFactor < 1.0 && yFactor < 1.0;
    Status want = StatusOk;
    if (srcNull || dstNull) want = StatusNullPointerError;
    else if (badSize(srcSize)) want = StatusSizeError;
    else if (badStep({srcStep, dstStep})) want = StatusStepError;
    else if (roi.x < 0 || roi.y < 0 || roi.width < 1 || roi.height < 1 || badSize(dstRoi)) want = StatusSizeError;
    else if (roi.x >= srcSize.width || roi.y >= srcSize.height) want = StatusNoOperation;
    else if (!(xFactor > 0.0) || !(yFactor > 0.0)) want = StatusResizeFactorError;
    else if (!super && interpolation != InterpolationNearest && interpolation != InterpolationLinear &&
             interpolation != InterpolationCubic)
        want = StatusInterpolationError;
    Call call(in, want);

    Method method = super ? Method::Super
                    : interpolation == InterpolationNearest ? Method::Nearest
                    : interpolation == InterpolationLinear  ? Method::Linear
                                                            : Method::Cubic;
    if (!super && (srcSize.width < 2 || srcSize.height < 2)) method = Method::Nearest;
    if (method == Method::Cubic && (srcSize.width < 4 || srcSize.height < 4)) method = Method::Linear;
    static constexpr int64_t kRequests[] = {2, 6, 8, 1};  // nearest, linear, cubic, super
    const int64_t requests = kRequests[int(method)];

    // Super-sampling steps in bytes; the general engine moves 16u rows by whole elements (but the
    // region's origin by the byte step).
    const int64_t srcAdvance = super || e == 1 ? int64_t{srcStep} : evenStep(srcStep);
    const int64_t dstAdvance = super || e == 1 ? int64_t{dstStep} : evenStep(dstStep);
    ImageShape s{}, d{};
    if (call.touches()) {
        const int64_t roiWidth = trimmed(roi.width, roi.x, srcSize.width);
        const int64_t roiHeight = trimmed(roi.height, roi.y, srcSize.height);
        const int64_t dstCols = producedLength(roiWidth, xFactor, dstRoi.width);
        const int64_t dstRows = producedLength(roiHeight, yFactor, dstRoi.height);
        if (dstCols * dstRows > (int64_t{1} << 20) || roiWidth * roiHeight > (int64_t{1} << 20)) return;
        const Span cols = sampled(method, roi.x, roiWidth, srcSize.width);
        const Span rows = sampled(method, roi.y, roiHeight, srcSize.height);
        const double reach = double(roi.y) * double(srcStep) + double(rows.lo) * double(srcAdvance);
        if (std::fabs(reach) > double(kMaxPointerDistance)) return;
        const int64_t origin = int64_t{roi.y} * srcStep + int64_t{roi.x} * e;
        s = {cols.hi - cols.lo + 1, rows.hi - rows.lo + 1, srcAdvance, origin + rows.lo * srcAdvance + cols.lo * e, e};
        d = {dstCols, dstRows, dstAdvance, 0, e};
        if (injectFailure(failing, requests)) call.setWant(StatusMemoryError);
    }
    Operand& src = call.source();
    Operand& dst = call.output();
    if (call.touches()) {
        src.addImage(s);
        dst.addImage(d);
    }
    if (!call.build()) {
        fuzzheap::failRequest(0);
        return;
    }
    if (call.touches()) fillImage<T>(src, s, fill, call.rng());
    call.snapshot();
    const auto run = [&] {
        return resize(srcNull ? nullptr : src.as<T>(), srcSize, srcStep, roi, dstNull ? nullptr : dst.as<T>(), dstStep,
                      dstRoi, xFactor, yFactor, interpolation);
    };
    const int64_t before = fuzzheap::requests();
    const Status got = run();
    const int64_t asked = fuzzheap::requests() - before;
    fuzzheap::failRequest(0);
    call.check(got);
    if (got != StatusOk) return;
    FUZZ_REQUIRE(asked == requests, "%lld heap requests, the method takes %lld", (long long)asked, (long long)requests);

    // Scratch tables and row buffers: a run on differently filled heap memory gives the same.
    const std::vector<unsigned char> first = dst.contents();
    fuzzheap::setFill(0x00);
    expectStatus(run(), StatusOk);
    FUZZ_REQUIRE(dst.contents() == first, "the result depends on the scratch memory's old contents");
}

}  // namespace

void fuzzResize_8u(FuzzInput& in) { fuzzResize<Nuqi8u>(in, nuqiResize_8u_C1R); }
void fuzzResize_16u(FuzzInput& in) { fuzzResize<Nuqi16u>(in, nuqiResize_16u_C1R); }

}  // namespace fuzz
