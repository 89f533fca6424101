// Marker segments of baseline sequential JPEG. Lengths are big-endian and count themselves;
// every field read is inside its segment, and every segment inside the buffer.
#include "jpeg_markers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/tool_error.h"

namespace kelvor::tool {
namespace {

// Turns the marker segments of a JPEG stream into the decoder's tables and headers, and appends
// marker, length and Huffman table bytes for an encoder. A caller gets a code from nextMarker, the
// payload from readSegment, and passes that payload to the parse function for the code. The frame
// header has to be parsed before a scan header, because parseSos resolves component ids against
// the Frame. Bad input leaves by exception; tables completed before the bad entry of a DQT or DHT
// segment stay stored.
[[noreturn]] void corrupt(const std::string& what) { throw CorruptJpegError("corrupt JPEG: " + what); }
[[noreturn]] void unsupported(const std::string& what) { throw ToolError("unsupported JPEG: " + what); }

// The bytes are promoted to int before the shift, so the result is 0..65535 and never negative:
// 0x01 0x02 gives 258. The caller must already have checked that both bytes exist.
int32_t be16(const uint8_t* p) { return p[0] << 8 | p[1]; }

}  // namespace

void corruptJpeg(const std::string& what) { corrupt(what); }

// Leaves `pos_` just after the code byte: for FF FF D8 it returns 0xD8 and has moved 3 bytes. It
// does not search ahead, so any other byte at `pos_` throws.
uint8_t MarkerReader::nextMarker() {
    ByteSource& s = *source_;
    if (!s.hasByteAt(pos_)) corrupt("the data end before the end-of-image marker");
    if (s.data()[pos_] != 0xFF) corrupt("expected a marker at byte " + std::to_string(s.offset(pos_)));
    while (s.hasByteAt(pos_) && s.data()[pos_] == 0xFF) ++pos_;
    if (!s.hasByteAt(pos_)) corrupt("the data end inside a marker");
    const uint8_t code = s.data()[pos_++];
    // `pos_` is already past both bytes, so going back 2 names the 0xFF directly before the zero.
    if (code == 0x00) corrupt("stray 0xFF 0x00 at byte " + std::to_string(s.offset(pos_) - 2));
    return code;
}

Segment MarkerReader::readSegment(const char* name) {
    ByteSource& s = *source_;
    // The two length bytes must be present before be16 reads them; the second ensure then covers
    // the whole segment, counted from the same `pos_`.
    if (!s.ensure(pos_, 2)) corrupt(std::string("the data end inside the ") + name + " segment");
    const size_t length = static_cast<size_t>(be16(s.data() + pos_));
    // Without this test, `length - 2` below would wrap around to a huge size_t.
    if (length < 2) corrupt(std::string(name) + " segment length " + std::to_string(length) + " is below 2");
    if (!s.ensure(pos_, length)) corrupt(std::string("the data end inside the ") + name + " segment");
    // The payload is not copied. A length of 67 gives 65 payload bytes, while `pos_` moves by the
    // full 67.
    Segment seg{s.data() + pos_ + 2, length - 2};
    pos_ += length;
    return seg;
}

std::string markerName(uint8_t code) {
    // Indexed by code - 0xC0. The empty entries 4, 8 and 12 belong to codes 0xC4, 0xC8 and 0xCC,
    // which the SOF test below excludes.
    static const char* const kSofKinds[16] = {
        "baseline",        "extended sequential",          "progressive",          "lossless",
        "",                "differential sequential",      "differential progressive", "differential lossless",
        "",                "arithmetic extended sequential", "arithmetic progressive", "arithmetic lossless",
        "",                "arithmetic differential sequential", "arithmetic differential progressive",
        "arithmetic differential lossless"};
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", code);
    if (code >= 0xC0 && code <= 0xCF && code != kDht && code != 0xC8 && code != 0xCC)
        return "SOF" + std::to_string(code - 0xC0) + " (" + kSofKinds[code - 0xC0] + ")";
    if (code >= 0xD0 && code <= 0xD7) return "RST" + std::to_string(code - 0xD0);
    if (code >= 0xE0 && code <= 0xEF) return "APP" + std::to_string(code - 0xE0);
    switch (code) {
    case kDht: return "DHT";
    case 0xCC: return "DAC";
    case kSoi: return "SOI";
    case kEoi: return "EOI";
    case kSos: return "SOS";
    case kDqt: return "DQT";
    case kDnl: return "DNL";
    case kDri: return "DRI";
    case kCom: return "COM";
    default: return std::string("marker ") + hex;
    }
}

// One segment may hold several tables back to back, so the loop runs until the payload is used up;
// a later table for the same slot replaces the earlier one.
void parseDqt(const Segment& s, DecoderTables& tables) {
    size_t at = 0;
    if (s.size == 0) corrupt("empty DQT segment");
    while (at < s.size) {
        // The high four bits are the precision and the low four the slot: 0x12 is a 16-bit table
        // for slot 2.
        const int32_t precision = s.data[at] >> 4;
        const int32_t slot = s.data[at] & 15;
        ++at;
        if (precision > 1) corrupt("quantization table precision " + std::to_string(precision));
        if (slot > 3) corrupt("quantization table number " + std::to_string(slot) + " (0..3 allowed)");
        const size_t bytes = precision ? 128 : 64;
        // `at` never passes `s.size`, so the subtraction cannot wrap.
        if (s.size - at < bytes) corrupt("DQT segment too short");
        QuantSlot& q = tables.quant[slot];
        q.wide = precision == 1;
        for (int k = 0; k < 64; ++k) {
            q.zigzag[k] = q.wide ? static_cast<uint16_t>(be16(s.data + at + 2 * k)) : s.data[at + k];
            if (q.zigzag[k] == 0) corrupt("quantization table " + std::to_string(slot) + " has a zero step");
            // The inverse block step multiplies by steps as signed 16-bit numbers.
            if (q.zigzag[k] > 32767) unsupported("quantization steps above 32767");
        }
        // Set only after all 64 steps pass, so a slot whose first table is rejected stays
        // undefined.
        q.defined = true;
        at += bytes;
    }
}

// Entries follow one another as in DQT, but their size varies: one class and slot byte, 16 counts,
// then as many symbols as the counts add up to.
void parseDht(const Segment& s, DecoderTables& tables) {
    size_t at = 0;
    if (s.size == 0) corrupt("empty DHT segment");
    while (at < s.size) {
        const int32_t kind = s.data[at] >> 4;
        const int32_t slot = s.data[at] & 15;
        ++at;
        if (kind > 1 || slot > 3) corrupt("Huffman table class " + std::to_string(kind) + " number " + std::to_string(slot));
        if (s.size - at < 16) corrupt("DHT segment too short");
        const uint8_t* counts = s.data + at;
        at += 16;
        // The counts are checked before a decoder is built from them; an empty string means no
        // problem was found.
        const std::string problem = checkHuffmanCounts(counts);
        if (!problem.empty()) corrupt(problem);
        size_t total = 0;
        for (int l = 0; l < 16; ++l) total += counts[l];
        // The sum can reach 16 * 255 = 4080, so the symbols need their own bounds check before the
        // decoder reads them.
        if (s.size - at < total) corrupt("DHT segment too short");
        HuffmanSlot& h = kind == 0 ? tables.dc[slot] : tables.ac[slot];
        h.decoder = makeHuffmanDecoder(counts, s.data + at);
        h.defined = true;
        at += total;
    }
}

// `marker` is stored unchecked and later decides in parseSos whether progressive bands are
// allowed, so the caller must pass the code the segment came with.
Frame parseSof(const Segment& s, uint8_t marker) {
    if (s.size < 6) corrupt("frame header too short");
    Frame f;
    f.marker = marker;
    if (s.data[0] != 8) unsupported(std::to_string(s.data[0]) + "-bit samples (only 8-bit)");
    f.height = be16(s.data + 1);
    f.width = be16(s.data + 3);
    const int32_t count = s.data[5];
    if (f.height == 0) unsupported("height 0 (a height given later by a DNL marker)");
    if (f.width == 0) corrupt("width 0");
    if (count == 4) unsupported("4 components (CMYK or YCCK; only grayscale, 1, and colour, 3)");
    if (count != 1 && count != 3)
        unsupported(std::to_string(count) + " components (only grayscale, 1, and colour, 3)");
    // Three components need exactly 15 bytes. This equality also keeps the component reads below
    // inside the segment.
    if (s.size != 6 + 3 * static_cast<size_t>(count)) corrupt("frame header length does not match its components");
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* c = s.data + 6 + 3 * i;
        // The sampling byte holds h above v: 0x21 means h = 2, v = 1.
        FrameComponent fc{c[0], c[1] >> 4, c[1] & 15, c[2]};
        if (fc.h < 1 || fc.h > 4 || fc.v < 1 || fc.v > 4)
            corrupt("sampling factors " + std::to_string(fc.h) + "x" + std::to_string(fc.v));
        if (fc.quantTable > 3) corrupt("quantization table number " + std::to_string(fc.quantTable));
        // Ids must be unique because parseSos finds a scan's components by id.
        for (const FrameComponent& other : f.components)
            if (other.id == fc.id) corrupt("two components with id " + std::to_string(fc.id));
        f.components.push_back(fc);
        f.hMax = std::max(f.hMax, fc.h);
        f.vMax = std::max(f.vMax, fc.v);
    }
    // Needs its own loop, since the maxima are known only after the last component. Factors 4 and
    // 2 pass; 3 and 2 do not, as 3 % 2 is 1.
    for (const FrameComponent& c : f.components)
        if (f.hMax % c.h != 0 || f.vMax % c.v != 0)
            unsupported("sampling factors whose ratios are not whole numbers");
    return f;
}

// Translates the ids in the scan into positions in `frame.components`, so later code can index the
// frame directly.
ScanHeader parseSos(const Segment& s, const Frame& frame) {
    if (s.size < 1) corrupt("scan header too short");
    const size_t count = s.data[0];
    if (count < 1 || count > 4) corrupt("scan with " + std::to_string(count) + " components");
    // Three components need 10 bytes: the count, three pairs and the three-byte tail. After this
    // check the reads below stay in bounds.
    if (s.size != 1 + 2 * count + 3) corrupt("scan header length does not match its components");
    ScanHeader scan;
    int32_t blocksPerMcu = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t id = s.data[1 + 2 * i];
        const uint8_t tables = s.data[2 + 2 * i];
        int32_t index = -1;
        for (size_t k = 0; k < frame.components.size(); ++k)
            if (frame.components[k].id == id) index = static_cast<int32_t>(k);
        if (index < 0) corrupt("scan names component " + std::to_string(id) + ", which the frame does not have");
        for (const ScanComponent& other : scan.components)
            if (other.frameIndex == index) corrupt("scan names component " + std::to_string(id) + " twice");
        const ScanComponent sc{index, tables >> 4, tables & 15};
        if (sc.dcTable > 3 || sc.acTable > 3) corrupt("Huffman table number above 3");
        scan.components.push_back(sc);
        // Components sampled 2x2, 1x1 and 1x1 add up to 4 + 1 + 1 = 6 blocks.
        blocksPerMcu += frame.components[index].h * frame.components[index].v;
    }
    const uint8_t* tail = s.data + 1 + 2 * count;
    scan.ss = tail[0];
    scan.se = tail[1];
    scan.ah = tail[2] >> 4;
    scan.al = tail[2] & 15;
    // Testing `tail[2]` as a whole covers both ah and al.
    if (frame.marker != kSof2) {
        if (scan.ss != 0 || scan.se != 63 || tail[2] != 0)
            corrupt("a sequential frame with a scan of coefficients " + std::to_string(scan.ss) + ".." +
                    std::to_string(scan.se) + " (only progressive frames have bands)");
    } else {
        if (scan.ss > scan.se || scan.se > 63)
            corrupt("scan of coefficients " + std::to_string(scan.ss) + ".." + std::to_string(scan.se));
        if (scan.ss == 0 && scan.se != 0) corrupt("a scan of the DC coefficient with AC coefficients");
        if (scan.ss > 0 && count != 1) corrupt("an AC scan of several components");
        // Coefficients of 8-bit data take at most 15 bits: no shift beyond 13 makes sense.
        if (scan.ah > 13 || scan.al > 13) corrupt("successive approximation bit position above 13");
    }
    // The limit concerns interleaved scans only: a single component sampled 4x4 counts 16 here and
    // is still accepted.
    if (count > 1 && blocksPerMcu > 10) corrupt("more than 10 blocks per MCU");
    return scan;
}

int32_t parseDri(const Segment& s) {
    if (s.size != 2) corrupt("DRI segment length");
    return be16(s.data);
}

// The size test comes first, so both the comparison and the read of byte 11 are in bounds. The
// flag is returned as stored, so values above 1 are possible.
int32_t parseAdobeTransform(const Segment& s) {
    if (s.size < 12 || std::memcmp(s.data, "Adobe", 5) != 0) return -1;
    return s.data[11];
}

// Only the low 16 bits are written; a larger value loses its upper bits.
void put16(std::vector<uint8_t>& out, int32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Writes no payload: the caller must append exactly `payloadBytes` bytes next. 65 payload bytes
// give a length field of 67, and more than 65533 do not fit.
void putMarker(std::vector<uint8_t>& out, uint8_t code, int32_t payloadBytes) {
    out.push_back(0xFF);
    out.push_back(code);
    put16(out, payloadBytes + 2);
}

// `classAndSlot` is laid out as parseDht reads it, so 0x11 is AC table 1. The entry takes 17 +
// symbolCount bytes, which the caller must include in the size given to putMarker.
void putHuffmanTable(std::vector<uint8_t>& out, int32_t classAndSlot, const HuffmanTable& table) {
    out.push_back(static_cast<uint8_t>(classAndSlot));
    out.insert(out.end(), table.counts, table.counts + 16);
    out.insert(out.end(), table.symbols, table.symbols + table.symbolCount);
}

}  // namespace kelvor::tool
