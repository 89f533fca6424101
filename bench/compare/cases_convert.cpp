// Type conversions, thresholds and absolute value.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "compare_case.h"

namespace compare {
namespace {

// Callers spell out S and D because they cannot be deduced through std::function from a plain
// function or a lambda.
template <typename S, typename D>
CaseRun convertCase(ImageSize size, int srcType, int dstType, double lo, double hi,
                    std::function<Status(const S*, int32_t, D*, int32_t, ImageSize)> op) {
    auto src = std::make_shared<cv::Mat>(randomImage(size, srcType, lo, hi, 21));
    // Both destinations are allocated and written before any call. As size and type already match,
    // convertTo reuses its buffer instead of allocating inside the measured call.
    auto dst = std::make_shared<cv::Mat>(size.height, size.width, dstType, cv::Scalar(0));
    auto theirsDst = std::make_shared<cv::Mat>(dst->clone());
    // The source is never written, so every call repeats identical work. The byte count adds one
    // source and one destination element per pixel: 8u to 16s is 1 + 2 = 3 bytes.
    return {[=] { expectOk(op(ptrOf<S>(*src), stepOf(*src), ptrOf<D>(*dst), stepOf(*dst), size), "conversion"); },
            [=] { src->convertTo(*theirsDst, dstType); },
            double(src->total() * (src->elemSize() + dst->elemSize()))};
}

// For operations that overwrite their only image. The pixels are not restored between calls, but
// the reference operations here leave their own output unchanged when repeated, so the values
// settle after the first call.
template <typename T>
CaseRun inPlaceCase(ImageSize size, int type, double lo, double hi, std::function<Status(T*, int32_t, ImageSize)> op,
                    std::function<void(cv::Mat&)> theirs) {
    auto img = std::make_shared<cv::Mat>(randomImage(size, type, lo, hi, 22));
    auto theirsImg = std::make_shared<cv::Mat>(img->clone());
    return {[=] { expectOk(op(ptrOf<T>(*img), stepOf(*img), size), "threshold or abs"); },
            [=] { theirs(*theirsImg); }, 2.0 * double(img->total() * img->elemSize())};
}

}  // namespace

void addConvertCases(std::vector<CaseDef>& cases) {
    cases.push_back({"convert 8u to 16s", "convertTo", true, [](ImageSize s) {
                         return convertCase<Nuqi8u, Nuqi16s>(s, CV_8UC1, CV_16SC1, 0, 255, nuqiConvert_8u16s_C1R);
                     }});
    // The range runs past both ends of 0 to 255, so the clamp is exercised on each side: -100
    // becomes 0 and 400 becomes 255.
    cases.push_back({"convert 16s to 8u", "convertTo", true, [](ImageSize s) {
                         return convertCase<Nuqi16s, Nuqi8u>(s, CV_16SC1, CV_8UC1, -100, 400, nuqiConvert_16s8u_C1R);
                     }});
    // The whole 16-bit range can be used, since a float holds every such integer exactly and no
    // rounding arises.
    cases.push_back({"convert 16s to 32f", "convertTo", true, [](ImageSize s) {
                         return convertCase<Nuqi16s, Nuqi32f>(s, CV_16SC1, CV_32FC1, -32768, 32767,
                                                              nuqiConvert_16s32f_C1R);
                     }});
    // Inputs reach beyond the 16-bit limits, so saturation is part of the work. The lambda
    // supplies the rounding mode that the common signature has no place for; nearest is the mode
    // that matches convertTo.
    cases.push_back({"convert 32f to 16s (nearest)", "convertTo", true, [](ImageSize s) {
                         return convertCase<Nuqi32f, Nuqi16s>(
                             s, CV_32FC1, CV_16SC1, -40000.0, 40000.0,
                             [](const Nuqi32f* a, int32_t as, Nuqi16s* b, int32_t bs, ImageSize z) {
                                 return nuqiConvert_32f16s_C1R(a, as, b, bs, z, RoundModeNearest);
                             });
                     }});
    // THRESH_TRUNC lowers values above 200 to 200 and keeps the rest, so 230 becomes 200 and 120
    // stays. The 255 is a maximum value that this mode ignores.
    cases.push_back({"threshold GT 8u", "cv::threshold TRUNC", true, [](ImageSize s) {
                         return inPlaceCase<Nuqi8u>(
                             s, CV_8UC1, 0, 255, [](Nuqi8u* p, int32_t st, ImageSize z) {
                                 return nuqiThreshold_GT_8u_C1IR(p, st, z, 200);
                             },
                             [](cv::Mat& m) { cv::threshold(m, m, 200, 255, cv::THRESH_TRUNC); });
                     }});
    // Raising everything below 50 to 50 is the same as a maximum with 50: 30 becomes 50 and 80
    // stays.
    cases.push_back({"threshold LT 8u", "cv::max", true, [](ImageSize s) {
                         return inPlaceCase<Nuqi8u>(
                             s, CV_8UC1, 0, 255, [](Nuqi8u* p, int32_t st, ImageSize z) {
                                 return nuqiThreshold_LT_8u_C1IR(p, st, z, 50);
                             },
                             [](cv::Mat& m) { cv::max(m, 50.0, m); });
                     }});
    // The same maximum with a negative bound, on signed pixels: -5000 becomes -1000, while -20
    // stays.
    cases.push_back({"threshold LT 16s", "cv::max", true, [](ImageSize s) {
                         return inPlaceCase<Nuqi16s>(
                             s, CV_16SC1, -32768, 32767, [](Nuqi16s* p, int32_t st, ImageSize z) {
                                 return nuqiThreshold_LT_16s_C1IR(p, st, z, -1000);
                             },
                             [](cv::Mat& m) { cv::max(m, -1000.0, m); });
                     }});
    // The distance to zero is the absolute value. The input range includes -32768, whose magnitude
    // does not fit in 16 bits; cv::absdiff saturates it to 32767.
    cases.push_back({"abs 16s", "cv::absdiff", true, [](ImageSize s) {
                         return inPlaceCase<Nuqi16s>(s, CV_16SC1, -32768, 32767, nuqiAbs_16s_C1IR,
                                                     [](cv::Mat& m) { cv::absdiff(m, cv::Scalar::all(0), m); });
                     }});
}

}  // namespace compare
