// Scaled arithmetic and division, all in place on the second operand. The other library's
// constant operations are convertTo with the same factor (alpha) or offset (beta); its
// roundings differ from this library's ties-to-even scale, the work does not.
#include <opencv2/core.hpp>

#include "compare_case.h"

namespace compare {
namespace {

using ImageOp16s = Status (*)(const Nuqi16s*, int32_t, Nuqi16s*, int32_t, ImageSize, ScaleFactor);

// srcDst op= src with scale factor 0. Repeated calls drive the values into saturation, which
// neither library's code depends on.
CaseRun imageCase16s(ImageSize size, ImageOp16s op, void (*theirs)(cv::Mat& srcDst, const cv::Mat& src)) {
    // The closures outlive this function, so the images sit behind shared pointers: capturing by
    // value copies the pointer, and every copy of a closure works on the same pixels.
    auto src = std::make_shared<cv::Mat>(randomImage(size, CV_16SC1, -8192, 8191, 11));
    // The range leaves headroom for the first sum or difference: 8191 + 8191 = 16382 still fits in
    // 16 bits. Products can exceed it at once.
    auto srcDst = std::make_shared<cv::Mat>(randomImage(size, CV_16SC1, -8192, 8191, 12));
    // A deep copy, so both libraries start from equal pixels and neither writes into the other's
    // image.
    auto theirsSrcDst = std::make_shared<cv::Mat>(srcDst->clone());
    // The last member is a byte count for one call: two images read and one written, 2 bytes a
    // pixel, which is 12,441,600 at 1920x1080.
    return {[=] {
                expectOk(op(ptrOf<Nuqi16s>(*src), stepOf(*src), ptrOf<Nuqi16s>(*srcDst), stepOf(*srcDst), size, 0),
                         "16s image arithmetic");
            },
            [=] { theirs(*theirsSrcDst, *src); }, 3.0 * 2.0 * double(src->total())};
}

// The same operation is passed twice, as value and scale for op and as alpha and beta for
// convertTo. Callers must keep the two in step: a multiplication needs alpha = value / 2^scale, an
// addition at scale 0 needs beta = value.
template <typename T>
CaseRun constantCase(ImageSize size, int type, Status (*op)(T, T*, int32_t, ImageSize, ScaleFactor), T value,
                     ScaleFactor scale, double alpha, double beta) {
    auto srcDst = std::make_shared<cv::Mat>(randomImage(size, type, type == CV_8UC1 ? 0 : -8192,
                                                        type == CV_8UC1 ? 255 : 8191, 13));
    auto theirsSrcDst = std::make_shared<cv::Mat>(srcDst->clone());
    // Type -1 makes convertTo keep the source type, so it can write back into the same buffer. The
    // byte count covers one read and one write of the image.
    return {[=] { expectOk(op(value, ptrOf<T>(*srcDst), stepOf(*srcDst), size, scale), "constant arithmetic"); },
            [=] { theirsSrcDst->convertTo(*theirsSrcDst, -1, alpha, beta); },
            2.0 * double(srcDst->total() * srcDst->elemSize())};
}

// Divisors in [0.5, 2) and their reciprocals alternate from call to call, so the dividends
// stay near their start however many calls are made (no drift into subnormals or overflow).
CaseRun divideCase32f(ImageSize size) {
    auto divisor = std::make_shared<cv::Mat>(randomImage(size, CV_32FC1, 0.5, 2.0, 14));
    // Element-wise reciprocals, evaluated here once, so no call pays for computing them.
    auto inverse = std::make_shared<cv::Mat>(1.0 / *divisor);
    auto srcDst = std::make_shared<cv::Mat>(randomImage(size, CV_32FC1, -1000.0, 1000.0, 15));
    auto theirsSrcDst = std::make_shared<cv::Mat>(srcDst->clone());
    // Each side has its own flag, so both begin with divisor even if they are called a different
    // number of times. The flags are shared pointers because a closure's by-value captures are
    // const.
    auto oursFlip = std::make_shared<int>(0);
    auto theirsFlip = std::make_shared<int>(0);
    return {[=] {
                // The flag goes from 0 to 1 on the first call and selects divisor, then back to 0
                // and selects inverse: 100 / 0.5 = 200, then 200 / 2 = 100.
                const cv::Mat& d = (*oursFlip ^= 1) ? *divisor : *inverse;
                const Status s = nuqiDiv_32f_C1IR(ptrOf<Nuqi32f>(d), stepOf(d), ptrOf<Nuqi32f>(*srcDst),
                                                  stepOf(*srcDst), size);
                expectOk(s, "32f division");
            },
            [=] {
                const cv::Mat& d = (*theirsFlip ^= 1) ? *divisor : *inverse;
                cv::divide(*theirsSrcDst, d, *theirsSrcDst);
            },
            3.0 * 4.0 * double(srcDst->total())};
}

}  // namespace

// Only factories are stored here; the images of a case are allocated when its factory is called
// with a size.
void addArithCases(std::vector<CaseDef>& cases) {
    cases.push_back({"add 16s in place", "cv::add", true, [](ImageSize s) {
                         return imageCase16s(s, nuqiAdd_16s_C1IRSfs,
                                             [](cv::Mat& d, const cv::Mat& a) { cv::add(d, a, d); });
                     }});
    // Operand order matters here, unlike for add and mul: the image being updated is the minuend,
    // d - a.
    cases.push_back({"sub 16s in place", "cv::subtract", true, [](ImageSize s) {
                         return imageCase16s(s, nuqiSub_16s_C1IRSfs,
                                             [](cv::Mat& d, const cv::Mat& a) { cv::subtract(d, a, d); });
                     }});
    cases.push_back({"mul 16s in place", "cv::multiply", true, [](ImageSize s) {
                         return imageCase16s(s, nuqiMul_16s_C1IRSfs,
                                             [](cv::Mat& d, const cv::Mat& a) { cv::multiply(d, a, d); });
                     }});
    cases.push_back({"add constant 16s (+100)", "convertTo beta", true, [](ImageSize s) {
                         return constantCase<Nuqi16s>(s, CV_16SC1, nuqiAddC_16s_C1IRSfs, 100, 0, 1.0, 100.0);
                     }});
    // Value 3 at scale 1 is 3 / 2 = 1.5, hence the alpha. Odd pixels land on ties: 3 gives 4.5,
    // which ties-to-even takes to 4.
    cases.push_back({"mul constant 16s (x3, scale 1)", "convertTo alpha", true, [](ImageSize s) {
                         return constantCase<Nuqi16s>(s, CV_16SC1, nuqiMulC_16s_C1IRSfs, 3, 1, 1.5, 0.0);
                     }});
    // The input covers the full 8-bit range, so part of it saturates: 170 x 1.5 = 255 is the last
    // value that fits.
    cases.push_back({"mul constant 8u (x3, scale 1)", "convertTo alpha", true, [](ImageSize s) {
                         return constantCase<Nuqi8u>(s, CV_8UC1, nuqiMulC_8u_C1IRSfs, 3, 1, 1.5, 0.0);
                     }});
    // The function already has the factory's signature, so it needs no wrapping lambda.
    cases.push_back({"divide 32f image by image", "cv::divide", true, divideCase32f});
    cases.push_back({"divide 16s by constant (/3)", "convertTo alpha", true, [](ImageSize s) {
                         return constantCase<Nuqi16s>(s, CV_16SC1, nuqiDivC_16s_C1IRSfs, 3, 0, 1.0 / 3.0, 0.0);
                     }});
    cases.push_back({"divide 16s by constant 7", "convertTo scale 1/7", true, [](ImageSize s) {
                         return constantCase<Nuqi16s>(s, CV_16SC1, nuqiDivC_16s_C1IRSfs, 7, 0, 1.0 / 7.0, 0.0);
                     }});
}

}  // namespace compare
