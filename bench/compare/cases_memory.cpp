// Data movement: copy, channel extraction, fill, border replication (16-pixel borders).
#include <opencv2/core.hpp>

#include "compare_case.h"

namespace compare {
namespace {

constexpr int32_t kBorder = 16;

CaseRun copyCase(ImageSize size) {
    auto src = std::make_shared<cv::Mat>(randomImage(size, CV_8UC1, 0, 255, 1));
    auto dst = std::make_shared<cv::Mat>(size.height, size.width, CV_8UC1, cv::Scalar(0));
    auto theirsDst = std::make_shared<cv::Mat>(dst->clone());
    return {[=] {
                expectOk(nuqiCopy_8u_C1R(ptrOf<Nuqi8u>(*src), stepOf(*src), ptrOf<Nuqi8u>(*dst), stepOf(*dst), size),
                         "copy");
            },
            [=] { src->copyTo(*theirsDst); }, 2.0 * double(src->total())};
}

CaseRun extractCase(ImageSize size) {
    auto src = std::make_shared<cv::Mat>(randomImage(size, CV_8UC3, 0, 255, 2));
    auto dst = std::make_shared<cv::Mat>(size.height, size.width, CV_8UC1, cv::Scalar(0));
    auto theirsDst = std::make_shared<cv::Mat>(dst->clone());
    return {[=] {
                expectOk(nuqiCopy_8u_C3C1R(ptrOf<Nuqi8u>(*src), stepOf(*src), ptrOf<Nuqi8u>(*dst), stepOf(*dst),
                                           size),
                         "channel extraction");
            },
            [=] { cv::extractChannel(*src, *theirsDst, 0); }, 4.0 * double(dst->total())};
}

CaseRun fillCase(ImageSize size) {
    auto dst = std::make_shared<cv::Mat>(size.height, size.width, CV_32FC1, cv::Scalar(0));
    auto theirsDst = std::make_shared<cv::Mat>(dst->clone());
    return {[=] { expectOk(nuqiSet_32f_C1R(1.25f, ptrOf<Nuqi32f>(*dst), stepOf(*dst), size), "fill"); },
            [=] { theirsDst->setTo(cv::Scalar(1.25)); }, 4.0 * double(dst->total())};
}

template <typename T>
CaseRun borderCase(ImageSize size, int type, double lo, double hi,
                   Status (*op)(const T*, int32_t, ImageSize, T*, int32_t, ImageSize, int32_t, int32_t)) {
    const ImageSize outer{size.width + 2 * kBorder, size.height + 2 * kBorder};
    auto src = std::make_shared<cv::Mat>(randomImage(size, type, lo, hi, 3));
    auto dst = std::make_shared<cv::Mat>(outer.height, outer.width, type, cv::Scalar(0));
    auto theirsDst = std::make_shared<cv::Mat>(dst->clone());
    const double bytes = double(src->total() * src->elemSize() + dst->total() * dst->elemSize());
    return {[=] {
                expectOk(op(ptrOf<T>(*src), stepOf(*src), size, ptrOf<T>(*dst), stepOf(*dst), outer, kBorder,
                            kBorder),
                         "border replication");
            },
            [=] { cv::copyMakeBorder(*src, *theirsDst, kBorder, kBorder, kBorder, kBorder, cv::BORDER_REPLICATE); },
            bytes};
}

}  // namespace

void addMemoryCases(std::vector<CaseDef>& cases) {
    cases.push_back({"copy 8u", "cv::Mat::copyTo", true, copyCase});
    cases.push_back({"3-channel to 1 channel 8u", "cv::extractChannel", true, extractCase});
    cases.push_back({"fill 32f", "cv::Mat::setTo", true, fillCase});
    cases.push_back({"replicate border 8u", "cv::copyMakeBorder", true, [](ImageSize s) {
                         return borderCase<Nuqi8u>(s, CV_8UC1, 0, 255, nuqiCopyReplicateBorder_8u_C1R);
                     }});
    cases.push_back({"replicate border 16s", "cv::copyMakeBorder", true, [](ImageSize s) {
                         return borderCase<Nuqi16s>(s, CV_16SC1, -32768, 32767, nuqiCopyReplicateBorder_16s_C1R);
                     }});
}

}  // namespace compare
