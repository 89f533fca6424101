// 32-bit x86: a caller may reach an export with the stack only 4-byte aligned (the Windows
// convention guarantees no more, and code from other compilers relies on that), while the
// kernels spill 16- and 32-byte vectors. Each call here goes through a trampoline that misaligns
// the stack by 4, 8 or 12 bytes before the call instruction, and must give the same bytes as a
// plain call. One call per subsystem with vector kernels, on their AVX2 path where the
// processor has one and on the baseline otherwise.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kelvorfuncs.h"

#if defined(__i386__)

namespace {

// callMisaligned(fn, words, count, offset): copies `count` 32-bit argument words onto a stack
// that is 16-byte aligned minus `offset` bytes at the call instruction, calls fn (cdecl) and
// returns its 32-bit result.
extern "C" __attribute__((naked, used)) int32_t callMisaligned(const void*, const uint32_t*, int32_t, int32_t) {
    // A naked function gets no prologue, so this code builds its own frame: 8(%ebp) is the
    // function, 12 the words, 16 the count, 20 the offset. Space for the words is taken first,
    // then rounded down to 16 bytes, then lowered by the offset; rounding last would cancel the
    // misalignment. With offset 4 the call instruction sees %esp at 12 modulo 16. The arguments
    // stay below the saved registers, and a count of 0 copies nothing. Afterwards %esp is
    // recomputed from %ebp, whatever was passed, and %eax is left alone because it carries the
    // result.
    asm volatile(
        "push %ebp\n\t"
        "mov %esp, %ebp\n\t"
        "push %esi\n\t"
        "push %edi\n\t"
        "push %ebx\n\t"
        "mov 12(%ebp), %esi\n\t"  // argument words
        "mov 16(%ebp), %ecx\n\t"  // their count
        "lea (,%ecx,4), %ebx\n\t"
        "sub %ebx, %esp\n\t"
        "sub $16, %esp\n\t"
        "and $-16, %esp\n\t"
        "sub 20(%ebp), %esp\n\t"  // the misalignment
        "xor %edx, %edx\n\t"
        "1:\n\t"
        "cmp %ecx, %edx\n\t"
        "jge 2f\n\t"
        "mov (%esi,%edx,4), %edi\n\t"
        "mov %edi, (%esp,%edx,4)\n\t"
        "inc %edx\n\t"
        "jmp 1b\n\t"
        "2:\n\t"
        "call *8(%ebp)\n\t"
        "lea -12(%ebp), %esp\n\t"
        "pop %ebx\n\t"
        "pop %edi\n\t"
        "pop %esi\n\t"
        "pop %ebp\n\t"
        "ret\n\t");
}

// Argument words of a cdecl call, in order.
struct Words {
    // Word 0 is copied to the lowest address, where cdecl expects the first argument, so values
    // must be streamed in parameter order.
    std::vector<uint32_t> w;
    // Takes the value's exact type: a double adds two words, so an int literal in its place would
    // shift every later argument. Returning *this lets one expression list a whole call.
    template <typename T> Words& operator<<(const T& v) {
        // Sizes such as 6 bytes are rejected; 1- and 2-byte values are accepted and widened to one
        // word.
        static_assert(sizeof(T) % 4 == 0 || sizeof(T) < 4);
        // Zero-filled so that the unused upper bytes of a small value are defined. The extra cell
        // keeps the array non-empty when sizeof(T) / 4 is 0.
        uint32_t cells[sizeof(T) / 4 + 1] = {};
        std::memcpy(cells, &v, sizeof(T));
        // Rounds up to whole words: 2 bytes give (2 + 3) / 4 = 1 word, 8 bytes give 11 / 4 = 2.
        // The spare cell is not pushed for multiples of 4.
        for (size_t i = 0; i < (sizeof(T) + 3) / 4; ++i) w.push_back(cells[i]);
        return *this;
    }
};

struct Case {
    std::string name;
    // Runs the call, plainly (offset < 0) or through the trampoline, into fresh outputs.
    std::function<std::vector<unsigned char>(int offset)> run;
};

// The fixed seed makes every run of a case rebuild identical input, which is what allows outputs
// of separate runs to be compared.
template <typename T> std::vector<T> randomImage(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<T> v(n);
    for (auto& e : v) e = T(rng());
    return v;
}

// Puts the status in the first 4 bytes, ahead of the pixels, so a single vector comparison covers
// both.
template <typename T> std::vector<unsigned char> bytes(const std::vector<T>& v, int32_t status) {
    std::vector<unsigned char> b(v.size() * sizeof(T) + 4);
    std::memcpy(b.data(), &status, 4);
    std::memcpy(b.data() + 4, v.data(), v.size() * sizeof(T));
    return b;
}

// A negative offset selects the plain call and ignores the words. Offset 0 still uses the
// trampoline, which checks the argument words on an aligned stack. As fn is untyped, the compiler
// cannot compare the words with the signature: they must match the arguments of the plain lambda
// in order, type and value.
int32_t invoke(const void* fn, const Words& a, int offset, const std::function<int32_t()>& plain) {
    if (offset < 0) return plain();
    return callMisaligned(fn, a.w.data(), int32_t(a.w.size()), offset);
}

// Each case creates its inputs and outputs inside the lambda, so no run sees what an earlier one
// wrote. The status is stored in s before bytes() reads the output, which the call has to fill
// first.
std::vector<Case> cases() {
    std::vector<Case> c;
    c.push_back({"Resize_8u cubic x2", [](int off) {
                     const auto src = randomImage<uint8_t>(67 * 45, 1);
                     std::vector<uint8_t> dst(134 * 90);
                     const ImageSize ss{67, 45}, ds{134, 90};
                     const ImageRect roi{0, 0, 67, 45};
                     const double f = 2.0;
                     const Interpolation m = InterpolationCubic;
                     Words a;
                     // The factors are passed as the double f, two words each; cdecl on the stack
                     // needs no padding before them.
                     a << src.data() << ss << int32_t(67) << roi << dst.data() << int32_t(134) << ds << f << f << m;
                     const int32_t s = invoke(reinterpret_cast<const void*>(&nuqiResize_8u_C1R), a, off, [&] {
                         return nuqiResize_8u_C1R(src.data(), ss, 67, roi, dst.data(), 134, ds, f, f, m);
                     });
                     return bytes(dst, s);
                 }});
    c.push_back({"Resize_16u linear x0.5", [](int off) {
                     const auto src = randomImage<uint16_t>(130 * 70, 2);
                     std::vector<uint16_t> dst(65 * 35);
                     const ImageSize ss{130, 70}, ds{65, 35};
                     const ImageRect roi{0, 0, 130, 70};
                     const double f = 0.5;
                     const Interpolation m = InterpolationLinear;
                     Words a;
                     // Steps count bytes, not pixels: 130 source pixels of 2 bytes make 260, and
                     // 65 destination pixels make 130.
                     a << src.data() << ss << int32_t(260) << roi << dst.data() << int32_t(130) << ds << f << f << m;
                     const int32_t s = invoke(reinterpret_cast<const void*>(&nuqiResize_16u_C1R), a, off, [&] {
                         return nuqiResize_16u_C1R(src.data(), ss, 260, roi, dst.data(), 130, ds, f, f, m);
                     });
                     return bytes(dst, s);
                 }});
    c.push_back({"Filter_16s 7x7 /224", [](int off) {
                     const auto src = randomImage<int16_t>(80 * 50, 3);
                     std::vector<int16_t> dst(70 * 40);
                     std::vector<int32_t> k(49);
                     // Coefficients run from -3 (i = 0) to 7 (i = 3, where 21 % 11 = 10), so the
                     // sums mix signs.
                     for (int i = 0; i < 49; ++i) k[size_t(i)] = (i * 7) % 11 - 3;
                     const ImageSize roi{70, 40}, ks{7, 7};
                     const ImagePoint anchor{3, 3};
                     // Starts at column 5, row 5 of the 80x50 source. The 7x7 kernel with a
                     // centred anchor reaches 3 pixels further each way, so it reads columns 2 to
                     // 77 and rows 2 to 47, all inside the image.
                     const int16_t* s0 = src.data() + 5 * 80 + 5;
                     Words a;
                     a << s0 << int32_t(160) << dst.data() << int32_t(140) << roi << k.data() << ks << anchor << int32_t(224);
                     const int32_t s = invoke(reinterpret_cast<const void*>(&nuqiFilter_16s_C1R), a, off, [&] {
                         return nuqiFilter_16s_C1R(s0, 160, dst.data(), 140, roi, k.data(), ks, anchor, 224);
                     });
                     return bytes(dst, s);
                 }});
    c.push_back({"Filter_8u 3x3 /6", [](int off) {
                     const auto src = randomImage<uint8_t>(80 * 50, 4);
                     std::vector<uint8_t> dst(70 * 40);
                     // Positive weights total 8 and the negative one is -1, so with divisor 6 the
                     // quotient can range from -42.5 to 340, beyond 8 bits at both ends.
                     const int32_t k[9] = {1, 2, 1, 0, 1, 0, -1, 2, 1};
                     const ImageSize roi{70, 40}, ks{3, 3};
                     const ImagePoint anchor{1, 1};
                     const uint8_t* s0 = src.data() + 5 * 80 + 5;
                     Words a;
                     // &k[0] is needed here: k itself would bind to the template as an array, and
                     // its nine values would be pushed instead of one pointer.
                     a << s0 << int32_t(80) << dst.data() << int32_t(70) << roi << &k[0] << ks << anchor << int32_t(6);
                     const int32_t s = invoke(reinterpret_cast<const void*>(&nuqiFilter_8u_C1R), a, off, [&] {
                         return nuqiFilter_8u_C1R(s0, 80, dst.data(), 70, roi, k, ks, anchor, 6);
                     });
                     return bytes(dst, s);
                 }});
    c.push_back({"DCTQuantFwd8x8LS", [](int off) {
                     const auto src = randomImage<uint8_t>(64, 5);
                     // Filled directly rather than through nuqiQuantFwdTableInit_JPEG_8u16u, so
                     // the case depends on a single export.
                     std::vector<uint16_t> table(64, 2048);
                     std::vector<int16_t> dst(64);
                     Words a;
                     a << src.data() << int32_t(8) << dst.data() << table.data();
                     const int32_t s = invoke(reinterpret_cast<const void*>(&nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R), a,
                                              off, [&] {
                                                  return nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R(src.data(), 8, dst.data(),
                                                                                             table.data());
                                              });
                     return bytes(dst, s);
                 }});
    c.push_back({"Mul_16s scale 1", [](int off) {
                     const auto src = randomImage<int16_t>(301 * 7, 6);
                     // The call works in place: dst is the second operand as well as the result.
                     // It therefore needs data of its own, and must be rebuilt for each run.
                     auto dst = randomImage<int16_t>(301 * 7, 7);
                     const ImageSize roi{301, 7};
                     const ScaleFactor sf = 1;
                     Words a;
                     a << src.data() << int32_t(602) << dst.data() << int32_t(602) << roi << sf;
                     const int32_t s = invoke(reinterpret_cast<const void*>(&nuqiMul_16s_C1IRSfs), a, off, [&] {
                         return nuqiMul_16s_C1IRSfs(src.data(), 602, dst.data(), 602, roi, sf);
                     });
                     return bytes(dst, s);
                 }});
    c.push_back({"Convert_32f16s nearest", [](int off) {
                     std::vector<float> src(999);
                     // The index becomes an int before the subtraction, since a size_t would wrap
                     // below 500. Values go from -375 to 373.5 in steps of 0.75 and include exact
                     // halves, such as 1.5 at i = 502.
                     for (size_t i = 0; i < src.size(); ++i) src[i] = float(int(i) - 500) * 0.75f;
                     std::vector<int16_t> dst(999);
                     const ImageSize roi{999, 1};
                     const RoundMode m = RoundModeNearest;
                     Words a;
                     a << src.data() << int32_t(3996) << dst.data() << int32_t(1998) << roi << m;
                     const int32_t s = invoke(reinterpret_cast<const void*>(&nuqiConvert_32f16s_C1R), a, off, [&] {
                         return nuqiConvert_32f16s_C1R(src.data(), 3996, dst.data(), 1998, roi, m);
                     });
                     return bytes(dst, s);
                 }});
    c.push_back({"MinMax_8u", [](int off) {
                     auto src = randomImage<uint8_t>(1000 * 9, 8);
                     // Limits pixels to 1..250, so neither result can be 0, the value out starts
                     // with; an output left unwritten cannot pass for a real minimum or maximum.
                     for (auto& e : src) e = uint8_t(1 + e % 250);
                     std::vector<uint8_t> out(2);
                     const ImageSize roi{1000, 9};
                     Words a;
                     a << src.data() << int32_t(1000) << roi << &out[0] << &out[1];
                     const int32_t s = invoke(reinterpret_cast<const void*>(&nuqiMinMax_8u_C1R), a, off, [&] {
                         return nuqiMinMax_8u_C1R(src.data(), 1000, roi, &out[0], &out[1]);
                     });
                     return bytes(out, s);
                 }});
    c.push_back({"Copy_8u_C3C1R", [](int off) {
                     const auto src = randomImage<uint8_t>(3 * 777 * 3, 9);
                     std::vector<uint8_t> dst(777 * 3);
                     const ImageSize roi{777, 3};
                     // Starting one byte in selects the second of the three interleaved channels.
                     // The last byte read is 1 + 2 * 2331 + 3 * 776 = 6991, within the 6993
                     // allocated.
                     const uint8_t* s1 = src.data() + 1;
                     Words a;
                     a << s1 << int32_t(3 * 777) << dst.data() << int32_t(777) << roi;
                     const int32_t s = invoke(reinterpret_cast<const void*>(&nuqiCopy_8u_C3C1R), a, off, [&] {
                         return nuqiCopy_8u_C3C1R(s1, 3 * 777, dst.data(), 777, roi);
                     });
                     return bytes(dst, s);
                 }});
    return c;
}

// The plain run serves as the reference for the other four. Everything runs in this process, so a
// fault on a misaligned vector access ends the program instead of being recorded as a failed
// expectation.
TEST(StackAlignment, MisalignedCallersGetTheSameBytes) {
    for (const Case& c : cases()) {
        const std::vector<unsigned char> plain = c.run(-1);
        // plain[0] is the low byte of the status stored by bytes(). Without this check, calls that
        // all failed alike would compare equal and pass.
        ASSERT_EQ(plain[0], 0) << c.name << ": the plain call failed";
        for (int offset : {0, 4, 8, 12}) EXPECT_EQ(c.run(offset), plain) << c.name << ", stack offset " << offset;
    }
}

}  // namespace

#else

// Other targets compile only this placeholder, so the program still has a test to report, marked
// as skipped.
TEST(StackAlignment, OnlyOn32BitX86) { GTEST_SKIP() << "64-bit conventions keep the stack 16-byte aligned"; }

#endif
