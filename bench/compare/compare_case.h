// What one comparison case is: a call of this library and a call of the other library doing
// the same work on the same image, each on its own copy of the data, plus the bytes the
// operation reads and writes (for the bandwidth figures of the streaming operations).
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kelvorfuncs.h"

namespace compare {

struct CaseRun {
    std::function<void()> ours;
    std::function<void()> theirs;
    double bytesMoved = 0;  // read plus written per call; 0 where it means nothing
};

struct CaseDef {
    std::string name;      // as in the speed table, e.g. "copy 8u"
    std::string baseline;  // the other library's call, e.g. "cv::Mat::copyTo"
    bool streaming;        // also measured at 7680x4320 against memcpy bandwidth
    std::function<CaseRun(ImageSize)> make;  // buffers for an image of that size
};

// Each file adds its cases in the order of the speed table.
void addMemoryCases(std::vector<CaseDef>& cases);
void addArithCases(std::vector<CaseDef>& cases);
void addConvertCases(std::vector<CaseDef>& cases);
void addStatsCases(std::vector<CaseDef>& cases);
void addFilterCases(std::vector<CaseDef>& cases);
void addResizeCases(std::vector<CaseDef>& cases);
void addJpegCases(std::vector<CaseDef>& cases);

// A failed call would time an error path: stop the run instead.
inline void expectOk(Status s, const char* what) {
    if (s != StatusOk) {
        std::fprintf(stderr, "bench_compare: %s returned status %d\n", what, int(s));
        std::exit(2);
    }
}

// A gapless one-channel image of the given OpenCV type, filled with seeded random values in
// [lo, hi] (element values, whatever the type).
inline cv::Mat randomImage(ImageSize size, int type, double lo, double hi, uint32_t seed) {
    cv::Mat m(size.height, size.width, type);
    cv::RNG rng(seed);
    rng.fill(m, cv::RNG::UNIFORM, cv::Scalar(lo), cv::Scalar(hi + (CV_MAT_DEPTH(type) >= CV_32F ? 0 : 1)));
    return m;
}

inline int32_t stepOf(const cv::Mat& m) { return int32_t(m.step[0]); }
inline ImageSize sizeOf(const cv::Mat& m) { return ImageSize{m.cols, m.rows}; }
template <typename T> T* ptrOf(cv::Mat& m) { return m.ptr<T>(); }
template <typename T> const T* ptrOf(const cv::Mat& m) { return m.ptr<T>(); }

}  // namespace compare
