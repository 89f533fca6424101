// Data movement: copy, channel extraction, fill, border replication (16-pixel borders).
#include <opencv2/core.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compare_case.h"

namespace compare {
namespace {

// Added on all four sides: a 1920x1080 source gets a 1952x1112 destination.
constexpr int32_t kBorder = 16;

// Both closures capture the shared_ptrs by value, so the images stay alive after this function
// returns, for as long as either closure exists. They read one source and write separate
// destinations.
CaseRun copyCase(ImageSize size) {
    auto src = std::make_shared<cv::Mat>(randomImage(size, CV_8UC1, 0, 255, 1));
    // Filling with zeros, and cloning below, writes both destinations before timing starts, so
    // first-touch page faults stay out of the measured calls.
    auto dst = std::make_shared<cv::Mat>(size.height, size.width, CV_8UC1, cv::Scalar(0));
    auto theirsDst = std::make_shared<cv::Mat>(dst->clone());
    return {[=] {
                // The status check runs inside the timed call, so a failure in any repetition ends
                // the run instead of giving a figure.
                expectOk(nuqiCopy_8u_C1R(ptrOf<Nuqi8u>(*src), stepOf(*src), ptrOf<Nuqi8u>(*dst), stepOf(*dst), size),
                         "copy");
            },
            [=] { src->copyTo(*theirsDst); }, 2.0 * double(src->total())};
}

// The source pointer sits on the first byte of a pixel, so our call takes channel 0, the index
// given to cv::extractChannel. Traffic is 3 bytes read plus 1 written per pixel: 8,294,400 bytes
// at 1920x1080.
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

// The same extraction against the other library's split, which writes all three planes where
// ours writes one: the cost a caller pays there for one channel.
CaseRun extractBySplitCase(ImageSize size) {
    auto src = std::make_shared<cv::Mat>(randomImage(size, CV_8UC3, 0, 255, 2));
    auto dst = std::make_shared<cv::Mat>(size.height, size.width, CV_8UC1, cv::Scalar(0));
    auto planes = std::make_shared<std::vector<cv::Mat>>();
    // Both results checked once: our plane is the other library's first.
    expectOk(nuqiCopy_8u_C3C1R(ptrOf<Nuqi8u>(*src), stepOf(*src), ptrOf<Nuqi8u>(*dst), stepOf(*dst), size),
             "channel extraction");
    // This untimed split also allocates the three planes. Later splits find matching size and type
    // and reuse them, so allocation is not timed.
    cv::split(*src, *planes);
    // NORM_INF is the largest absolute difference, so a single pixel that is off by 1 is enough to
    // stop the run.
    if (cv::norm(*dst, (*planes)[0], cv::NORM_INF) != 0) {
        std::fprintf(stderr, "bench_compare: channel extraction differs from cv::split\n");
        std::exit(2);
    }
    return {[=] {
                expectOk(nuqiCopy_8u_C3C1R(ptrOf<Nuqi8u>(*src), stepOf(*src), ptrOf<Nuqi8u>(*dst), stepOf(*dst),
                                           size),
                         "channel extraction");
            },
            [=] { cv::split(*src, *planes); }, 4.0 * double(dst->total())};
}

// The extraction reads 3 and writes 1 byte per pixel; it is memory-bound, so its yardstick is a
// memcpy that moves as many bytes (2 per pixel read, 2 written), timed in the same run.
CaseRun extractAgainstMemcpyCase(ImageSize size) {
    auto src = std::make_shared<cv::Mat>(randomImage(size, CV_8UC3, 0, 255, 2));
    auto dst = std::make_shared<cv::Mat>(size.height, size.width, CV_8UC1, cv::Scalar(0));
    // At 1920x1080 this is 4,147,200 bytes copied, hence 8,294,400 read plus written, equal to the
    // extraction's 4 bytes per pixel.
    const size_t bytes = 2 * dst->total();
    // The fill values 1 and 2 make the constructors write both buffers, so their pages are mapped
    // before the first timed copy.
    auto from = std::make_shared<std::vector<unsigned char>>(bytes, 1);
    auto to = std::make_shared<std::vector<unsigned char>>(bytes, 2);
    return {[=] {
                expectOk(nuqiCopy_8u_C3C1R(ptrOf<Nuqi8u>(*src), stepOf(*src), ptrOf<Nuqi8u>(*dst), stepOf(*dst),
                                           size),
                         "channel extraction");
            },
            [=] {
                std::memcpy(to->data(), from->data(), bytes);
                // The empty asm claims to touch all memory, so the compiler has to perform the
                // copy even though nothing reads the result.
                asm volatile("" ::: "memory");
            },
            4.0 * double(dst->total())};
}

// A fill only writes, so its traffic is one 4-byte float per pixel with no read share. 1.25 is
// exact in both float and double, so the two calls store the same value.
CaseRun fillCase(ImageSize size) {
    auto dst = std::make_shared<cv::Mat>(size.height, size.width, CV_32FC1, cv::Scalar(0));
    auto theirsDst = std::make_shared<cv::Mat>(dst->clone());
    return {[=] { expectOk(nuqiSet_32f_C1R(1.25f, ptrOf<Nuqi32f>(*dst), stepOf(*dst), size), "fill"); },
            [=] { theirsDst->setTo(cv::Scalar(1.25)); }, 4.0 * double(dst->total())};
}

// T and the OpenCV type must describe the same element, because ptrOf<T> reinterprets the row
// pointer without checking. The typed function pointer ties the export to T.
template <typename T>
CaseRun borderCase(ImageSize size, int type, double lo, double hi,
                   Status (*op)(const T*, int32_t, ImageSize, T*, int32_t, ImageSize, int32_t, int32_t)) {
    const ImageSize outer{size.width + 2 * kBorder, size.height + 2 * kBorder};
    auto src = std::make_shared<cv::Mat>(randomImage(size, type, lo, hi, 3));
    auto dst = std::make_shared<cv::Mat>(outer.height, outer.width, type, cv::Scalar(0));
    auto theirsDst = std::make_shared<cv::Mat>(dst->clone());
    // The two images differ in size, so each is counted separately. For 8u at 7680x4320 that is
    // 33,177,600 read plus 33,562,624 written; 16s doubles both.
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

// The third field admits a case to the 7680x4320 section, where extraction appears once, through
// extractCase. The two later extraction cases share a name, so a filter selects both or neither,
// and only the baseline text tells them apart.
void addMemoryCases(std::vector<CaseDef>& cases) {
    cases.push_back({"copy 8u", "cv::Mat::copyTo", true, copyCase});
    cases.push_back({"3-channel to 1 channel 8u", "cv::extractChannel", true, extractCase});
    cases.push_back({"channel 3 -> 1 extraction 8u", "cv::split of all three planes", false, extractBySplitCase});
    cases.push_back({"channel 3 -> 1 extraction 8u", "memcpy of the same bytes", false, extractAgainstMemcpyCase});
    cases.push_back({"fill 32f", "cv::Mat::setTo", true, fillCase});
    // CaseDef::make passes only a size, so the lambda binds the element type, value range and
    // export.
    cases.push_back({"replicate border 8u", "cv::copyMakeBorder", true, [](ImageSize s) {
                         return borderCase<Nuqi8u>(s, CV_8UC1, 0, 255, nuqiCopyReplicateBorder_8u_C1R);
                     }});
    cases.push_back({"replicate border 16s", "cv::copyMakeBorder", true, [](ImageSize s) {
                         return borderCase<Nuqi16s>(s, CV_16SC1, -32768, 32767, nuqiCopyReplicateBorder_16s_C1R);
                     }});
}

}  // namespace compare
