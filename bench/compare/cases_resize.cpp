// Resize of a whole 1920x1080 image by nearest, linear, cubic and super-sampling
// interpolation, 8u and 16u; the other library's super-sampling equivalent is INTER_AREA.
// The destination size is what this library derives from the factor (truncated product), and
// the other library is given the same size.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>

#include "compare_case.h"

namespace compare {
namespace {

struct ResizePlan {
    const char* method;
    Interpolation ours;
    int theirs;
    double factor;
};

constexpr ResizePlan kPlans[] = {
    {"nearest", InterpolationNearest, cv::INTER_NEAREST, 0.5},
    {"nearest", InterpolationNearest, cv::INTER_NEAREST, 2.0},
    {"linear", InterpolationLinear, cv::INTER_LINEAR, 0.5},
    // The peer's bit-exact fixed-point linear path: the work most like ours (its plain linear
    // halving runs as a 2 x 2 mean instead).
    {"linear (exact peer)", InterpolationLinear, cv::INTER_LINEAR_EXACT, 0.5},
    {"linear", InterpolationLinear, cv::INTER_LINEAR, 2.0},
    {"linear", InterpolationLinear, cv::INTER_LINEAR, 0.37},
    {"cubic", InterpolationCubic, cv::INTER_CUBIC, 0.5},
    {"cubic", InterpolationCubic, cv::INTER_CUBIC, 2.0},
    {"cubic", InterpolationCubic, cv::INTER_CUBIC, 0.37},
    {"super-sampling", InterpolationSuper, cv::INTER_AREA, 0.5},
    {"super-sampling", InterpolationSuper, cv::INTER_AREA, 0.37},
};

// The library's count: the product plus 1e-7, truncated.
int32_t scaled(int32_t n, double factor) { return int32_t(double(n) * factor + 1e-7); }

template <typename T>
CaseRun resizeCase(ImageSize size, int type, const ResizePlan& plan,
                   Status (*op)(const T*, ImageSize, int32_t, ImageRect, T*, int32_t, ImageSize, double, double,
                                Interpolation)) {
    const ImageSize out{scaled(size.width, plan.factor), scaled(size.height, plan.factor)};
    auto src = std::make_shared<cv::Mat>(randomImage(size, type, 0, type == CV_8UC1 ? 255 : 65535, 51));
    auto dst = std::make_shared<cv::Mat>(out.height, out.width, type, cv::Scalar(0));
    auto theirsDst = std::make_shared<cv::Mat>(dst->clone());
    const ResizePlan s = plan;
    return {[=] {
                expectOk(op(ptrOf<T>(*src), size, stepOf(*src), ImageRect{0, 0, size.width, size.height},
                            ptrOf<T>(*dst), stepOf(*dst), out, s.factor, s.factor, s.ours),
                         "resize");
            },
            [=] { cv::resize(*src, *theirsDst, cv::Size(out.width, out.height), 0, 0, s.theirs); }, 0.0};
}

}  // namespace

void addResizeCases(std::vector<CaseDef>& cases) {
    for (const char* type : {"8u", "16u"}) {
        for (const ResizePlan& plan : kPlans) {
            char name[64];
            std::snprintf(name, sizeof name, "resize %s %s x%g", type, plan.method, plan.factor);
            const bool is8u = type[0] == '8';
            cases.push_back({name, "cv::resize", false, [is8u, &plan](ImageSize s) {
                                 return is8u ? resizeCase<Nuqi8u>(s, CV_8UC1, plan, nuqiResize_8u_C1R)
                                             : resizeCase<Nuqi16u>(s, CV_16UC1, plan, nuqiResize_16u_C1R);
                             }});
        }
    }
}

}  // namespace compare
