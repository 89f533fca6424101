// Chart layout, top to bottom:
//   the first eighth of the rows: a horizontal ramp from 0 to maxval (colour: a sweep through
//   the hues at full saturation);
//   the second eighth: sixteen gray steps (colour: the eight corners of the RGB cube above,
//   the gray steps below);
//   the rest: a zone plate of radius R centred in that area, value 1/2 + 1/2 cos(pi r^2 / 2R),
//   whose local frequency r / 2R reaches 0.5 cycles per pixel at r = R; outside it, a vertical
//   ramp (colour: ramps in different directions per channel).
#include "test_chart.h"

#include <algorithm>
#include <cmath>

namespace kelvor::tool {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;  // 0..1
};

Rgb hue(double h) {  // h in [0, 1): full saturation and value
    const double s = h * 6.0;
    const int sector = std::min(5, static_cast<int>(s));
    const double f = s - sector;
    switch (sector) {
    case 0: return {1, f, 0};
    case 1: return {1 - f, 1, 0};
    case 2: return {0, 1, f};
    case 3: return {0, 1 - f, 1};
    case 4: return {f, 0, 1};
    default: return {1, 0, 1 - f};
    }
}

Rgb chartAt(int32_t x, int32_t y, int32_t width, int32_t height, bool colour) {
    const int32_t band1 = std::max(1, height / 8);
    const int32_t band2 = std::max(band1, height / 4);
    const double u = width > 1 ? static_cast<double>(x) / (width - 1) : 0.0;
    if (y < band1) return colour ? hue(std::min(u, 0.999999)) : Rgb{u, u, u};
    if (y < band2) {
        const bool upper = y < (band1 + band2) / 2;
        if (colour && upper) {
            const int corner = std::min(7, x * 8 / width);  // white, yellow, cyan, green, magenta, red, blue, black
            static const Rgb kCorners[8] = {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0},
                                            {1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}};
            return kCorners[corner];
        }
        const double step = std::min(15, x * 16 / width) / 15.0;
        return {step, step, step};
    }
    const int32_t areaH = height - band2;
    const double cx = (width - 1) / 2.0;
    const double cy = band2 + (areaH - 1) / 2.0;
    const double radius = std::max(1.0, std::min(width, areaH) / 2.0);
    const double dx = x - cx, dy = y - cy;
    const double r2 = dx * dx + dy * dy;
    if (r2 <= radius * radius) {
        const double v = 0.5 + 0.5 * std::cos(kPi * r2 / (2.0 * radius));
        return {v, v, v};
    }
    const double t = areaH > 1 ? static_cast<double>(y - band2) / (areaH - 1) : 0.0;
    if (!colour) return {t, t, t};
    return {t, u, 1.0 - t};
}

}  // namespace

Image makeTestChart(int32_t width, int32_t height, int32_t maxval, bool colour) {
    Image image;
    image.width = width;
    image.height = height;
    image.channels = colour ? 3 : 1;
    image.maxval = maxval;
    const auto quantize = [maxval](double v) {
        return static_cast<int32_t>(std::lround(std::clamp(v, 0.0, 1.0) * maxval));
    };
    if (image.is16()) {
        image.samples16.resize(image.sampleCount());
    } else {
        image.samples8.resize(image.sampleCount());
    }
    size_t i = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const Rgb c = chartAt(x, y, width, height, colour);
            const double channels[3] = {c.r, c.g, c.b};
            for (int32_t k = 0; k < image.channels; ++k, ++i) {
                const int32_t v = quantize(channels[k]);
                if (image.is16()) {
                    image.samples16[i] = static_cast<uint16_t>(v);
                } else {
                    image.samples8[i] = static_cast<uint8_t>(v);
                }
            }
        }
    }
    return image;
}

}  // namespace kelvor::tool
