// Extremes, range count and the range histogram.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "compare_case.h"

namespace compare {
namespace {

// Values 16..239: neither 0 nor 255 occurs, so the extremes scan the whole image instead of
// stopping after the first row.
CaseRun minMaxCase(ImageSize size) {
    auto src = std::make_shared<cv::Mat>(randomImage(size, CV_8UC1, 16, 239, 31));
    // Both closures add their results here, which gives the computed values a use outside the
    // call.
    auto sink = std::make_shared<int>(0);
    return {[=] {
                Nuqi8u lo = 0, hi = 0;
                expectOk(nuqiMinMax_8u_C1R(ptrOf<Nuqi8u>(*src), stepOf(*src), size, &lo, &hi), "min+max");
                *sink += lo + hi;
            },
            [=] {
                double lo = 0, hi = 0;
                // Only the value pointers are passed; the position arguments keep their null
                // defaults.
                cv::minMaxLoc(*src, &lo, &hi);
                *sink += int(lo + hi);
            },
            double(src->total())};
}

// The same image against cv::minMaxIdx, which returns the extremes without their positions.
CaseRun minMaxIdxCase(ImageSize size) {
    // Same range and seed as minMaxCase, so at equal size both cases scan identical pixels.
    auto src = std::make_shared<cv::Mat>(randomImage(size, CV_8UC1, 16, 239, 31));
    auto sink = std::make_shared<int>(0);
    // Both results checked once.
    Nuqi8u ourLo = 0, ourHi = 0;
    double theirLo = 0, theirHi = 0;
    expectOk(nuqiMinMax_8u_C1R(ptrOf<Nuqi8u>(*src), stepOf(*src), size, &ourLo, &ourHi), "min+max");
    cv::minMaxIdx(*src, &theirLo, &theirHi);
    // The 8-bit results are converted to double for the comparison, which is exact for 0..255, so
    // no tolerance is needed.
    if (ourLo != theirLo || ourHi != theirHi) {
        std::fprintf(stderr, "bench_compare: min and max differ from cv::minMaxIdx\n");
        std::exit(2);
    }
    return {[=] {
                Nuqi8u lo = 0, hi = 0;
                expectOk(nuqiMinMax_8u_C1R(ptrOf<Nuqi8u>(*src), stepOf(*src), size, &lo, &hi), "min+max");
                *sink += lo + hi;
            },
            [=] {
                double lo = 0, hi = 0;
                cv::minMaxIdx(*src, &lo, &hi);
                *sink += int(lo + hi);
            },
            double(src->total())};
}

// The peer needs two passes: inRange writes a mask of 0 or 255 per pixel, then countNonZero reads
// it back. Its bounds are inclusive, so 121 of 256 values match, about 980,100 pixels at
// 1920x1080.
CaseRun countCase(ImageSize size) {
    auto src = std::make_shared<cv::Mat>(randomImage(size, CV_8UC1, 0, 255, 32));
    // Left unfilled, since inRange overwrites every pixel on each call. The mask is first written
    // in the timer's warm-up call.
    auto mask = std::make_shared<cv::Mat>(size.height, size.width, CV_8UC1);
    auto sink = std::make_shared<int>(0);
    return {[=] {
                Nuqi32s count = 0;
                expectOk(nuqiCountInRange_8u_C1R(ptrOf<Nuqi8u>(*src), stepOf(*src), size, &count, 60, 180),
                         "count in range");
                *sink += count;
            },
            [=] {
                cv::inRange(*src, cv::Scalar(60), cv::Scalar(180), *mask);
                *sink += cv::countNonZero(*mask);
            },
            double(src->total())};
}

// 256 strictly rising levels spaced unevenly over the 16-bit range (closer near 0). The other
// library counts all 65536 values (the bits read as unsigned 16-bit) and the 65536 counts are
// folded into the 255 bins through running totals in signed value order.
CaseRun histogramCase(ImageSize size) {
    // Levels are bin edges, so 256 of them bound 255 bins.
    constexpr int kLevels = 256;
    auto levels = std::make_shared<std::vector<Nuqi32s>>(kLevels);
    for (int k = 0; k < kLevels; ++k) {
        // Multiplying t by its absolute value squares it but keeps the sign, which packs levels
        // near 0. k = 126..129 gives -5, -1, 1, 5, while the last two levels, 32256 and 32768, lie
        // 512 apart.
        const double t = 2.0 * k / (kLevels - 1) - 1.0;  // -1 .. 1
        (*levels)[size_t(k)] = Nuqi32s(std::lround(32768.0 * t * std::fabs(t)));
    }
    (*levels)[kLevels - 1] = 32768;
    auto src = std::make_shared<cv::Mat>(randomImage(size, CV_16SC1, -32768, 32767, 33));
    auto ourHist = std::make_shared<std::vector<Nuqi32s>>(kLevels - 1);
    auto theirHist = std::make_shared<std::vector<Nuqi32s>>(kLevels - 1);
    auto counts = std::make_shared<cv::Mat>();
    // One entry per 16-bit value plus a final one for the grand total, which the top level 32768
    // looks up at index 65536.
    auto below = std::make_shared<std::vector<int64_t>>(65537);
    return {[=] {
                expectOk(nuqiHistogramRange_16s_C1R(ptrOf<Nuqi16s>(*src), stepOf(*src), size, ourHist->data(),
                                                    levels->data(), kLevels),
                         "histogram");
            },
            [=] {
                // A header over the same pixels, not a copy; the captured src keeps them alive.
                // calcHist takes no signed 16-bit input, so -1 is counted as 65535.
                const cv::Mat asUnsigned(src->rows, src->cols, CV_16UC1, src->data, src->step[0]);
                const int channels[] = {0};
                const int bins[] = {65536};
                // The upper bound is exclusive, so 65536 bins over this range are each exactly one
                // value wide.
                const float range[] = {0.0f, 65536.0f};
                const float* ranges[] = {range};
                cv::calcHist(&asUnsigned, 1, channels, cv::Mat(), *counts, 1, bins, ranges);
                // calcHist stores counts as floats, which hold integers exactly up to 16,777,216,
                // well above the 2,073,600 pixels of a 1920x1080 image.
                const float* c = counts->ptr<float>();
                // below[v + 32768] = pixels with a value under v.
                int64_t total = 0;
                // Walking v in signed order visits count bins 32768..65535 first, then 0..32767,
                // so the running total rises with the signed value.
                for (int v = -32768; v < 32768; ++v) {
                    (*below)[size_t(v + 32768)] = total;
                    total += int64_t(c[uint16_t(int16_t(v))]);
                }
                (*below)[65536] = total;
                // A bin holds the values from its level up to, but excluding, the next. Bin 127
                // has levels -1 and 1, so below[32769] - below[32767] counts the pixels equal to
                // -1 or 0.
                for (int k = 0; k + 1 < kLevels; ++k)
                    (*theirHist)[size_t(k)] = Nuqi32s((*below)[size_t((*levels)[size_t(k + 1)] + 32768)] -
                                                      (*below)[size_t((*levels)[size_t(k)] + 32768)]);
            },
            0.0};
}

}  // namespace

// None of these is a streaming case, so they appear only in the 1920x1080 table, and the
// histogram's byte count of 0 is never used as a memcpy size.
void addStatsCases(std::vector<CaseDef>& cases) {
    cases.push_back({"min+max 8u", "cv::minMaxLoc", false, minMaxCase});
    cases.push_back({"min and max 8u, no 0 or 255 (no early end)", "cv::minMaxIdx", false, minMaxIdxCase});
    cases.push_back({"count in range 8u", "cv::inRange+countNonZero", false, countCase});
    cases.push_back({"histogram 16s, 256 uneven levels", "cv::calcHist 65536 bins, folded", false, histogramCase});
}

}  // namespace compare
