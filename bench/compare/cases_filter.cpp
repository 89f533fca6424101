// The rectangular filter: a 3x3 kernel with divisor 16 (the shift rule of the 8-bit filter) and
// a 7x7 kernel with divisor 729, its coefficient sum (the reciprocal rule), and the same 7x7
// kernel over 224 for the 16-bit filter (coefficients that are not small multiples of a power of
// two, so the double sums run, at a gain of about 3.25), plus one extra 16-bit case beyond the
// speed table (a 7x7 binomial kernel over 4096), over a region whose
// margins are real pixels of a larger image. The other library filters the same region of the
// same image as a float kernel (its filter2D correlates; the kernels are symmetric, so the
// work is the same); for 16s it converts to float, filters and converts back.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "compare_case.h"

namespace compare {
namespace {

struct Kernel {
    int size;
    int32_t divisor;
    std::vector<Nuqi32s> taps;
};

Kernel separableKernel(std::vector<int32_t> row, int32_t divisor) {
    Kernel k{int(row.size()), divisor, {}};
    for (int32_t a : row)
        for (int32_t b : row) k.taps.push_back(a * b);
    return k;
}

const Kernel& kernel3() {
    static const Kernel k = separableKernel({1, 2, 1}, 16);
    return k;
}
const Kernel& kernel7() {
    static const Kernel k = separableKernel({1, 3, 6, 7, 6, 3, 1}, 729);
    return k;
}
const Kernel& kernel7Over224() {
    static const Kernel k = separableKernel({1, 3, 6, 7, 6, 3, 1}, 224);
    return k;
}
// A 7x7 binomial kernel over its sum, a power of two: integer sums are exact for the 16-bit
// filter, which then runs its integer path (the kernel over 729 needs the double sums).
const Kernel& binomial7() {
    static const Kernel k = separableKernel({1, 6, 15, 20, 15, 6, 1}, 4096);
    return k;
}

template <typename T>
CaseRun filterCase(ImageSize size, int type, const Kernel& k,
                   Status (*op)(const T*, int32_t, T*, int32_t, ImageSize, const Nuqi32s*, ImageSize, ImagePoint,
                                int32_t)) {
    const int a = k.size / 2;
    const ImageSize outer{size.width + 2 * a, size.height + 2 * a};
    auto whole = std::make_shared<cv::Mat>(randomImage(outer, type, 0, type == CV_8UC1 ? 255 : 4000, 41));
    auto region = std::make_shared<cv::Mat>((*whole)(cv::Rect(a, a, size.width, size.height)));
    auto dst = std::make_shared<cv::Mat>(size.height, size.width, type, cv::Scalar(0));
    auto theirsDst = std::make_shared<cv::Mat>(dst->clone());
    auto floatKernel = std::make_shared<cv::Mat>(k.size, k.size, CV_32FC1);
    for (int i = 0; i < k.size * k.size; ++i)
        floatKernel->at<float>(i / k.size, i % k.size) = float(k.taps[size_t(i)]) / float(k.divisor);
    auto wholeFloat = std::make_shared<cv::Mat>();
    auto dstFloat = std::make_shared<cv::Mat>();
    const Kernel* kp = &k;
    auto theirs = [=] {
        if (type == CV_8UC1) {
            cv::filter2D(*region, *theirsDst, -1, *floatKernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        } else {
            whole->convertTo(*wholeFloat, CV_32F);
            const cv::Mat floatRegion = (*wholeFloat)(cv::Rect(a, a, size.width, size.height));
            cv::filter2D(floatRegion, *dstFloat, -1, *floatKernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
            dstFloat->convertTo(*theirsDst, type);
        }
    };
    return {[=] {
                expectOk(op(ptrOf<T>(*region), stepOf(*region), ptrOf<T>(*dst), stepOf(*dst), size, kp->taps.data(),
                            ImageSize{kp->size, kp->size}, ImagePoint{a, a}, kp->divisor),
                         "filter");
            },
            theirs, 0.0};
}

}  // namespace

void addFilterCases(std::vector<CaseDef>& cases) {
    cases.push_back({"filter 8u 3x3 (/16)", "cv::filter2D", false,
                     [](ImageSize s) { return filterCase<Nuqi8u>(s, CV_8UC1, kernel3(), nuqiFilter_8u_C1R); }});
    cases.push_back({"filter 8u 7x7 (/729)", "cv::filter2D", false,
                     [](ImageSize s) { return filterCase<Nuqi8u>(s, CV_8UC1, kernel7(), nuqiFilter_8u_C1R); }});
    cases.push_back({"filter 16s 3x3 (/16)", "convert+filter2D+convert", false,
                     [](ImageSize s) { return filterCase<Nuqi16s>(s, CV_16SC1, kernel3(), nuqiFilter_16s_C1R); }});
    cases.push_back({"filter 16s 7x7 (/729)", "convert+filter2D+convert", false,
                     [](ImageSize s) { return filterCase<Nuqi16s>(s, CV_16SC1, kernel7(), nuqiFilter_16s_C1R); }});
    cases.push_back({"filter 16s 7x7 (/224)", "convert+filter2D+convert", false,
                     [](ImageSize s) { return filterCase<Nuqi16s>(s, CV_16SC1, kernel7Over224(), nuqiFilter_16s_C1R); }});
    cases.push_back({"filter 16s 7x7 binomial (/4096), extra", "convert+filter2D+convert", false,
                     [](ImageSize s) { return filterCase<Nuqi16s>(s, CV_16SC1, binomial7(), nuqiFilter_16s_C1R); }});
}

}  // namespace compare
