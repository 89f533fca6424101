// Drivers of the allocators, the release, copy, channel extraction, fill and border replication.
#include <cstdint>
#include <cstring>
#include <limits>

#include "fuzz_call.h"
#include "fuzz_drivers.h"

namespace fuzz {
namespace {

constexpr int64_t kMaxBlock = std::numeric_limits<int32_t>::max();
// The heap is really asked only for blocks up to this size; larger valid requests are made to
// fail at the heap, which still proves the export asks for the right size and reports the
// failure as documented.
constexpr int64_t kLargestRealBlock = int64_t{1} << 24;
// Bookkeeping an aligned block adds to its request (one pointer cell and up to 31 bytes of
// padding to the 32-byte boundary).
constexpr int64_t kAlignedSlack = 32 + int64_t(sizeof(void*));

template <typename T, typename Alloc> void fuzzMalloc(FuzzInput& in, Alloc alloc, int64_t bytesPerPixel) {
    const int32_t width = in.extent();
    const int32_t height = in.extent();
    const bool stepNull = in.rare();
    int32_t failing = in.failingRequest();

    // The step cell: four bytes, exactly.
    auto* cell = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    const int32_t kUnwritten = -123456789;
    *cell = kUnwritten;

    const int64_t rowBytes = int64_t{width} * bytesPerPixel + 31;
    const int64_t step = rowBytes & ~int64_t{31};
    const bool argumentError = width <= 0 || height <= 0;
    const bool fitsStep = !argumentError && rowBytes <= kMaxBlock;
    const int64_t total = fitsStep ? step * int64_t{height} : 0;  // both below 2^31 then
    const bool fitsBlock = fitsStep && total <= kMaxBlock - kAlignedSlack;
    if (fitsBlock && total > kLargestRealBlock) failing = 1;
    fuzzheap::failRequest(failing);

    const int64_t before = fuzzheap::requests();
    T* image = alloc(width, height, stepNull ? nullptr : cell);
    const int64_t asked = fuzzheap::requests() - before;
    fuzzheap::failRequest(0);

    if (stepNull) {
        FUZZ_REQUIRE(!image && asked == 0 && *cell == kUnwritten, "a null step cell must give null, touching nothing");
    } else if (argumentError) {
        FUZZ_REQUIRE(!image && asked == 0 && *cell == 0, "width %d, height %d: null and step 0 expected (step %d)",
                     width, height, *cell);
    } else if (!fitsStep) {
        // No 32-bit step exists: null without asking the heap (what the cell says is the
        // implementer's choice, as long as no block is handed out).
        FUZZ_REQUIRE(!image && asked == 0, "width %d: a row that has no 32-bit step must fail", width);
    } else {
        FUZZ_REQUIRE(*cell == step, "width %d: step %d, expected %lld", width, *cell, (long long)step);
        if (!fitsBlock) {
            FUZZ_REQUIRE(!image && asked == 0, "%lld bytes cannot be one block: null expected", (long long)total);
        } else if (failing == 1) {
            FUZZ_REQUIRE(!image && asked == 1, "a failing heap must give null after one request");
        } else {
            FUZZ_REQUIRE(image && asked == 1, "%dx%d: one successful heap request expected", width, height);
            FUZZ_REQUIRE(reinterpret_cast<uintptr_t>(image) % 32 == 0, "the image is not 32-byte aligned");
            std::memset(image, 0xC3, size_t(total));  // the whole image is the caller's
        }
    }
    nuqiFree(image);
    std::free(cell);
}

}  // namespace

void fuzzMalloc_8u_C1(FuzzInput& in) { fuzzMalloc<Nuqi8u>(in, nuqiMalloc_8u_C1, 1); }
void fuzzMalloc_16s_C1(FuzzInput& in) { fuzzMalloc<Nuqi16s>(in, nuqiMalloc_16s_C1, 2); }
void fuzzMalloc_32s_C1(FuzzInput& in) { fuzzMalloc<Nuqi32s>(in, nuqiMalloc_32s_C1, 4); }
void fuzzMalloc_32f_C1(FuzzInput& in) { fuzzMalloc<Nuqi32f>(in, nuqiMalloc_32f_C1, 4); }
void fuzzMalloc_8u_C3(FuzzInput& in) { fuzzMalloc<Nuqi8u>(in, nuqiMalloc_8u_C3, 3); }

// A null block does nothing; any allocator's block goes back to the heap.
void fuzzFree(FuzzInput& in) {
    const uint8_t which = in.byte() % 6;
    int32_t step = 0;
    void* block = nullptr;
    const int32_t width = 1 + in.byte() % 64;
    const int32_t height = 1 + in.byte() % 16;
    switch (which) {
    case 0: break;
    case 1: block = nuqiMalloc_8u_C1(width, height, &step); break;
    case 2: block = nuqiMalloc_16s_C1(width, height, &step); break;
    case 3: block = nuqiMalloc_32s_C1(width, height, &step); break;
    case 4: block = nuqiMalloc_32f_C1(width, height, &step); break;
    default: block = nuqiMalloc_8u_C3(width, height, &step); break;
    }
    FUZZ_REQUIRE(which == 0 || block, "a small image could not be allocated");
    const int64_t released = fuzzheap::releases();
    nuqiFree(block);
    FUZZ_REQUIRE(fuzzheap::releases() == released + (block ? 1 : 0), "nuqiFree must release exactly its block");
}

namespace {

// Copy and channel extraction: sometimes source and destination lie in one buffer, `delta` bytes
// apart; the copies then give the element-by-element result (top row first, each row from the
// left), which the model reproduces by reading its own current bytes.
template <typename Copy>
void fuzzRowCopy(FuzzInput& in, Copy copy, int64_t srcStride, const char* what) {
    const ImageSize roi{in.extent(), in.extent()};
    const bool srcNull = in.rare(), dstNull = in.rare();
    const int32_t srcStep = in.step(srcStride * roi.width), dstStep = in.step(roi.width);
    const int64_t channel = srcStride == 3 ? in.byte() % 3 : 0;
    const Fill fill = drawFill(in);
    const bool overlap = in.rare(4);
    const int64_t delta = overlap ? int64_t(int8_t(in.byte())) : 0;
    Call call(in, ordinaryChecks({srcNull, dstNull}, roi, {srcStep, dstStep}));
    // In one buffer the source starts delta bytes from the destination.
    const ImageShape s{roi.width, roi.height, srcStep, delta + channel, 1, srcStride}, d{roi.width, roi.height, dstStep};
    Operand& dst = call.output();
    Operand& src = overlap ? dst : call.source();
    src.addImage(s);
    dst.addImage(d);
    if (!call.build()) return;
    if (call.touches()) fillImage<uint8_t>(src, s, fill, call.rng());
    call.snapshot();
    // src points at the chosen channel of the first pixel.
    const Status got = copy(srcNull ? nullptr : src.as<Nuqi8u>() + delta + channel, srcStep,
                            dstNull ? nullptr : dst.as<Nuqi8u>(), dstStep, roi);
    call.check(got);
    if (got != StatusOk) return;
    Model m(dst);
    for (int64_t y = 0; y < roi.height; ++y)
        for (int64_t x = 0; x < roi.width; ++x)
            m.set<uint8_t>(d.offset(x, y), overlap ? m.get<uint8_t>(s.offset(x, y)) : src.get<uint8_t>(s.offset(x, y)));
    int64_t where = 0;
    FUZZ_REQUIRE(!m.differs(dst, &where), "%s differs at destination byte %lld (source %lld bytes away)", what,
                 (long long)where, (long long)delta);
}

}  // namespace

void fuzzCopy_8u_C1R(FuzzInput& in) { fuzzRowCopy(in, nuqiCopy_8u_C1R, 1, "copy"); }
// Reads the bytes at 3x of each source row: the channel that src points into.
void fuzzCopy_8u_C3C1R(FuzzInput& in) { fuzzRowCopy(in, nuqiCopy_8u_C3C1R, 3, "extraction"); }

// The float's bits are stored unchanged, NaN payloads and -0.0 included.
void fuzzSet_32f_C1R(FuzzInput& in) {
    const uint32_t bits = in.flag() ? in.u32() : 0x7FA00001u;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    const ImageSize roi{in.extent(), in.extent()};
    const bool dstNull = in.rare();
    const int32_t dstStep = in.step(4 * int64_t{roi.width});
    Call call(in, ordinaryChecks({dstNull}, roi, {dstStep}));
    const ImageShape d{roi.width, roi.height, dstStep, 0, 4};
    Operand& dst = call.output();
    dst.addImage(d);
    if (!call.build()) return;
    call.snapshot();
    const Status got = nuqiSet_32f_C1R(value, dstNull ? nullptr : dst.as<Nuqi32f>(), dstStep, roi);
    call.check(got);
    if (got != StatusOk) return;
    Model m(dst);
    for (int64_t y = 0; y < roi.height; ++y)
        for (int64_t x = 0; x < roi.width; ++x) m.set<uint32_t>(d.offset(x, y), bits);
    int64_t where = 0;
    FUZZ_REQUIRE(!m.differs(dst, &where), "fill differs at byte %lld", (long long)where);
}

namespace {

// Steps before sizes; the extents are compared in 64 bits.
Status borderChecks(bool nulls, int32_t srcStep, int32_t dstStep, ImageSize srcSize, ImageSize dstSize,
                    int32_t top, int32_t left) {
    if (nulls) return StatusNullPointerError;
    if (badStep({srcStep, dstStep})) return StatusStepError;
    if (badSize(srcSize) || badSize(dstSize)) return StatusSizeError;
    if (top < 0 || left < 0) return StatusSizeError;
    if (int64_t{dstSize.width} < int64_t{left} + srcSize.width) return StatusSizeError;
    if (int64_t{dstSize.height} < int64_t{top} + srcSize.height) return StatusSizeError;
    return StatusOk;
}

template <typename T, typename Fn> void fuzzBorder(FuzzInput& in, Fn replicate) {
    constexpr int64_t e = sizeof(T);
    const ImageSize srcSize{in.extent(), in.extent()};
    const int32_t top = in.smallOrExtreme(0, 6);
    const int32_t left = in.smallOrExtreme(0, 6);
    ImageSize dstSize;
    if (in.rare(8)) {
        dstSize = {in.extent(), in.extent()};
    } else {
        // Just large enough, or a little larger, or one short (a size error).
        const auto fit = [](int64_t v) { return v > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(v); };
        dstSize = {fit(int64_t{srcSize.width} + left + int(in.byte() % 4) - 1),
                   fit(int64_t{srcSize.height} + top + int(in.byte() % 4) - 1)};
    }
    const bool srcNull = in.rare(), dstNull = in.rare();
    const int32_t srcStep = in.step(e * srcSize.width), dstStep = in.step(e * dstSize.width);
    const Fill fill = drawFill(in);
    // Sometimes the source lies inside the destination's buffer, delta bytes from its start.
    const bool overlap = in.rare(4);
    const int64_t delta = overlap ? int64_t(int8_t(in.byte())) * e + int64_t(in.byte() % 2) : 0;
    Call call(in, borderChecks(srcNull || dstNull, srcStep, dstStep, srcSize, dstSize, top, left));
    const ImageShape s{srcSize.width, srcSize.height, srcStep, delta, e}, d{dstSize.width, dstSize.height, dstStep, 0, e};
    Operand& dst = call.output();
    Operand& src = overlap ? dst : call.source();
    src.addImage(s);
    dst.addImage(d);
    if (!call.build()) return;
    if (call.touches()) fillImage<T>(src, s, fill, call.rng());
    call.snapshot();
    const Status got = replicate(srcNull ? nullptr : reinterpret_cast<const T*>(src.pointer() + delta), srcStep, srcSize,
                                 dstNull ? nullptr : dst.as<T>(), dstStep, dstSize, top, left);
    call.check(got);
    if (got != StatusOk) return;

    // Middle rows, then the bottom border, then the top border, each row element 0 first.
    Model m(dst);
    for (int64_t i = 0; i < srcSize.height; ++i)
        for (int64_t c = 0; c < dstSize.width; ++c) {
            int64_t from = c - left;
            from = from < 0 ? 0 : from >= srcSize.width ? srcSize.width - 1 : from;
            m.set<T>(d.offset(c, top + i), overlap ? m.get<T>(s.offset(from, i)) : src.get<T>(s.offset(from, i)));
        }
    const int64_t lastMiddle = int64_t{top} + srcSize.height - 1;
    for (int64_t r = lastMiddle + 1; r < dstSize.height; ++r)
        for (int64_t c = 0; c < dstSize.width; ++c) m.set<T>(d.offset(c, r), m.get<T>(d.offset(c, lastMiddle)));
    for (int64_t r = 0; r < top; ++r)
        for (int64_t c = 0; c < dstSize.width; ++c) m.set<T>(d.offset(c, r), m.get<T>(d.offset(c, top)));
    int64_t where = 0;
    FUZZ_REQUIRE(!m.differs(dst, &where), "replication differs at destination byte %lld", (long long)where);
}

}  // namespace

void fuzzCopyReplicateBorder_8u(FuzzInput& in) { fuzzBorder<Nuqi8u>(in, nuqiCopyReplicateBorder_8u_C1R); }
void fuzzCopyReplicateBorder_16s(FuzzInput& in) { fuzzBorder<Nuqi16s>(in, nuqiCopyReplicateBorder_16s_C1R); }

}  // namespace fuzz
