// Drivers of the two filters. The source operand is exactly the union of the windows: columns
// x + ax - (kW - 1) .. x + ax and rows y + ay - (kH - 1) .. y + ay around the region, wherever the
// anchor puts them (the pointer the filter receives may lie outside them). Results are compared
// with the documented per-pixel rules: 32-bit wrapping sums and the divisor classes for 8u, double
// sums of single-precision coefficients in window order for 16s.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "fuzz_call.h"
#include "fuzz_drivers.h"

namespace fuzz {
namespace {

struct FilterArgs {
    ImageSize roi;
    ImageSize kernelSize;
    ImagePoint anchor;
    int32_t divisor;
    int32_t srcStep;
    int32_t dstStep;
    bool srcNull, dstNull, kernelNull;
    Fill fill;
    uint8_t kernelMode;
};

int32_t drawAnchor(FuzzInput& in, int32_t kernelLength) {
    const uint8_t b = in.byte();
    if (b < 0xD0) return kernelLength > 0 ? int32_t(b % uint32_t(kernelLength < 64 ? kernelLength : 64)) : 0;
    if (b < 0xF0) return int32_t(b % 9) - 4 + (kernelLength > 0 && kernelLength < 64 ? kernelLength : 0);
    static constexpr int32_t kFar[] = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                       -(1 << 20), 1 << 20, -65536, 65536, -1, 1 << 30};
    return kFar[b % std::size(kFar)];
}

int32_t drawKernelExtent(FuzzInput& in) {
    const uint8_t b = in.byte();
    if (b < 0xE0) return 1 + b % 7;
    return in.extent();
}

template <typename T> FilterArgs drawFilter(FuzzInput& in) {
    FilterArgs a;
    a.roi = {in.extent(), in.extent()};
    a.kernelSize = {drawKernelExtent(in), drawKernelExtent(in)};
    a.anchor = {drawAnchor(in, a.kernelSize.width), drawAnchor(in, a.kernelSize.height)};
    static constexpr int32_t kDivisors[] = {1, 2, 3, 4, 16, 9, 25, 50, -1, -2, 0, 7, 1 << 30, std::numeric_limits<int32_t>::min(),
                                            std::numeric_limits<int32_t>::max(), 256, 1 << 16, -3};
    a.divisor = in.rare(8) ? in.i32() : in.pick(kDivisors);
    a.srcNull = in.rare();
    a.dstNull = in.rare();
    a.kernelNull = in.rare();
    const int64_t windowWidth = int64_t{a.roi.width} + a.kernelSize.width - 1;
    a.srcStep = in.step(int64_t(sizeof(T)) * windowWidth);
    a.dstStep = in.step(int64_t(sizeof(T)) * a.roi.width);
    a.fill = drawFill(in);
    a.kernelMode = in.byte();
    return a;
}

int32_t drawCoefficient(uint8_t mode, PixelRng& rng) {
    static constexpr int32_t kExtremes[] = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                            1 << 24, (1 << 24) + 1, -(1 << 24), 65535, 65536, -32768, 1 << 30, -1};
    const uint64_t r = rng.next();
    switch (mode % 4) {
    case 0: return int32_t(r % 11) - 5;
    case 1: return 1;
    case 2: return kExtremes[r % std::size(kExtremes)];
    default: return int32_t(uint32_t(r));
    }
}

// The union of the windows, as an image: kW - 1 + width columns from x = ax - (kW - 1) and
// kH - 1 + height rows from y = ay - (kH - 1), rows `advance` bytes apart. False when the
// window lies too far from the pointer for the harness.
bool windowShape(const FilterArgs& a, int64_t e, int64_t advance, ImageShape* out) {
    const int64_t firstCol = int64_t{a.anchor.x} - (int64_t{a.kernelSize.width} - 1);
    const int64_t firstRow = int64_t{a.anchor.y} - (int64_t{a.kernelSize.height} - 1);
    const double reach = std::fabs(double(firstRow) * double(advance)) + std::fabs(double(firstCol) * double(e));
    if (reach > double(kMaxPointerDistance)) return false;
    *out = ImageShape{int64_t{a.roi.width} + a.kernelSize.width - 1, int64_t{a.roi.height} + a.kernelSize.height - 1,
                      advance, firstRow * advance + firstCol * e, e};
    return true;
}

// Window element (wc, wr) of destination pixel (x, y) is union element (x + wc, y + wr); it pairs
// with kernel row kH - 1 - wr, column kW - 1 - wc (the convolution mirrors the kernel).
template <typename T, typename Sum, typename Term>
Sum windowSum(const Operand& src, const ImageShape& w, const std::vector<int32_t>& kernel, const FilterArgs& a,
              int64_t x, int64_t y, Sum zero, Term term) {
    const int64_t kW = a.kernelSize.width, kH = a.kernelSize.height;
    Sum acc = zero;
    for (int64_t wr = 0; wr < kH; ++wr)
        for (int64_t wc = 0; wc < kW; ++wc)
            acc = term(acc, src.get<T>(w.offset(x + wc, y + wr)), kernel[size_t((kH - 1 - wr) * kW + (kW - 1 - wc))]);
    return acc;
}

// Multiply-adds of the call (as a double: the sizes' product can pass 64 bits).
double filterWork(const FilterArgs& a) {
    return double(a.roi.width) * double(a.roi.height) * double(a.kernelSize.width) * double(a.kernelSize.height);
}

// Bytes of kW x kH coefficients; beyond any budget it is only compared, so it saturates. A
// count below 1 (a negative or zero side, which the export refuses before reading the kernel)
// has no bytes; as a product of two int32 sides it can reach -2^62, whose four times would wrap.
int64_t kernelBytes(int64_t count) {
    if (count < 1) return 0;
    return count > (int64_t{1} << 40) ? int64_t{1} << 42 : 4 * count;
}

uint8_t finish8u(int32_t t, int32_t divisor) {
    if (divisor == 1) return uint8_t(t < 0 ? 0 : t > 255 ? 255 : t);
    if (divisor > 1 && (divisor & (divisor - 1)) == 0) {
        int shift = 0;
        while ((int32_t{1} << shift) != divisor) ++shift;
        if (t <= 0) return 0;
        const int64_t q = (int64_t{t} + 1) >> shift;
        return uint8_t(q > 255 ? 255 : q);
    }
    const double v = double(t) * double(float(1.0 / double(divisor)));
    if (v <= 0.0) return 0;
    const double r = v + 0.5;
    return uint8_t(r >= 255.0 ? 255 : int32_t(r));
}

int16_t finish16s(double a) {
    const double r = a > 0 ? a + 0.5 : a < 0 ? a - 0.5 : 0.0;
    if (r > 32767.0) return 32767;
    if (r < -32768.0) return -32768;
    return int16_t(int32_t(r));
}

}  // namespace

void fuzzFilter_8u(FuzzInput& in) {
    const FilterArgs a = drawFilter<Nuqi8u>(in);
    Status want = StatusOk;
    if (a.srcNull || a.dstNull || a.kernelNull) want = StatusNullPointerError;
    else if (badSize(a.roi) || badSize(a.kernelSize)) want = StatusSizeError;
    else if (a.divisor == 0) want = StatusDivisorError;
    else if (badStep({a.srcStep, a.dstStep})) want = StatusStepError;
    Call call(in, want);
    ImageShape w{};
    if (call.touches()) {
        if (!windowShape(a, 1, a.srcStep, &w)) return;
        if (filterWork(a) > double(int64_t{1} << 22)) return;
    }
    const int64_t count = int64_t{a.kernelSize.width} * a.kernelSize.height;
    const ImageShape d{a.roi.width, a.roi.height, a.dstStep};
    Operand& src = call.source();
    Operand& kernelOp = call.source();
    Operand& dst = call.output();
    if (call.touches()) src.addImage(w);
    kernelOp.addBytes(0, kernelBytes(count));
    dst.addImage(d);
    if (!call.build()) return;
    std::vector<int32_t> kernel;
    if (call.touches()) {
        fillImage<uint8_t>(src, w, a.fill, call.rng());
        for (int64_t i = 0; i < count; ++i) kernel.push_back(drawCoefficient(a.kernelMode, call.rng()));
        for (int64_t i = 0; i < count; ++i) kernelOp.set<int32_t>(4 * i, kernel[size_t(i)]);
    }
    call.snapshot();
    const Status got = nuqiFilter_8u_C1R(a.srcNull ? nullptr : src.as<Nuqi8u>(), a.srcStep,
                                         a.dstNull ? nullptr : dst.as<Nuqi8u>(), a.dstStep, a.roi,
                                         a.kernelNull ? nullptr : kernelOp.as<Nuqi32s>(), a.kernelSize, a.anchor,
                                         a.divisor);
    call.check(got);
    if (got != StatusOk) return;
    Model m(dst);
    for (int64_t y = 0; y < a.roi.height; ++y)
        for (int64_t x = 0; x < a.roi.width; ++x) {
            // Two's-complement sums that wrap: formed unsigned.
            const uint32_t t = windowSum<uint8_t>(src, w, kernel, a, x, y, uint32_t{0},
                                                  [](uint32_t acc, uint8_t s, int32_t k) { return acc + uint32_t(k) * s; });
            m.set<uint8_t>(d.offset(x, y), finish8u(int32_t(t), a.divisor));
        }
    int64_t where = 0;
    FUZZ_REQUIRE(!m.differs(dst, &where), "divisor %d: result differs at destination byte %lld", a.divisor,
                 (long long)where);
}

// The kernel, its size and the divisor are checked, and the scaled coefficients allocated and
// filled, before the images are looked at.
void fuzzFilter_16s(FuzzInput& in) {
    const FilterArgs a = drawFilter<Nuqi16s>(in);
    const int32_t failing = in.failingRequest();
    const int64_t count = int64_t{a.kernelSize.width} * a.kernelSize.height;
    const bool stage1 = !a.kernelNull && !badSize(a.kernelSize) && a.divisor != 0;
    // The scratch holds count floats; a count the allocator cannot serve fails without a request.
    const bool servable = stage1 && count <= (int64_t{std::numeric_limits<int32_t>::max()} - 40) / 4;
    const bool allocated = servable && !(failing == 1);
    Status want = StatusOk;
    if (a.kernelNull) want = StatusNullPointerError;
    else if (badSize(a.kernelSize)) want = StatusSizeError;
    else if (a.divisor == 0) want = StatusDivisorError;
    else if (!allocated) want = StatusMemoryError;
    else if (a.srcNull || a.dstNull) want = StatusNullPointerError;
    else if (badSize(a.roi)) want = StatusSizeError;
    else if (badStep({a.srcStep, a.dstStep})) want = StatusStepError;
    Call call(in, want);
    ImageShape w{};
    if (call.touches() && want != StatusMemoryError) {
        if (!windowShape(a, 2, evenStep(a.srcStep), &w)) return;
        if (filterWork(a) > double(int64_t{1} << 22)) return;
    }
    const ImageShape d{a.roi.width, a.roi.height, evenStep(a.dstStep), 0, 2};
    Operand& src = call.source();
    Operand& kernelOp = allocated ? call.sourceReadAnyway() : call.source();
    Operand& dst = call.output();
    if (call.touches() && want != StatusMemoryError) src.addImage(w);
    kernelOp.addBytes(0, kernelBytes(count));
    dst.addImage(d);
    // A failed allocation comes before anything is read or written.
    if (!(want == StatusMemoryError ? call.buildUntouched() : call.build())) return;
    std::vector<int32_t> kernel;
    if (allocated) {
        for (int64_t i = 0; i < count; ++i) kernel.push_back(drawCoefficient(a.kernelMode, call.rng()));
        for (int64_t i = 0; i < count; ++i) kernelOp.set<int32_t>(4 * i, kernel[size_t(i)]);
    }
    if (call.touches() && want != StatusMemoryError) fillImage<int16_t>(src, w, a.fill, call.rng());
    call.snapshot();
    fuzzheap::failRequest(servable ? failing : 0);
    const auto run = [&] {
        return nuqiFilter_16s_C1R(a.srcNull ? nullptr : src.as<Nuqi16s>(), a.srcStep,
                                  a.dstNull ? nullptr : dst.as<Nuqi16s>(), a.dstStep, a.roi,
                                  a.kernelNull ? nullptr : kernelOp.as<Nuqi32s>(), a.kernelSize, a.anchor, a.divisor);
    };
    const int64_t before = fuzzheap::requests();
    const Status got = run();
    const int64_t asked = fuzzheap::requests() - before;
    fuzzheap::failRequest(0);
    call.check(got);
    FUZZ_REQUIRE(asked == (servable ? 1 : 0), "%lld heap requests, expected %d", (long long)asked, servable ? 1 : 0);
    if (got != StatusOk) return;

    // Coefficients in single precision with the division folded in (unless the divisor is 1).
    const float s = float(1.0 / double(a.divisor));
    std::vector<float> scaled;
    for (int32_t k : kernel) scaled.push_back(s == 1.0f ? float(k) : float(double(float(k)) * double(s)));
    std::vector<int32_t> index(kernel.size());
    for (size_t i = 0; i < index.size(); ++i) index[i] = int32_t(i);
    Model m(dst);
    for (int64_t y = 0; y < a.roi.height; ++y)
        for (int64_t x = 0; x < a.roi.width; ++x) {
            const double acc = windowSum<int16_t>(src, w, index, a, x, y, 0.0, [&](double sum, int16_t v, int32_t i) {
                return sum + double(v) * double(scaled[size_t(i)]);
            });
            m.set<int16_t>(d.offset(x, y), finish16s(acc));
        }
    int64_t where = 0;
    FUZZ_REQUIRE(!m.differs(dst, &where), "divisor %d: result differs at destination byte %lld", a.divisor,
                 (long long)where);

    // The coefficients live in scratch: a run on differently filled heap memory gives the same.
    const std::vector<unsigned char> first = dst.contents();
    fuzzheap::setFill(0x7F);
    expectStatus(run(), StatusOk);
    FUZZ_REQUIRE(dst.contents() == first, "the result depends on the scratch memory's old contents");
}

}  // namespace fuzz
