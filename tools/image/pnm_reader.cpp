// Netpbm header and raster parsing. The header is "P5" or "P6", then width, height and maxval
// as decimal numbers separated by whitespace or '#' comments, then exactly one whitespace byte.
// The raster follows: one byte per sample when maxval < 256, else two bytes, most significant
// first. Every read is checked against the end of the buffer, and the raster's size is checked
// against the bytes present before anything is allocated, so a short file cannot make the
// reader allocate more than the file holds.
#include <string>

#include "common/tool_error.h"
#include "pnm.h"

namespace kelvor::tool {
namespace {

bool isSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Thrown by a HeaderReader that probes a header still being read, when the bytes run out.
struct NeedMoreBytes {};

struct HeaderReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
    const std::string& source;
    bool probing = false;  // the bytes are a prefix of the file: running out means "read more"

    [[noreturn]] void fail(const std::string& what) const { throw ToolError(source + ": " + what); }
    [[noreturn]] void truncated(const std::string& what) const {
        if (probing) throw NeedMoreBytes{};
        fail(what);
    }

    void skipSpaceAndComments() {
        while (pos < size) {
            if (isSpace(data[pos])) {
                ++pos;
            } else if (data[pos] == '#') {
                while (pos < size && data[pos] != '\n' && data[pos] != '\r') ++pos;
            } else {
                return;
            }
        }
        if (probing) throw NeedMoreBytes{};
    }

    // A decimal field from 1 to `limit`.
    int64_t number(const char* field, int64_t limit) {
        skipSpaceAndComments();
        if (pos >= size) truncated(std::string("truncated header: no ") + field);
        if (data[pos] < '0' || data[pos] > '9') fail(std::string("malformed header: ") + field + " is not a number");
        int64_t value = 0;
        while (pos < size && data[pos] >= '0' && data[pos] <= '9') {
            value = value * 10 + (data[pos] - '0');
            if (value > limit) fail(std::string(field) + " is larger than " + std::to_string(limit));
            ++pos;
        }
        if (pos >= size && probing) throw NeedMoreBytes{};  // the number may go on
        if (value < 1) fail(std::string(field) + " is 0");
        return value;
    }
};

// The header of a file: the image without samples, and where its raster starts.
Image parseHeader(const uint8_t* data, size_t size, const std::string& source, size_t& rasterAt, bool probing) {
    HeaderReader in{data, size, 0, source, probing};
    if (size == 0) {
        if (probing) throw NeedMoreBytes{};
        in.fail("the file is empty (the tool reads binary PGM P5 and PPM P6)");
    }
    if (data[0] != 'P') in.fail("not a Netpbm image (the tool reads binary PGM P5 and PPM P6)");
    if (size < 2) in.truncated("not a Netpbm image (the tool reads binary PGM P5 and PPM P6)");
    const uint8_t kind = data[1];
    if (kind == '1' || kind == '2' || kind == '3' || kind == '4')
        in.fail(std::string("Netpbm P") + char(kind) + " is not supported (the tool reads binary PGM P5 and PPM P6)");
    if (kind == '7')
        in.fail("Netpbm P7 (PAM) is not supported (the tool reads binary PGM P5 and PPM P6)");
    if (kind != '5' && kind != '6') in.fail("not a Netpbm image (the tool reads binary PGM P5 and PPM P6)");
    in.pos = 2;
    if (in.pos >= size) in.truncated("truncated header after the magic number");
    if (in.pos < size && !isSpace(data[in.pos]) && data[in.pos] != '#') in.fail("malformed header after the magic number");

    Image image;
    image.channels = kind == '5' ? 1 : 3;
    image.width = static_cast<int32_t>(in.number("width", kMaxDimension));
    image.height = static_cast<int32_t>(in.number("height", kMaxDimension));
    image.maxval = static_cast<int32_t>(in.number("maxval", 65535));
    if (in.pos >= size) in.truncated("malformed header: no whitespace after maxval");
    if (!isSpace(data[in.pos])) in.fail("malformed header: no whitespace after maxval");
    ++in.pos;
    if (image.channels == 3 && image.is16())
        in.fail("16-bit PPM is not supported (three-channel images must have maxval 255 or less)");

    if (static_cast<int64_t>(image.width) * image.height > kMaxPixels)
        in.fail(std::to_string(image.width) + "x" + std::to_string(image.height) + " is more than the " +
                std::to_string(kMaxPixels) + " pixels the tool takes");
    const size_t bytesPerSample = image.is16() ? 2 : 1;
    // At most 2^24 * 2^24 * 3 < 2^50 samples: exact in 64 bits. The test against the bytes
    // present also bounds the count by the file size, so it fits size_t on 32-bit hosts too.
    const uint64_t samples = static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height) *
                             static_cast<uint64_t>(image.channels);
    rasterAt = in.pos;
    if (probing) return image;
    const uint64_t available = size - in.pos;
    if (samples > available / bytesPerSample)
        in.fail("truncated: the " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " raster needs " + std::to_string(samples * bytesPerSample) + " bytes, the file has " +
                std::to_string(available));
    return image;
}

// Checks that no 8-bit sample exceeds maxval.
void checkSamples8(const Image& image, const std::string& source) {
    if (image.maxval >= 255) return;
    for (uint8_t v : image.samples8)
        if (v > image.maxval)
            throw ToolError(source + ": sample " + std::to_string(v) + " exceeds maxval " + std::to_string(image.maxval));
}

// The 16-bit samples, big-endian in the file.
void readSamples16(Image& image, const uint8_t* raster, const std::string& source) {
    const size_t count = image.sampleCount();
    image.samples16.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint16_t v = static_cast<uint16_t>(raster[2 * i] << 8 | raster[2 * i + 1]);
        if (v > image.maxval)
            throw ToolError(source + ": sample " + std::to_string(v) + " exceeds maxval " + std::to_string(image.maxval));
        image.samples16[i] = v;
    }
}

}  // namespace

uint64_t pnmFileSize(const uint8_t* data, size_t size, const std::string& source) {
    size_t at = 0;
    Image image;
    try {
        image = parseHeader(data, size, source, at, true);
    } catch (const NeedMoreBytes&) {
        return 0;
    }
    return at + static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height) *
                    static_cast<uint64_t>(image.channels) * (image.is16() ? 2u : 1u);
}

Image parsePnmHeader(const uint8_t* data, size_t size, const std::string& source, size_t& rasterAt) {
    try {
        return parseHeader(data, size, source, rasterAt, true);
    } catch (const NeedMoreBytes&) {
        // The bytes end inside the header: the full parse says where.
        return parseHeader(data, size, source, rasterAt, false);
    }
}

void checkPnmSamples8(const uint8_t* samples, size_t count, int32_t maxval, const std::string& source) {
    if (maxval >= 255) return;
    for (size_t i = 0; i < count; ++i)
        if (samples[i] > maxval)
            throw ToolError(source + ": sample " + std::to_string(samples[i]) + " exceeds maxval " + std::to_string(maxval));
}

Image parsePnm(const uint8_t* data, size_t size, const std::string& source) {
    size_t at = 0;
    Image image = parseHeader(data, size, source, at, false);
    if (image.is16()) {
        readSamples16(image, data + at, source);
    } else {
        image.samples8.assign(data + at, data + at + image.sampleCount());
        checkSamples8(image, source);
    }
    return image;
}

Image parsePnm(std::vector<uint8_t>&& file, const std::string& source) {
    size_t at = 0;
    Image image = parseHeader(file.data(), file.size(), source, at, false);
    if (image.is16()) {
        readSamples16(image, file.data() + at, source);
    } else {
        file.erase(file.begin(), file.begin() + static_cast<ptrdiff_t>(at));
        file.resize(image.sampleCount());
        image.samples8 = std::move(file);
        checkSamples8(image, source);
    }
    return image;
}

}  // namespace kelvor::tool
