// Band-wise threshold and statistics, with the library's exports on each band. One loop hands
// out the bands of either sample size; what is done to a band is the only part that differs.
//
// The 16-bit exports are signed, so unsigned samples reach them in exact forms. The histogram
// takes them offset by 32768 (0..65535 becoming -32768..32767), every level offset the same
// way, which counts exactly what the unsigned samples would give; they have no extremes export,
// so their minimum and maximum come from a histogram with one bin per value. The threshold is
// less-than only: offset samples take --lt, mirrored ones, 32767 - v (order reversed, so
// "above V" becomes "below 32767 - V"), take --gt.
#include "sample_bands.h"

#include <algorithm>
#include <cstring>

#include "common/tool_error.h"
#include "kelvorfuncs.h"

namespace kelvor::tool {
namespace {

// The rows of a band: `bandRows`, but no more than the image has.
int32_t bandHeight(const Image& header, int32_t bandRows) { return std::max(1, std::min(bandRows, header.height)); }

size_t rowSamples(const Image& header) {
    return static_cast<size_t>(header.width) * static_cast<size_t>(header.channels);
}

// Calls band(samples, rows) for the bands of `most` rows from the top (the last one shorter).
template <typename T, typename Band>
void forEachBand(const Image& header, SampleRows<T>& rows, int32_t most, Band&& band) {
    for (int32_t y0 = 0; y0 < header.height; y0 += most) {
        const int32_t count = std::min(most, header.height - y0);
        band(rows.rows(y0, count), count);
    }
}

// One band of packed rows clamped in place.
void clampBand(uint8_t* band, const Image& header, int32_t count, int64_t lt, int64_t gt) {
    // The same level for every channel: the packed rows are one plane of width * channels
    // samples, which thresholds each sample exactly as channel by channel would.
    const int32_t packedWidth = static_cast<int32_t>(rowSamples(header));
    const int32_t step = packedWidth;
    const ImageSize region{packedWidth, count};
    if (lt >= 0)
        checkStatus(nuqiThreshold_LT_8u_C1IR(band, step, region, static_cast<uint8_t>(lt)), "nuqiThreshold_LT_8u_C1IR");
    if (gt >= 0)
        checkStatus(nuqiThreshold_GT_8u_C1IR(band, step, region, static_cast<uint8_t>(gt)), "nuqiThreshold_GT_8u_C1IR");
    // Every file the tool writes is valid: nothing above its maxval.
    if (header.maxval < 255)
        checkStatus(nuqiThreshold_GT_8u_C1IR(band, step, region, static_cast<uint8_t>(header.maxval)),
                    "nuqiThreshold_GT_8u_C1IR");
}

// Maps every sample v to (32767 - v) or (v ^ 0x8000) as 16 bits: `mirror` chooses. Both are
// their own inverse, so the same call maps back.
void remap(uint16_t* samples, size_t count, bool mirror) {
    if (mirror) {
        for (size_t i = 0; i < count; ++i) samples[i] = static_cast<uint16_t>(32767u - samples[i]);
    } else {
        for (size_t i = 0; i < count; ++i) samples[i] = static_cast<uint16_t>(samples[i] ^ 0x8000u);
    }
}

// The library's less-than threshold on samples seen as signed.
void thresholdBelow(uint16_t* band, int32_t step, const ImageSize& region, int32_t level) {
    checkStatus(nuqiThreshold_LT_16s_C1IR(reinterpret_cast<int16_t*>(band), step, region, static_cast<int16_t>(level)),
                "nuqiThreshold_LT_16s_C1IR");
}

// The 16-bit form. No maxval clamp: the samples and both levels are at most the maxval.
void clampBand(uint16_t* band, const Image& header, int32_t count, int64_t lt, int64_t gt) {
    const size_t samples = rowSamples(header) * static_cast<size_t>(count);
    const int32_t step = static_cast<int32_t>(rowSamples(header) * sizeof(uint16_t));
    const ImageSize region{static_cast<int32_t>(rowSamples(header)), count};
    if (lt >= 0) {
        remap(band, samples, false);
        thresholdBelow(band, step, region, static_cast<int32_t>(lt) - 32768);
        remap(band, samples, false);
    }
    if (gt >= 0) {
        remap(band, samples, true);
        thresholdBelow(band, step, region, 32767 - static_cast<int32_t>(gt));
        remap(band, samples, true);
    }
}

template <typename T>
void thresholdBandsOf(const Image& header, SampleRows<T>& rows, int32_t bandRows, int64_t lt, int64_t gt,
                      const std::function<void(const T*, size_t)>& out) {
    const int32_t most = bandHeight(header, bandRows);
    std::vector<T> band(rowSamples(header) * static_cast<size_t>(most));
    forEachBand<T>(header, rows, most, [&](const T* samples, int32_t count) {
        const size_t size = rowSamples(header) * static_cast<size_t>(count);
        std::copy_n(samples, size, band.data());
        clampBand(band.data(), header, count, lt, gt);
        out(band.data(), size);
    });
}

// Adds the histogram of `region` of `p` over `levels` to `into` (levels.size() - 1 bins);
// `scratch` takes the band's counts.
void addHistogram(const Plane<int16_t>& p, const ImageSize& region, const std::vector<int32_t>& levels,
                  std::vector<int32_t>& scratch, int64_t* into) {
    scratch.resize(levels.size() - 1);
    checkStatus(nuqiHistogramRange_16s_C1R(p.data(), p.step, region, scratch.data(), levels.data(),
                                           static_cast<int32_t>(levels.size())),
                "nuqiHistogramRange_16s_C1R");
    for (size_t k = 0; k < scratch.size(); ++k) into[k] += scratch[k];
}

// A level for the offset samples: L - 32768, kept in 32 bits (a level beyond the samples'
// range counts the same when clamped).
int32_t offsetLevel(int64_t level) {
    return static_cast<int32_t>(std::clamp<int64_t>(level - 32768, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t bandRowsFor(size_t rowBytes) {
    const size_t target = size_t{1} << 20;
    return static_cast<int32_t>(std::max<size_t>(1, target / std::max<size_t>(1, rowBytes)));
}

int32_t bandRowsFor(const Image& image) { return bandRowsFor(rowSamples(image) * (image.is16() ? 2u : 1u)); }

const uint8_t* EightBitRows::rows(int32_t y0, int32_t count) {
    const uint16_t* samples = rows_.rows(y0, count);
    const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(count);
    band_.resize(n);
    const uint32_t m = static_cast<uint32_t>(maxval_);
    for (size_t i = 0; i < n; ++i) band_[i] = static_cast<uint8_t>((samples[i] * 510u + m) / (2u * m));
    return band_.data();
}

void thresholdBands(const Image& header, RowSource& rows, int32_t bandRows, int64_t lt, int64_t gt,
                    const std::function<void(const uint8_t*, size_t)>& out) {
    thresholdBandsOf<uint8_t>(header, rows, bandRows, lt, gt, out);
}

void thresholdBands(const Image& header, RowSource16& rows, int32_t bandRows, int64_t lt, int64_t gt,
                    const std::function<void(const uint16_t*, size_t)>& out) {
    thresholdBandsOf<uint16_t>(header, rows, bandRows, lt, gt, out);
}

std::vector<ChannelStats> statsBands(const Image& header, RowSource& rows, int32_t bandRows,
                                     const std::vector<int32_t>& levels, int64_t countLo, int64_t countHi) {
    const int32_t channels = header.channels;
    const int32_t srcStep = header.width * channels;
    const int32_t most = bandHeight(header, bandRows);
    Plane8 plane = makePlane<uint8_t>(header.width, most);
    Plane<int16_t> wide = makePlane<int16_t>(header.width, most);
    std::vector<ChannelStats> stats(static_cast<size_t>(channels));
    for (ChannelStats& s : stats) {
        s.lo = 255;
        s.hi = 0;
        s.inRange = countLo >= 0 ? 0 : -1;
        s.counts.assign(levels.size() - 1, 0);
    }
    std::vector<int32_t> scratch;
    forEachBand<uint8_t>(header, rows, most, [&](const uint8_t* band, int32_t count) {
        const ImageSize region{header.width, count};
        for (int32_t c = 0; c < channels; ++c) {
            ChannelStats& s = stats[static_cast<size_t>(c)];
            if (channels == 1) {
                checkStatus(nuqiCopy_8u_C1R(band, srcStep, plane.data(), plane.step, region), "nuqiCopy_8u_C1R");
            } else {
                // The export reads every third byte starting where `src` points: channel c of pixel 0.
                checkStatus(nuqiCopy_8u_C3C1R(band + c, srcStep, plane.data(), plane.step, region),
                            "nuqiCopy_8u_C3C1R");
            }
            uint8_t mn = 0, mx = 0;
            checkStatus(nuqiMinMax_8u_C1R(plane.data(), plane.step, region, &mn, &mx), "nuqiMinMax_8u_C1R");
            s.lo = std::min<int32_t>(s.lo, mn);
            s.hi = std::max<int32_t>(s.hi, mx);
            if (countLo >= 0) {
                int32_t n = 0;
                checkStatus(nuqiCountInRange_8u_C1R(plane.data(), plane.step, region, &n,
                                                    static_cast<uint8_t>(countLo), static_cast<uint8_t>(countHi)),
                            "nuqiCountInRange_8u_C1R");
                s.inRange += n;
            }
            checkStatus(nuqiConvert_8u16s_C1R(plane.data(), plane.step, wide.data(), wide.step, region),
                        "nuqiConvert_8u16s_C1R");
            addHistogram(wide, region, levels, scratch, s.counts.data());
        }
    });
    return stats;
}

std::vector<ChannelStats> statsBands(const Image& header, RowSource16& rows, int32_t bandRows,
                                     const std::vector<int32_t>& levels, int64_t countLo, int64_t countHi) {
    const int32_t top = header.maxval;
    const int32_t most = bandHeight(header, bandRows);
    Plane<int16_t> wide = makePlane<int16_t>(header.width, most);
    // One bin per value 0..top for the extremes, one bin for the range count, and the caller's.
    std::vector<int32_t> valueLevels(static_cast<size_t>(top) + 2);
    for (size_t i = 0; i < valueLevels.size(); ++i) valueLevels[i] = offsetLevel(static_cast<int64_t>(i));
    const std::vector<int32_t> rangeLevels = {offsetLevel(countLo), offsetLevel(countHi + 1)};
    std::vector<int32_t> binLevels;
    for (int32_t l : levels) binLevels.push_back(offsetLevel(l));
    std::vector<int64_t> perValue(static_cast<size_t>(top) + 1, 0);
    ChannelStats s;
    s.inRange = countLo >= 0 ? 0 : -1;
    s.counts.assign(levels.size() - 1, 0);
    std::vector<int32_t> scratch;
    forEachBand<uint16_t>(header, rows, most, [&](const uint16_t* band, int32_t count) {
        // v - 32768 has the bits of v with the top one flipped.
        for (int32_t y = 0; y < count; ++y) {
            const uint16_t* src = band + static_cast<size_t>(y) * static_cast<size_t>(header.width);
            int16_t* dst = wide.row(y);
            for (int32_t x = 0; x < header.width; ++x) dst[x] = static_cast<int16_t>(src[x] ^ 0x8000u);
        }
        const ImageSize region{header.width, count};
        addHistogram(wide, region, valueLevels, scratch, perValue.data());
        if (countLo >= 0) addHistogram(wide, region, rangeLevels, scratch, &s.inRange);
        addHistogram(wide, region, binLevels, scratch, s.counts.data());
    });
    s.lo = 0;
    s.hi = top;
    while (s.lo < top && perValue[static_cast<size_t>(s.lo)] == 0) ++s.lo;
    while (s.hi > 0 && perValue[static_cast<size_t>(s.hi)] == 0) --s.hi;
    return {s};
}

}  // namespace kelvor::tool
