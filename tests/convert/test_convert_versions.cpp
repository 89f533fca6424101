// Every version of every convert table entry this processor allows, called directly, against
// the plain element models (convert_reference.h): rows of many lengths (every block and tail
// size) at odd addresses, values of every kind (all bit patterns, exact halves, the saturation
// edges, NaNs, infinities), and source and destination rows in one buffer at every relative
// offset up to a few blocks, where the result must still be the element-order one. The exports
// reach only the version the load hook picked; this compares every one.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "convert/convert_kernel_table.h"
#include "convert_reference.h"
#include "common/fp_env.h"
#include "support/best_kernels.h"
#include "value_gen.h"

KELVOR_TEST_INSTALLS_BEST_KERNELS(kelvor::installConvertKernels)

namespace {

using Row = std::function<void(const unsigned char*, unsigned char*, ptrdiff_t)>;

// One table entry: the row kernel of a column, its element sizes, a model and a value source.
struct Entry {
    const char* name;
    Row row;
    size_t inSize, outSize;
    std::function<void(const unsigned char*, unsigned char*)> model;  // one element
    std::function<void(unsigned char*, std::mt19937&)> value;         // one source element
};

template <typename S, typename D, typename F> std::function<void(const unsigned char*, unsigned char*)> model(F f) {
    return [f](const unsigned char* in, unsigned char* out) {
        S v;
        std::memcpy(&v, in, sizeof v);
        const D r = f(v);
        std::memcpy(out, &r, sizeof r);
    };
}
template <typename T> void anyValue(unsigned char* p, std::mt19937& rng) {
    const T v = gen::anyBits<T>(rng);
    std::memcpy(p, &v, sizeof v);
}
void floatValue(unsigned char* p, std::mt19937& rng) {
    const float v = gen::interestingFloat(rng);
    std::memcpy(p, &v, sizeof v);
}

std::vector<Entry> entries(const kelvor::ConvertKernels& k, uint8_t t8, uint8_t v8, int16_t t16, int16_t v16) {
    return {
        {"widen8u16s", k.widen8u16s, 1, 2, model<uint8_t, int16_t>(ref::convert8u16s), anyValue<uint8_t>},
        {"clamp16s8u", k.clamp16s8u, 2, 1, model<int16_t, uint8_t>(ref::convert16s8u), anyValue<int16_t>},
        {"widen16s32f", k.widen16s32f, 2, 4, model<int16_t, float>(ref::convert16s32f), anyValue<int16_t>},
        {"truncate32f16s", k.truncate32f16s, 4, 2,
         model<float, int16_t>([](float v) { return ref::convert32f16s(v, 0); }), floatValue},
        {"nearest32f16s", k.nearest32f16s, 4, 2,
         model<float, int16_t>([](float v) { return ref::convert32f16s(v, 1); }), floatValue},
        {"raise8u", [=](auto in, auto out, ptrdiff_t n) { k.raise8u(in, out, n, t8, v8); }, 1, 1,
         model<uint8_t, uint8_t>([=](uint8_t x) { return ref::thresholdLess(x, t8, v8); }), anyValue<uint8_t>},
        {"lower8u", [=](auto in, auto out, ptrdiff_t n) { k.lower8u(in, out, n, t8, v8); }, 1, 1,
         model<uint8_t, uint8_t>([=](uint8_t x) { return ref::thresholdGreater(x, t8, v8); }), anyValue<uint8_t>},
        {"raise16s", [=](auto in, auto out, ptrdiff_t n) { k.raise16s(in, out, n, t16, v16); }, 2, 2,
         model<int16_t, int16_t>([=](int16_t x) { return ref::thresholdLess(x, t16, v16); }), anyValue<int16_t>},
        {"lower16s", [=](auto in, auto out, ptrdiff_t n) { k.lower16s(in, out, n, t16, v16); }, 2, 2,
         model<int16_t, int16_t>([=](int16_t x) { return ref::thresholdGreater(x, t16, v16); }), anyValue<int16_t>},
        {"abs16s", k.abs16s, 2, 2, model<int16_t, int16_t>(ref::abs16s), anyValue<int16_t>},
    };
}

// The row at `in` (n elements) converted into `out` within one buffer, by the kernel and by
// the model one element at a time; the whole buffers must agree.
void compareRow(const Entry& e, std::vector<unsigned char> buf, size_t inAt, size_t outAt, ptrdiff_t n,
                const std::string& where) {
    std::vector<unsigned char> expect = buf;
    for (ptrdiff_t i = 0; i < n; ++i)
        e.model(expect.data() + inAt + size_t(i) * e.inSize, expect.data() + outAt + size_t(i) * e.outSize);
    {
        const kelvor::FpEnvGuard fpEnv;  // as the exports run the float rows
        e.row(buf.data() + inAt, buf.data() + outAt, n);
    }
    ASSERT_TRUE(buf == expect) << e.name << ": " << where;
}

const ptrdiff_t kLengths[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 100, 129, 257, 1000};

TEST(ConvertVersions, SeparateRowsEveryLength) {
    for (const auto& column : testisa::columnsOnThisProcessor()) {
        SCOPED_TRACE(column.name);
        std::mt19937 rng(31);
        for (int round = 0; round < 20; ++round) {
            const auto k = kelvor::convertKernelsFor(column.isa);
            // Odd rounds replace by the threshold itself, as the exports do.
            const uint8_t t8 = uint8_t(rng());
            const int16_t t16 = int16_t(rng());
            const uint8_t v8 = round % 2 ? t8 : uint8_t(rng());
            const int16_t v16 = round % 2 ? t16 : int16_t(rng());
            for (const Entry& e : entries(k, t8, v8, t16, v16)) {
                for (ptrdiff_t n : kLengths) {
                    const size_t inAt = 3 + rng() % 8, outAt = inAt + n * e.inSize + 5 + rng() % 8;
                    std::vector<unsigned char> buf(outAt + n * e.outSize + 40);
                    for (auto& b : buf) b = static_cast<unsigned char>(rng());
                    for (ptrdiff_t i = 0; i < n; ++i) e.value(buf.data() + inAt + size_t(i) * e.inSize, rng);
                    compareRow(e, buf, inAt, outAt, n, "n " + std::to_string(n));
                    if (HasFailure()) return;
                }
            }
        }
    }
}

TEST(ConvertVersions, OverlappingRowsEveryOffset) {
    for (const auto& column : testisa::columnsOnThisProcessor()) {
        SCOPED_TRACE(column.name);
        std::mt19937 rng(32);
        const auto k = kelvor::convertKernelsFor(column.isa);
        // Replacement values other than the threshold, then the threshold itself (as the exports
        // pass it); the conversions simply run twice.
        std::vector<Entry> all = entries(k, 100, 7, -5, 1234);
        const std::vector<Entry> same = entries(k, 100, 100, -5, -5);
        all.insert(all.end(), same.begin(), same.end());
        for (const Entry& e : all) {
            for (ptrdiff_t n : {ptrdiff_t(33), ptrdiff_t(100)}) {
                for (int offset = -140; offset <= 140; ++offset) {
                    std::vector<unsigned char> buf(1200);
                    for (auto& b : buf) b = static_cast<unsigned char>(rng());
                    const size_t inAt = 300, outAt = size_t(300 + offset);
                    for (ptrdiff_t i = 0; i < n; ++i) e.value(buf.data() + inAt + size_t(i) * e.inSize, rng);
                    compareRow(e, buf, inAt, outAt, n, "n " + std::to_string(n) + " offset " + std::to_string(offset));
                    if (HasFailure()) return;
                }
            }
        }
    }
}

}  // namespace
