// The scans of a progressive JPEG frame. Such a frame sends each block's coefficients in
// several scans: bands of zigzag positions (spectral selection) and, within a band, the high
// bits first and one lower bit per later scan (successive approximation). So the coefficients
// of the whole image are kept until the last scan, and only then transformed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "byte_source.h"
#include "huffman_code.h"

namespace kelvor::tool {

// One component's coefficients: 64 per block in natural (row-major) order, blocks of whole
// MCUs in raster order, all zero until a scan sets them.
struct CoefficientPlane {
    int32_t blocksWide = 0;      // blocks per row, whole MCUs
    int32_t blocksHigh = 0;
    int32_t scanBlocksWide = 0;  // the blocks a scan of this component alone covers:
    int32_t scanBlocksHigh = 0;  // those holding samples of the image
    std::unique_ptr<int16_t[]> coefficients;
    int32_t dcPredictor = 0;

    int16_t* block(int32_t bx, int32_t by) {
        return coefficients.get() + (static_cast<size_t>(by) * static_cast<size_t>(blocksWide) +
                                     static_cast<size_t>(bx)) * 64;
    }
};

struct ProgressiveScanComponent {
    CoefficientPlane* plane;
    int32_t h;  // sampling factors: blocks of this component per MCU
    int32_t v;
    const HuffmanDecoder* dc;  // null where the scan needs none (DC refinement, AC scans)
    const HuffmanDecoder* ac;  // null for DC scans
};

struct ProgressiveScan {
    std::vector<ProgressiveScanComponent> components;
    int32_t ss, se, ah, al;   // as in the scan header
    int32_t mcusX, mcusY;     // MCUs of the frame, for interleaved (DC) scans
    int32_t restartInterval;  // MCUs between restart markers; 0 for none
};

struct DecodeLog;

// Decodes the entropy-coded data of `scan` that start at window index `pos` of `source`;
// returns the window index of the marker after them. Damaged data lose blocks as scan_walk.h
// says, reported in `log`; never reads outside the source's window and never writes outside
// the planes.
size_t decodeProgressiveScan(ByteSource& source, size_t pos, const ProgressiveScan& scan, DecodeLog& log);

}  // namespace kelvor::tool
