// Band-wise threshold and statistics of 8-bit images, with the library's exports on each band.
#include "sample_bands.h"

#include <algorithm>
#include <cstring>

#include "common/tool_error.h"
#include "kelvorfuncs.h"

namespace kelvor::tool {

int32_t bandRowsFor(size_t rowBytes) {
    const size_t target = size_t{1} << 20;
    return static_cast<int32_t>(std::max<size_t>(1, target / std::max<size_t>(1, rowBytes)));
}

void thresholdBands(const Image& header, RowSource& rows, int32_t bandRows, int64_t lt, int64_t gt,
                    const std::function<void(const uint8_t*, size_t)>& out) {
    const size_t rowBytes = static_cast<size_t>(header.width) * static_cast<size_t>(header.channels);
    const int32_t most = std::max(1, std::min(bandRows, header.height));
    std::vector<uint8_t> band(rowBytes * static_cast<size_t>(most));
    // The same level for every channel: the packed rows are one plane of width * channels
    // samples, which thresholds each sample exactly as channel by channel would.
    const int32_t packedWidth = static_cast<int32_t>(rowBytes);
    const int32_t step = packedWidth;
    for (int32_t y0 = 0; y0 < header.height; y0 += most) {
        const int32_t count = std::min(most, header.height - y0);
        const size_t size = rowBytes * static_cast<size_t>(count);
        std::memcpy(band.data(), rows.rows(y0, count), size);
        const ImageSize region{packedWidth, count};
        if (lt >= 0)
            checkStatus(nuqiThreshold_LT_8u_C1IR(band.data(), step, region, static_cast<uint8_t>(lt)),
                        "nuqiThreshold_LT_8u_C1IR");
        if (gt >= 0)
            checkStatus(nuqiThreshold_GT_8u_C1IR(band.data(), step, region, static_cast<uint8_t>(gt)),
                        "nuqiThreshold_GT_8u_C1IR");
        // Every file the tool writes is valid: nothing above its maxval.
        if (header.maxval < 255)
            checkStatus(nuqiThreshold_GT_8u_C1IR(band.data(), step, region, static_cast<uint8_t>(header.maxval)),
                        "nuqiThreshold_GT_8u_C1IR");
        out(band.data(), size);
    }
}

std::vector<ChannelStats> statsBands(const Image& header, RowSource& rows, int32_t bandRows,
                                     const std::vector<int32_t>& levels, int64_t countLo, int64_t countHi) {
    const int32_t channels = header.channels;
    const int32_t srcStep = header.width * channels;
    const int32_t most = std::max(1, std::min(bandRows, header.height));
    Plane8 plane = makePlane<uint8_t>(header.width, most);
    Plane<int16_t> wide = makePlane<int16_t>(header.width, most);
    std::vector<ChannelStats> stats(static_cast<size_t>(channels));
    for (ChannelStats& s : stats) {
        s.lo = 255;
        s.hi = 0;
        s.inRange = countLo >= 0 ? 0 : -1;
        s.counts.assign(levels.size() - 1, 0);
    }
    std::vector<int32_t> bandCounts(levels.size() - 1);
    for (int32_t y0 = 0; y0 < header.height; y0 += most) {
        const int32_t count = std::min(most, header.height - y0);
        const uint8_t* band = rows.rows(y0, count);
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
            checkStatus(nuqiHistogramRange_16s_C1R(wide.data(), wide.step, region, bandCounts.data(), levels.data(),
                                                   static_cast<int32_t>(levels.size())),
                        "nuqiHistogramRange_16s_C1R");
            for (size_t k = 0; k < bandCounts.size(); ++k) s.counts[k] += bandCounts[k];
        }
    }
    return stats;
}

}  // namespace kelvor::tool
