// RGB <-> YCbCr of JFIF (ITU-R BT.601 with full-range 8-bit components), in 16-bit fixed
// point, one row at a time.
#pragma once

#include <cstdint>

namespace kelvor::tool {

// Planar RGB to planar YCbCr, converted in place: the rows r, g, b become Y, Cb, Cr.
void rgbToYcbcrRows(uint8_t* r, uint8_t* g, uint8_t* b, int32_t width);

// Planar YCbCr to interleaved RGB (3 * width bytes).
void ycbcrToRgbRow(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, int32_t width);

// Three planar rows interleaved into 3 * width bytes.
void interleaveRow(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, int32_t width);

}  // namespace kelvor::tool
