// The JPEG (JFIF) marker layer: finding markers, reading marker segments within the buffer,
// and decoding the segments the decoder needs (DQT, DHT, SOF0/SOF1/SOF2, SOS, DRI, APP14); and
// the few writers the encoder builds its segments from.
// Every function checks lengths against the segment and the buffer, and throws ToolError
// ("corrupt JPEG: ...") for anything malformed, "unsupported JPEG: ..." for what the decoder
// does not take (arithmetic coding, 12-bit samples, four components).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "byte_source.h"
#include "common/tool_error.h"
#include "huffman_code.h"
#include "jpeg_tables.h"

namespace kelvor::tool {

// Marker codes (the byte after 0xFF).
enum Marker : uint8_t {
    kSof0 = 0xC0,  // baseline sequential, Huffman
    kSof1 = 0xC1,  // extended sequential, Huffman
    kSof2 = 0xC2,  // progressive, Huffman
    kDht = 0xC4,
    kRst0 = 0xD0,
    kSoi = 0xD8,
    kEoi = 0xD9,
    kSos = 0xDA,
    kDqt = 0xDB,
    kDnl = 0xDC,
    kDri = 0xDD,
    kApp0 = 0xE0,
    kApp14 = 0xEE,
    kCom = 0xFE,
};

struct Segment {
    const uint8_t* data;  // payload after the two length bytes
    size_t size;
};

struct FrameComponent {
    uint8_t id;
    int32_t h;  // horizontal sampling factor 1..4
    int32_t v;  // vertical sampling factor 1..4
    int32_t quantTable;
};

struct Frame {
    uint8_t marker = 0;  // kSof0, kSof1 or kSof2; 0 before the frame header
    int32_t width = 0;
    int32_t height = 0;
    std::vector<FrameComponent> components;
    int32_t hMax = 1;
    int32_t vMax = 1;
};

struct ScanComponent {
    int32_t frameIndex;  // position in Frame::components
    int32_t dcTable;
    int32_t acTable;
};

struct ScanHeader {
    std::vector<ScanComponent> components;
    // The coefficients of the scan, ss..se in zigzag order, and its successive approximation:
    // ah the bit position of the previous scan of this band (0 for a first scan), al this one's.
    // Sequential scans are 0..63 with ah = al = 0.
    int32_t ss = 0;
    int32_t se = 63;
    int32_t ah = 0;
    int32_t al = 0;
    bool isDc() const { return ss == 0; }
    bool isRefinement() const { return ah != 0; }
};

struct QuantSlot {
    bool defined = false;
    bool wide = false;    // a 16-bit table (extended sequential files); else 8-bit steps
    uint16_t zigzag[64];  // steps in stream (zigzag) order
};

struct HuffmanSlot {
    bool defined = false;
    HuffmanDecoder decoder;
};

struct DecoderTables {
    QuantSlot quant[4];
    HuffmanSlot dc[4];
    HuffmanSlot ac[4];
};

// Malformed data ("corrupt JPEG: ..."), as opposed to what the decoder does not take or what is
// above its limits: once part of the image is decoded, the decoder keeps that part.
class CorruptJpegError : public ToolError {
public:
    using ToolError::ToolError;
};

// The marker layer over a buffer or a source read as it comes; `pos` (a window index of the
// source) walks the markers between entropy-coded segments.
class MarkerReader {
public:
    MarkerReader(const uint8_t* data, size_t size)
        : own_(std::make_unique<ByteSource>(data, size)), source_(own_.get()) {}
    explicit MarkerReader(ByteSource& source) : source_(&source) {}

    // The next marker code at `pos`, skipping fill bytes (0xFF). Throws when the bytes at `pos`
    // are not a marker or the data end.
    uint8_t nextMarker();
    // The segment after a marker with a length field; `pos` moves past it. The segment stays
    // valid until the source is read again.
    Segment readSegment(const char* name);
    // True when the data end at `pos`.
    bool atEnd() { return !source_->hasByteAt(pos_); }

    size_t pos() const { return pos_; }
    void setPos(size_t p) { pos_ = p; }
    ByteSource& source() { return *source_; }

private:
    std::unique_ptr<ByteSource> own_;
    ByteSource* source_;
    size_t pos_ = 0;
};

// Throws CorruptJpegError("corrupt JPEG: " + what).
[[noreturn]] void corruptJpeg(const std::string& what);

// The name of a marker for messages, e.g. "SOF2 (progressive)".
std::string markerName(uint8_t code);

void parseDqt(const Segment& s, DecoderTables& tables);
void parseDht(const Segment& s, DecoderTables& tables);
Frame parseSof(const Segment& s, uint8_t marker);
ScanHeader parseSos(const Segment& s, const Frame& frame);
int32_t parseDri(const Segment& s);
// The colour transform flag of an Adobe APP14 segment: 0 none (RGB), 1 YCbCr, -1 when the
// segment is no Adobe marker.
int32_t parseAdobeTransform(const Segment& s);

// Writing: a big-endian 16-bit field; a marker with the length field of a `payloadBytes`
// payload (the length counts its own two bytes); a DHT entry, its class and slot byte then the
// table as the stream carries it.
void put16(std::vector<uint8_t>& out, int32_t v);
void putMarker(std::vector<uint8_t>& out, uint8_t code, int32_t payloadBytes);
void putHuffmanTable(std::vector<uint8_t>& out, int32_t classAndSlot, const HuffmanTable& table);

}  // namespace kelvor::tool
