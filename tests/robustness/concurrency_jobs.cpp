// The jobs of the concurrency test. Sources are built once and shared by every thread; each run
// allocates its own destination (in-place operations copy their shared source first).
#include "concurrency_jobs.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

#include "kelvorfuncs.h"

namespace robustness {
namespace {

// At 61 by 37 neither side is a multiple of 8 or 16, so an implementation that works in blocks
// also has leftover columns and rows to handle.
constexpr int32_t kWidth = 61;
constexpr int32_t kHeight = 37;

// A shared source image of T with an odd padding, random contents.
template <typename T> struct Image {
    // The step counts bytes, not pixels. A 16-bit image 61 wide with pad 5 has step 2 * 61 + 5 =
    // 127, so its odd rows start at odd addresses.
    int32_t width, height, step;
    std::vector<unsigned char> bytes;
    Image(int32_t w, int32_t h, int32_t pad, uint32_t seed) : width(w), height(h), step(w * int32_t(sizeof(T)) + pad) {
        // The buffer holds full steps for all rows, the padding after the last one included.
        bytes.resize(size_t(step) * size_t(h));
        // A fixed seed makes the contents the same in every process, because std::mt19937 has a
        // specified sequence. Padding bytes are random too.
        std::mt19937 rng(seed);
        for (auto& b : bytes) b = static_cast<unsigned char>(rng());
    }
    // Only the start of the first row should be reached by pointer arithmetic on T. Later rows
    // need byte offsets, since the step need not be a multiple of sizeof(T).
    const T* ptr() const { return reinterpret_cast<const T*>(bytes.data()); }
    ImageSize size() const { return {width, height}; }
};

// A destination of `bytes` bytes, filled with a pattern, and what a run returns.
struct Output {
    std::vector<unsigned char> bytes;
    // The constant fill makes bytes that a call leaves alone identical from run to run.
    // Uninitialised or varying contents would make correct runs look different, and a stray write
    // into padding changes the pattern and so shows up.
    explicit Output(size_t n) : bytes(n, 0xA5) {}
    template <typename T> T* as() { return reinterpret_cast<T*>(bytes.data()); }
    // Callers pass the library call itself as the argument, so it has finished writing to the
    // buffer before this body copies it. Calling the function after result() would return the
    // untouched pattern.
    std::vector<unsigned char> result(Status s) const {
        std::vector<unsigned char> out(bytes);
        out.resize(out.size() + sizeof s);
        // The status goes behind the image bytes, so one comparison of the vector covers both. The
        // offset is the size of the member, which the resize of the copy did not change.
        std::memcpy(out.data() + bytes.size(), &s, sizeof s);
        return out;
    }
};

// A float image whose values are small, moderate and special (zero, infinities, NaN).
std::vector<unsigned char> floatImage(int32_t w, int32_t h, int32_t step, uint32_t seed) {
    // Padding stays zero here, unlike in Image, because the loops below write only the w pixels of
    // each row.
    std::vector<unsigned char> bytes(size_t(step) * size_t(h), 0);
    std::mt19937 rng(seed);
    // The list must keep seven entries to match the rng() % 7 below. 40000, -32768.5 and 1e30 lie
    // outside the signed 16-bit range, which gives the conversion to 16s values that do not fit.
    const float specials[] = {0.0f, -0.0f, 1e30f, -1e-30f, 2.5f, -32768.5f, 40000.0f};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // About one pixel in eight takes a special value. The others are k * 0.37 with k from
            // -40000 to 39999, so they run from -14800 to about 14799.6 and stay within 16 bits.
            const float v = rng() % 8 == 0 ? specials[rng() % 7] : float(int32_t(rng() % 80000) - 40000) * 0.37f;
            // Copied bytewise because the step used by the jobs is 247, not a multiple of 4: row 1
            // starts at byte 247, where a float may not be stored directly.
            std::memcpy(bytes.data() + size_t(y) * size_t(step) + size_t(x) * 4, &v, 4);
        }
    return bytes;
}

// Builds a job around one allocator. The block's address can differ between runs, so the result
// holds only what should repeat: the step, whether the address is a multiple of 32, and one byte
// read back.
template <typename T, typename Alloc> ExportJob allocJob(const char* name, Alloc alloc) {
    return {name, [alloc] {
                int32_t step = 0;
                T* image = alloc(kWidth, kHeight, &step);
                std::vector<unsigned char> out(sizeof step);
                std::memcpy(out.data(), &step, sizeof step);
                // After a failed allocation the result is just the four step bytes, so it differs
                // in length from a successful one.
                if (image) {
                    // Writing all rows at full step, padding included, touches the whole extent
                    // that the returned step promises.
                    std::memset(image, 0x3C, size_t(step) * kHeight);
                    out.push_back(reinterpret_cast<uintptr_t>(image) % 32 == 0);
                    // The last byte of the last row reads back as 0x3C unless something else wrote
                    // to the block in between, such as another thread given overlapping memory.
                    out.push_back(reinterpret_cast<unsigned char*>(image)[size_t(step) * kHeight - 1]);
                }
                nuqiFree(image);
                return out;
            }};
}

}  // namespace

// Builds the inputs once, then the jobs that use them. Each closure holds its inputs by shared_ptr
// copy, so they outlive this function for as long as a job needs them. Several threads may run the
// same closure, so a job must only read what it captures and write to its own locals.
std::vector<ExportJob> exportJobs() {
    const auto u8 = std::make_shared<const Image<Nuqi8u>>(kWidth, kHeight, 3, 1);
    const auto u8b = std::make_shared<const Image<Nuqi8u>>(kWidth, kHeight, 6, 2);
    // Three interleaved channels are stored as a one-channel image 183 wide, which with pad 1
    // gives a step of 184 bytes.
    const auto c3 = std::make_shared<const Image<Nuqi8u>>(3 * kWidth, kHeight, 1, 3);
    const auto s16 = std::make_shared<const Image<Nuqi16s>>(kWidth, kHeight, 5, 4);
    const auto s16b = std::make_shared<const Image<Nuqi16s>>(kWidth, kHeight, 2, 5);
    const auto u16 = std::make_shared<const Image<Nuqi16u>>(kWidth, kHeight, 1, 6);
    // 61 * 4 + 3 = 247 bytes, so most float rows start unaligned.
    const int32_t fStep = kWidth * 4 + 3;
    const auto f32 = std::make_shared<const std::vector<unsigned char>>(floatImage(kWidth, kHeight, fStep, 7));
    const auto f32b = std::make_shared<const std::vector<unsigned char>>(floatImage(kWidth, kHeight, fStep, 8));
    const ImageSize roi{kWidth, kHeight};
    // Leaves 55 by 31 pixels. Started at (3, 3), this region keeps a margin of three pixels on
    // each side for the filters to read.
    const ImageSize inner{kWidth - 6, kHeight - 6};

    // JPEG tables and a coefficient block.
    auto raw = std::make_shared<std::vector<Nuqi8u>>(64);
    auto fwd = std::make_shared<std::vector<Nuqi16u>>(64);
    auto inv = std::make_shared<std::vector<Nuqi16u>>(64);
    auto coefficients = std::make_shared<std::vector<Nuqi16s>>(64);
    // Table entries run from 1 to 90 and are never 0, so none is a zero quantiser; i = 5 gives 1 +
    // 185 % 90 = 6. Coefficients run from -20 to 20; i = 1 gives 53 % 41 - 20 = -8.
    for (int i = 0; i < 64; ++i) {
        (*raw)[size_t(i)] = Nuqi8u(1 + (i * 37) % 90);
        (*coefficients)[size_t(i)] = Nuqi16s((i * 53) % 41 - 20);
    }
    // Both tables must be filled before any job runs, since the two DCT jobs read them from
    // several threads without a lock.
    nuqiQuantFwdTableInit_JPEG_8u16u(raw->data(), fwd->data());
    nuqiQuantInvTableInit_JPEG_8u16u(raw->data(), inv->data());

    // Filter kernels, histogram levels.
    auto kernel = std::make_shared<std::vector<Nuqi32s>>(std::vector<Nuqi32s>{1, 2, -1, 3, 5, 3, -1, 2, 1, 0, 4, 1, 2, 2, 1});
    auto levelsRising = std::make_shared<std::vector<Nuqi32s>>();
    // The levels rise strictly from -40000 to 40730, so they reach past both ends of the 16-bit
    // pixel range.
    for (int k = 0; k < 300; ++k) levelsRising->push_back(-40000 + 270 * k);
    auto levelsScattered = std::make_shared<std::vector<Nuqi32s>>();
    // The remainder wraps, which breaks the order: k = 8 gives 28352 and k = 9 gives -33729. All
    // levels lie between -35000 and 34999.
    for (int k = 0; k < 500; ++k) levelsScattered->push_back((k * 7919) % 70000 - 35000);
    auto levelsFew = std::make_shared<std::vector<Nuqi32s>>(std::vector<Nuqi32s>{-30000, -100, 0, 5, 900, 20000});

    // In-place operations start from a copy of a shared source.
    const auto inPlace16 = [s16](auto op) {
        return [s16, op] {
            Output o(s16->bytes.size());
            std::memcpy(o.bytes.data(), s16->bytes.data(), o.bytes.size());
            return o.result(op(o.as<Nuqi16s>(), s16->step));
        };
    };
    const auto inPlace8 = [u8](auto op) {
        return [u8, op] {
            Output o(u8->bytes.size());
            std::memcpy(o.bytes.data(), u8->bytes.data(), o.bytes.size());
            return o.result(op(o.as<Nuqi8u>(), u8->step));
        };
    };
    // 70 and 129 bytes. The odd 16-bit step puts every second destination row at an odd offset.
    const int32_t dst8Step = kWidth + 9, dst16Step = 2 * kWidth + 7;

    std::vector<ExportJob> jobs;
    jobs.push_back({"QuantFwdRawTableInit", [raw] {
                        Output o(64);
                        // The call takes a single table pointer, so it gets a private copy; the
                        // shared raw table also feeds other jobs.
                        std::memcpy(o.bytes.data(), raw->data(), 64);
                        return o.result(nuqiQuantFwdRawTableInit_JPEG_8u(o.as<Nuqi8u>(), 75));
                    }});
    jobs.push_back({"QuantFwdTableInit", [raw] {
                        Output o(128);
                        return o.result(nuqiQuantFwdTableInit_JPEG_8u16u(raw->data(), o.as<Nuqi16u>()));
                    }});
    jobs.push_back({"QuantInvTableInit", [raw] {
                        Output o(128);
                        return o.result(nuqiQuantInvTableInit_JPEG_8u16u(raw->data(), o.as<Nuqi16u>()));
                    }});
    jobs.push_back(allocJob<Nuqi8u>("Malloc_8u_C1", nuqiMalloc_8u_C1));
    jobs.push_back(allocJob<Nuqi16s>("Malloc_16s_C1", nuqiMalloc_16s_C1));
    jobs.push_back(allocJob<Nuqi32s>("Malloc_32s_C1", nuqiMalloc_32s_C1));
    jobs.push_back(allocJob<Nuqi32f>("Malloc_32f_C1", nuqiMalloc_32f_C1));
    jobs.push_back({"Free", [] {
                        nuqiFree(nullptr);
                        int32_t step = 0;
                        void* block = nuqiMalloc_8u_C1(5, 5, &step);
                        nuqiFree(block);
                        // The braces make a vector of one element, 1 or 0, not a vector of that
                        // length.
                        return std::vector<unsigned char>{block != nullptr};
                    }});
    jobs.push_back({"DCTQuantFwd", [u8, fwd] {
                        Output o(128);
                        // Starting at column 3 moves the 8 by 8 block off the start of the rows.
                        // The output is 64 coefficients of two bytes.
                        return o.result(nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R(u8->ptr() + 3, u8->step, o.as<Nuqi16s>(), fwd->data()));
                    }});
    jobs.push_back({"DCTQuantInv", [coefficients, inv] {
                        // Eight rows of 11 bytes leave three spare bytes per row, where a write
                        // past the eighth pixel would show.
                        Output o(8 * 11);
                        return o.result(nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R(coefficients->data(), o.as<Nuqi8u>(), 11, inv->data()));
                    }});
    jobs.push_back({"Copy_8u_C1R", [u8, roi, dst8Step] {
                        Output o(size_t(dst8Step) * kHeight);
                        return o.result(nuqiCopy_8u_C1R(u8->ptr(), u8->step, o.as<Nuqi8u>(), dst8Step, roi));
                    }});
    jobs.push_back({"MulC_8u", inPlace8([roi](Nuqi8u* p, int32_t s) { return nuqiMulC_8u_C1IRSfs(7, p, s, roi, 2); })});
    jobs.push_back({"CopyReplicateBorder_8u", [u8, roi] {
                        // Five extra columns and four extra rows leave room for the offsets 3 and
                        // 2 with border on all four sides.
                        const ImageSize d{kWidth + 5, kHeight + 4};
                        Output o(size_t(d.width + 1) * size_t(d.height));
                        return o.result(nuqiCopyReplicateBorder_8u_C1R(u8->ptr(), u8->step, roi, o.as<Nuqi8u>(), d.width + 1, d, 3, 2));
                    }});
    jobs.push_back({"CopyReplicateBorder_16s", [s16, roi] {
                        const ImageSize d{kWidth + 3, kHeight + 6};
                        Output o(size_t(2 * d.width + 3) * size_t(d.height));
                        return o.result(nuqiCopyReplicateBorder_16s_C1R(s16->ptr(), s16->step, roi, o.as<Nuqi16s>(), 2 * d.width + 3, d, 1, 3));
                    }});
    jobs.push_back({"Filter_8u", [u8, kernel, inner, dst8Step] {
                        Output o(size_t(dst8Step) * kHeight);
                        // Moves the origin to pixel (3, 3), so the 5 by 3 kernel anchored at (2,
                        // 1) finds its neighbours inside the image.
                        const Nuqi8u* origin = u8->ptr() + 3 * u8->step + 3;
                        return o.result(nuqiFilter_8u_C1R(origin, u8->step, o.as<Nuqi8u>(), dst8Step, inner, kernel->data(), {5, 3}, {2, 1}, 7));
                    }});
    jobs.push_back({"Filter_16s", [s16, kernel, inner, dst16Step] {
                        Output o(size_t(dst16Step) * kHeight);
                        // The offset is taken in bytes, 3 * 127 + 6 = 387, because three odd steps
                        // are not a whole number of 16-bit pixels.
                        const auto* origin = reinterpret_cast<const Nuqi16s*>(s16->bytes.data() + 3 * s16->step + 6);
                        return o.result(nuqiFilter_16s_C1R(origin, s16->step, o.as<Nuqi16s>(), dst16Step, inner, kernel->data(), {3, 5}, {1, 2}, 6));
                    }});
    jobs.push_back({"MinMax_8u", [u8, roi] {
                        // Byte 0 receives the minimum and byte 1 the maximum.
                        Output o(2);
                        return o.result(nuqiMinMax_8u_C1R(u8->ptr(), u8->step, roi, o.as<Nuqi8u>(), o.as<Nuqi8u>() + 1));
                    }});
    jobs.push_back({"Min_8u", [u8, roi] {
                        Output o(1);
                        return o.result(nuqiMin_8u_C1R(u8->ptr() + 1, u8->step, {kWidth - 1, kHeight}, o.as<Nuqi8u>()));
                    }});
    jobs.push_back({"Max_8u", [u8b, roi] {
                        Output o(1);
                        return o.result(nuqiMax_8u_C1R(u8b->ptr(), u8b->step, roi, o.as<Nuqi8u>()));
                    }});
    for (const Interpolation m : {InterpolationNearest, InterpolationLinear, InterpolationCubic, InterpolationSuper}) {
        // Super-sampling gets factors below 1 in both directions. The other methods enlarge in x
        // and shrink in y within one call.
        const double fx = m == InterpolationSuper ? 0.4 : 1.7, fy = m == InterpolationSuper ? 0.5 : 0.8;
        jobs.push_back({"Resize_8u method " + std::to_string(m), [u8, roi, m, fx, fy] {
                            const ImageSize d{120, 40};
                            // The 57 by 35 source region scales to at most 96.9 by 28, which fits
                            // in the 120 by 40 destination.
                            Output o(size_t(d.width + 3) * size_t(d.height));
                            return o.result(nuqiResize_8u_C1R(u8->ptr(), roi, u8->step, {2, 1, kWidth - 4, kHeight - 2},
                                                              o.as<Nuqi8u>(), d.width + 3, d, fx, fy, m));
                        }});
        jobs.push_back({"Resize_16u method " + std::to_string(m), [u16, roi, m, fx, fy] {
                            const ImageSize d{110, 33};
                            Output o(size_t(2 * d.width + 1) * size_t(d.height));
                            return o.result(nuqiResize_16u_C1R(u16->ptr(), roi, u16->step, {1, 3, kWidth - 2, kHeight - 4},
                                                               o.as<Nuqi16u>(), 2 * d.width + 1, d, fx, fy, m));
                        }});
    }
    jobs.push_back({"Sub_16s_C1RSfs", [s16, s16b, roi, dst16Step] {
                        Output o(size_t(dst16Step) * kHeight);
                        return o.result(nuqiSub_16s_C1RSfs(s16->ptr(), s16->step, s16b->ptr(), s16b->step, o.as<Nuqi16s>(), dst16Step, roi, 1));
                    }});
    // The helper's copy of s16 is both operand and destination, while s16b stays shared and
    // read-only.
    jobs.push_back({"Mul_16s", inPlace16([s16b, roi](Nuqi16s* p, int32_t s) {
                        return nuqiMul_16s_C1IRSfs(s16b->ptr(), s16b->step, p, s, roi, 9);
                    })});
    jobs.push_back({"Sub_16s_I", inPlace16([s16b, roi](Nuqi16s* p, int32_t s) {
                        return nuqiSub_16s_C1IRSfs(s16b->ptr(), s16b->step, p, s, roi, -2);
                    })});
    jobs.push_back({"Convert_8u16s", [u8, roi, dst16Step] {
                        Output o(size_t(dst16Step) * kHeight);
                        return o.result(nuqiConvert_8u16s_C1R(u8->ptr(), u8->step, o.as<Nuqi16s>(), dst16Step, roi));
                    }});
    jobs.push_back({"Convert_16s8u", [s16, roi, dst8Step] {
                        Output o(size_t(dst8Step) * kHeight);
                        return o.result(nuqiConvert_16s8u_C1R(s16->ptr(), s16->step, o.as<Nuqi8u>(), dst8Step, roi));
                    }});
    jobs.push_back({"Convert_16s32f", [s16, roi] {
                        Output o(size_t(4 * kWidth + 1) * kHeight);
                        return o.result(nuqiConvert_16s32f_C1R(s16->ptr(), s16->step, o.as<Nuqi32f>(), 4 * kWidth + 1, roi));
                    }});
    for (const RoundMode mode : {RoundModeZero, RoundModeNearest}) {
        // Multiples of 0.37 have fractions, such as 0.74, so the rounding mode can change the
        // result.
        jobs.push_back({"Convert_32f16s mode " + std::to_string(mode), [f32, fStep, roi, dst16Step, mode] {
                            Output o(size_t(dst16Step) * kHeight);
                            return o.result(nuqiConvert_32f16s_C1R(reinterpret_cast<const Nuqi32f*>(f32->data()), fStep,
                                                                   o.as<Nuqi16s>(), dst16Step, roi, mode));
                        }});
    }
    jobs.push_back({"Add_16s", inPlace16([s16b, roi](Nuqi16s* p, int32_t s) {
                        return nuqiAdd_16s_C1IRSfs(s16b->ptr(), s16b->step, p, s, roi, 1);
                    })});
    jobs.push_back({"AddC_16s", inPlace16([roi](Nuqi16s* p, int32_t s) { return nuqiAddC_16s_C1IRSfs(-1234, p, s, roi, 0); })});
    jobs.push_back({"Threshold_LT_16s", inPlace16([roi](Nuqi16s* p, int32_t s) { return nuqiThreshold_LT_16s_C1IR(p, s, roi, -77); })});
    jobs.push_back({"MulC_16s", inPlace16([roi](Nuqi16s* p, int32_t s) { return nuqiMulC_16s_C1IRSfs(-3, p, s, roi, 3); })});
    jobs.push_back({"Set_32f", [roi] {
                        Output o(size_t(4 * kWidth + 6) * kHeight);
                        // As bytes, -0.0f differs from 0.0f by its sign bit, so the result tells
                        // whether the sign was kept.
                        return o.result(nuqiSet_32f_C1R(-0.0f, o.as<Nuqi32f>(), 4 * kWidth + 6, roi));
                    }});
    jobs.push_back({"Div_32f", [f32, f32b, fStep, roi] {
                        Output o(f32b->size());
                        // Copied by hand because the in-place helpers serve only s16 and u8. Both
                        // float images draw from the list with zeros, so a zero divisor can occur.
                        std::memcpy(o.bytes.data(), f32b->data(), o.bytes.size());
                        return o.result(nuqiDiv_32f_C1IR(reinterpret_cast<const Nuqi32f*>(f32->data()), fStep, o.as<Nuqi32f>(), fStep, roi));
                    }});
    jobs.push_back(allocJob<Nuqi8u>("Malloc_8u_C3", nuqiMalloc_8u_C3));
    jobs.push_back({"Copy_8u_C3C1R", [c3, roi, dst8Step] {
                        Output o(size_t(dst8Step) * kHeight);
                        // Starting at byte 2 selects the third channel. The last pixel of a row is
                        // then read at 2 + 60 * 3 = 182, the final byte before the padding.
                        return o.result(nuqiCopy_8u_C3C1R(c3->ptr() + 2, c3->step, o.as<Nuqi8u>(), dst8Step, roi));
                    }});
    jobs.push_back({"Abs_16s", inPlace16([roi](Nuqi16s* p, int32_t s) { return nuqiAbs_16s_C1IR(p, s, roi); })});
    jobs.push_back({"HistogramRange lookup table", [s16, levelsScattered] {
                        // 61 x 37 = 2257 pixels and 500 levels that do not rise: the lookup table.
                        Output o(4 * (levelsScattered->size() - 1));
                        // N levels bound N - 1 bins, so 500 levels need 499 counters of four
                        // bytes.
                        return o.result(nuqiHistogramRange_16s_C1R(s16->ptr(), s16->step, {kWidth, kHeight}, o.as<Nuqi32s>(),
                                                                   levelsScattered->data(), int32_t(levelsScattered->size())));
                    }});
    jobs.push_back({"HistogramRange binary search", [s16, levelsRising] {
                        // The same pixels and 300 rising levels: the binary search.
                        Output o(4 * (levelsRising->size() - 1));
                        return o.result(nuqiHistogramRange_16s_C1R(s16->ptr(), s16->step, {kWidth, kHeight}, o.as<Nuqi32s>(),
                                                                   levelsRising->data(), int32_t(levelsRising->size())));
                    }});
    jobs.push_back({"HistogramRange direct", [s16, levelsFew] {
                        Output o(4 * (levelsFew->size() - 1));
                        // The swap needs a copy of its own: changing the captured vector would
                        // race with other threads and undo the swap on every second run.
                        std::vector<Nuqi32s> shuffled(*levelsFew);
                        // The order becomes -30000, 5, 0, -100, 900, 20000.
                        std::swap(shuffled[1], shuffled[3]);  // not rising: direct comparison
                        return o.result(nuqiHistogramRange_16s_C1R(s16->ptr(), s16->step, {kWidth, kHeight}, o.as<Nuqi32s>(),
                                                                   shuffled.data(), int32_t(shuffled.size())));
                    }});
    jobs.push_back({"DivC_16s", inPlace16([roi](Nuqi16s* p, int32_t s) { return nuqiDivC_16s_C1IRSfs(-7, p, s, roi, -3); })});
    jobs.push_back({"Threshold_LT_8u", inPlace8([roi](Nuqi8u* p, int32_t s) { return nuqiThreshold_LT_8u_C1IR(p, s, roi, 90); })});
    jobs.push_back({"Threshold_GT_8u", inPlace8([roi](Nuqi8u* p, int32_t s) { return nuqiThreshold_GT_8u_C1IR(p, s, roi, 150); })});
    jobs.push_back({"CountInRange_8u", [u8, roi] {
                        Output o(4);
                        return o.result(nuqiCountInRange_8u_C1R(u8->ptr(), u8->step, roi, o.as<Nuqi32s>(), 30, 200));
                    }});
    return jobs;
}

}  // namespace robustness
