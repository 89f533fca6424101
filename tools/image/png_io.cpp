// libpng reports errors by longjmp: the functions that call it hold only plain values, so
// nothing with a destructor is skipped, and their callers turn a failure into ToolError. The
// byte callbacks call the tool's own sources and sinks, which report by exception: an
// exception must not cross libpng's C frames, so the callbacks keep it, stop libpng with
// png_error, and the caller throws it again once libpng is left.
#include "png_io.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "common/tool_error.h"

#if defined(KELVOR_HAVE_PNG)
#include <png.h>
#include <csetjmp>
#endif

namespace kelvor::tool {

bool looksLikePng(const uint8_t* bytes, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(bytes, kSignature, 8) == 0;
}

#if !defined(KELVOR_HAVE_PNG)

bool pngSupported() { return false; }

// Empty, but defined all the same: the unique_ptr members need a complete type where the
// destructors are defined.
struct PngReader::State {};
struct PngWriter::State {};

// Throwing here means no PngReader object ever exists in this build, so the members below serve
// only to satisfy the linker.
PngReader::PngReader(PngByteSource, const std::string& name, uint64_t) {
    throw ToolError(name + ": a PNG file, and this build of the tool has no PNG support (libpng)");
}
PngReader::~PngReader() = default;
const Image& PngReader::header() const { throw ToolError("no PNG support"); }
bool PngReader::interlaced() const { return false; }
void PngReader::readRows(void*, int32_t) {}
Image PngReader::readImage() { return {}; }
const std::vector<std::string>& PngReader::warnings() const { throw ToolError("no PNG support"); }

PngWriter::PngWriter(const Image&, PngByteSink) {
    throw ToolError("this build of the tool has no PNG support (libpng)");
}
PngWriter::~PngWriter() = default;
void PngWriter::writeRows(const void*, int32_t) {}
void PngWriter::finish() {}

#else

bool pngSupported() { return true; }

namespace {

// What libpng's callbacks reach through its pointers.
struct PngContext {
    // Filled by onError before it jumps and read by State::fail; libpng's text is copied because
    // it need not outlive the jump.
    char message[256];
    std::exception_ptr failure;  // what a byte callback caught, thrown again after libpng
    PngByteSource source;
    PngByteSink sink;
    std::string name;
    uint64_t maxBytes = 0;
    uint64_t consumed = 0;  // bytes read so far
};

// libpng requires that this handler does not return. The jump lands in whichever wrapper below
// last called setjmp, and that wrapper then returns false.
void onError(png_structp png, png_const_charp message) {
    auto* c = static_cast<PngContext*>(png_get_error_ptr(png));
    std::snprintf(c->message, sizeof c->message, "%s", message);
    png_longjmp(png, 1);
}

// Installed so that libpng does not print its warnings to stderr, as its default handler would.
void onWarning(png_structp, png_const_charp) {}

// `count` bytes of the source (fewer at its end), taken in as many pieces as it gives, or 0
// with the failure kept. A request past the limit is a failure: the
// file is longer than the tool reads.
size_t pull(PngContext& c, uint8_t* to, size_t count) noexcept {
    try {
        // Taking the minimum first keeps the subtraction from wrapping. With a limit of 100 and 90
        // bytes consumed, a request for 20 exceeds the remaining 10 and throws before the source
        // is called.
        if (count > c.maxBytes - std::min(c.maxBytes, c.consumed))
            throw ToolError(c.name + ": more than " + std::to_string(c.maxBytes) +
                            " bytes, the most the tool reads of a PNG file");
        size_t got = 0;
        while (got < count) {
            const size_t n = c.source(to + got, count - got);
            // A source that returns 0 is at its end; the short total tells readBytes that the file
            // is truncated.
            if (n == 0) break;
            got += n;
        }
        c.consumed += got;
        return got;
    } catch (...) {
        c.failure = std::current_exception();
        return 0;
    }
}

void readBytes(png_structp png, png_bytep to, png_size_t count) {
    auto* c = static_cast<PngContext*>(png_get_io_ptr(png));
    const size_t got = pull(*c, to, count);
    // The kept failure is tested first because pull also returns 0 for it, which would otherwise
    // look like a truncated file. This text is not shown: State::fail rethrows the kept exception
    // instead. pull has returned by now, so the jump skips none of its destructors.
    if (c->failure) png_error(png, "the input failed");
    if (got < count) png_error(png, "the file ends early (truncated?)");
}

// The counterpart of pull for output. The exception is caught here, in a frame that ends normally,
// and only then does writeBytes leave by png_error.
bool push(PngContext& c, const uint8_t* from, size_t count) noexcept {
    try {
        c.sink(from, count);
        return true;
    } catch (...) {
        c.failure = std::current_exception();
        return false;
    }
}

void writeBytes(png_structp png, png_bytep from, png_size_t count) {
    auto* c = static_cast<PngContext*>(png_get_io_ptr(png));
    if (!push(*c, from, count)) png_error(png, "the output failed");
}

// A real function rather than null: for null, libpng would install its own flush, which treats the
// io pointer as a FILE*.
void flushNothing(png_structp) {}

struct PngInfo {
    uint32_t width, height;
    int channels;  // after the transforms: 1 gray, 3 colour
    int depth;     // 8 or 16
    bool droppedAlpha;
    bool interlaced;
};

// Phase one: the header, with the transforms that give gray or RGB of 8 or 16 bits.
bool readHeader(png_structp png, png_infop info, PngInfo& out) {
    // Each wrapper sets its own jump point, because a jump into a function that has already
    // returned is undefined.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
    // The file's own colour type has to be read before png_read_update_info, after which the info
    // describes the converted rows.
    out.droppedAlpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    // Besides unpacking to one byte a sample, this scales the values: a 4-bit 15 becomes 255,
    // which fits the maxval the reader reports.
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (type & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
    if (depth == 16) png_set_swap(png);  // host order (little-endian machines; see PngReader)
    // Has to come before png_read_update_info, which fixes the row setup.
    png_set_interlace_handling(png);
    // From here on the channel and depth queries answer for the transformed rows, and these are
    // the values the reader checks and sizes its buffers by.
    png_read_update_info(png, info);
    out.width = w;
    out.height = h;
    out.channels = png_get_channels(png, info);
    out.depth = png_get_bit_depth(png, info);
    out.interlaced = interlace != PNG_INTERLACE_NONE;
    return true;
}

// `count` rows of `rowBytes` bytes from `first` on.
bool readRowRange(png_structp png, png_bytep first, size_t rowBytes, uint32_t count) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (uint32_t y = 0; y < count; ++y) png_read_row(png, first + static_cast<size_t>(y) * rowBytes, nullptr);
    return true;
}

bool readAllRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    return true;
}

bool readEnd(png_structp png) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_end(png, nullptr);
    return true;
}

bool writeHeader(png_structp png, png_infop info, uint32_t w, uint32_t h, int depth, int type) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, w, h, depth, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Set after the header is written, where libpng expects write transforms. PNG stores the high
    // byte first, so little-endian samples must be swapped.
    if (depth == 16) png_set_swap(png);
    return true;
}

bool writeRowRange(png_structp png, png_const_bytep first, size_t rowBytes, uint32_t count) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (uint32_t y = 0; y < count; ++y) png_write_row(png, first + static_cast<size_t>(y) * rowBytes);
    return true;
}

bool writeEnd(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, info);
    return true;
}

// Looks at the byte with the lowest address: 1 is stored as 01 00 on a little-endian machine and
// as 00 01 on a big-endian one.
bool littleEndian() {
    const uint16_t one = 1;
    uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

}  // namespace

struct PngReader::State {
    // libpng holds the address of this member as its error and io pointer, so a State must not
    // move while png exists; the unique_ptr keeps it in place.
    PngContext c{};
    png_structp png = nullptr;
    png_infop info = nullptr;
    Image header;
    bool interlaced = false;
    bool droppedAlpha = false;
    size_t rowBytes = 0;
    uint32_t rowsRead = 0;
    std::vector<std::string> warnings;

    // Also runs when the PngReader constructor throws, since s_ is complete by then; hence the
    // checks for a png or info that was not created.
    ~State() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    // The failure of a libpng call: what a callback kept, or libpng's message after `what`.
    [[noreturn]] void fail(const std::string& what) {
        if (c.failure) std::rethrow_exception(c.failure);
        throw ToolError(c.name + ": " + what + c.message);
    }
    // The file after its last row, up to the end chunk.
    void end() {
        if (!readEnd(png)) fail("corrupt PNG file: ");
        if (droppedAlpha) warnings.push_back("its transparency (alpha) is dropped");
    }
};

PngReader::PngReader(PngByteSource source, const std::string& name, uint64_t maxBytes) : s_(std::make_unique<State>()) {
    State& s = *s_;
    s.c.source = std::move(source);
    s.c.name = name;
    s.c.maxBytes = maxBytes;
    // The error handler is given at creation, so the context already has to exist here.
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.c, onError, onWarning);
    if (!s.png) throw ToolError(name + ": cannot start the PNG reader");
    s.info = png_create_info_struct(s.png);
    if (!s.info) throw ToolError(name + ": cannot start the PNG reader");
    png_set_read_fn(s.png, &s.c, readBytes);
    PngInfo h{};
    if (!readHeader(s.png, s.info, h)) s.fail("not a valid PNG file: ");
    // The product is taken in 64 bits: 65536 x 65536 would be 0 in 32. The separate side limits
    // also refuse a long, thin image whose pixel count is small.
    if (static_cast<uint64_t>(h.width) * h.height > static_cast<uint64_t>(kMaxPixels) || h.width > (1u << 24) ||
        h.height > (1u << 24))
        throw ToolError(name + ": PNG image of " + std::to_string(h.width) + "x" + std::to_string(h.height) +
                        " pixels is above the tool's limits");
    // Needs its own test, because the layout check below accepts three channels and a depth of 16
    // separately.
    if (h.channels == 3 && h.depth == 16)
        throw ToolError(name + ": a 16-bit colour PNG file; the tool's colour images are 8-bit (16-bit gray files are read)");
    if ((h.channels != 1 && h.channels != 3) || (h.depth != 8 && h.depth != 16))
        throw ToolError(name + ": unexpected PNG layout after expansion");
    // readHeader swaps the bytes of 16-bit samples unconditionally, which gives host order only on
    // a little-endian machine.
    if (!littleEndian() && h.depth == 16)
        throw ToolError(name + ": 16-bit PNG files are read on little-endian machines only");
    s.header.width = static_cast<int32_t>(h.width);
    s.header.height = static_cast<int32_t>(h.height);
    s.header.channels = h.channels;
    s.header.maxval = h.depth == 16 ? 65535 : 255;
    s.interlaced = h.interlaced;
    s.droppedAlpha = h.droppedAlpha;
    // Packed, without padding: 5 pixels take 15 bytes as 8-bit RGB and 10 as 16-bit gray. `to` in
    // readRows must hold count times this.
    s.rowBytes = static_cast<size_t>(h.width) * static_cast<size_t>(h.channels) * static_cast<size_t>(h.depth / 8);
}

PngReader::~PngReader() = default;

const Image& PngReader::header() const { return s_->header; }
bool PngReader::interlaced() const { return s_->interlaced; }
const std::vector<std::string>& PngReader::warnings() const { return s_->warnings; }

void PngReader::readRows(void* to, int32_t count) {
    State& s = *s_;
    const uint32_t n = static_cast<uint32_t>(count);
    if (!readRowRange(s.png, static_cast<png_bytep>(to), s.rowBytes, n)) s.fail("corrupt PNG file: ");
    s.rowsRead += n;
    // The end chunk is read when the count reaches the height exactly, so callers must not ask for
    // more rows than are left.
    if (s.rowsRead == static_cast<uint32_t>(s.header.height)) s.end();
}

Image PngReader::readImage() {
    State& s = *s_;
    Image im = s.header;
    // The row table is built here and not in readAllRows, where a jump out of libpng could skip
    // its destructor.
    std::vector<png_bytep> rows(static_cast<size_t>(im.height));
    png_bytep base = nullptr;
    if (im.is16()) {
        im.samples16.resize(im.sampleCount());
        base = reinterpret_cast<png_bytep>(im.samples16.data());
    } else {
        im.samples8.resize(im.sampleCount());
        base = im.samples8.data();
    }
    // base is a byte pointer for 16-bit samples too, so the offset is in bytes.
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = base + y * s.rowBytes;
    if (!readAllRows(s.png, rows.data())) s.fail("corrupt PNG file: ");
    s.rowsRead = static_cast<uint32_t>(im.height);
    s.end();
    return im;
}

struct PngWriter::State {
    PngContext c{};
    png_structp png = nullptr;
    png_infop info = nullptr;
    Image header;
    size_t rowSamples = 0;
    std::vector<uint8_t> scaled;  // a band of rows scaled to the full range

    // Only frees libpng's structures. A writer destroyed without finish() leaves its output
    // without the end chunk.
    ~State() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
    [[noreturn]] void fail() {
        if (c.failure) std::rethrow_exception(c.failure);
        throw ToolError(std::string("cannot write the PNG data: ") + c.message);
    }
};

PngWriter::PngWriter(const Image& header, PngByteSink sink) : s_(std::make_unique<State>()) {
    State& s = *s_;
    if (!littleEndian() && header.is16()) throw ToolError("16-bit PNG files are written on little-endian machines only");
    s.c.sink = std::move(sink);
    s.header = header.header();  // not the samples, which may be the whole image
    s.rowSamples = static_cast<size_t>(header.width) * static_cast<size_t>(header.channels);
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s.c, onError, onWarning);
    if (!s.png) throw ToolError("cannot start the PNG writer");
    s.info = png_create_info_struct(s.png);
    if (!s.info) throw ToolError("cannot start the PNG writer");
    png_set_write_fn(s.png, &s.c, writeBytes, flushNothing);
    // This already sends bytes to the sink, so whatever the sink writes to must be ready before
    // construction.
    if (!writeHeader(s.png, s.info, static_cast<uint32_t>(header.width), static_cast<uint32_t>(header.height),
                     header.is16() ? 16 : 8, header.channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY))
        s.fail();
}

PngWriter::~PngWriter() = default;

void PngWriter::writeRows(const void* rows, int32_t count) {
    State& s = *s_;
    const bool wide = s.header.is16();
    const size_t rowBytes = s.rowSamples * (wide ? 2 : 1);
    const uint32_t full = wide ? 65535u : 255u;
    const uint32_t m = static_cast<uint32_t>(s.header.maxval);
    const auto* from = static_cast<const uint8_t*>(rows);
    if (m == full) {
        if (!writeRowRange(s.png, from, rowBytes, static_cast<uint32_t>(count))) s.fail();
        return;
    }
    // PNG has no maxval: other ranges are scaled to the full one, about 1 MiB of rows at a time.
    const int32_t band = static_cast<int32_t>(std::max<size_t>(1, (size_t{1} << 20) / std::max<size_t>(1, rowBytes)));
    // A band is at least one row, even when a row is over 1 MiB. Gray 8-bit rows of 1000 samples
    // give bands of 1048 rows, the last one shorter.
    for (int32_t y0 = 0; y0 < count; y0 += band) {
        const int32_t n = std::min(band, count - y0);
        const size_t samples = s.rowSamples * static_cast<size_t>(n);
        const uint8_t* at = from + static_cast<size_t>(y0) * rowBytes;
        s.scaled.resize(samples * (wide ? 2 : 1));
        if (wide) {
            for (size_t i = 0; i < samples; ++i) {
                uint16_t v;
                std::memcpy(&v, at + 2 * i, 2);
                // Adding m before dividing by 2m rounds to nearest: with maxval 1023, 512 becomes
                // 67108863 / 2046 = 32800. The product can pass 32 bits, hence uint64_t. m must
                // not be 0.
                v = static_cast<uint16_t>((uint64_t{v} * full * 2 + m) / (2 * uint64_t{m}));
                std::memcpy(s.scaled.data() + 2 * i, &v, 2);
            }
        } else {
            // The same rounding, with halves going up: with maxval 100, 50 gives 25600 / 200 =
            // 128. Here 32 bits are enough, as 255 * 255 * 2 is 130050.
            for (size_t i = 0; i < samples; ++i)
                s.scaled[i] = static_cast<uint8_t>((uint32_t{at[i]} * full * 2 + m) / (2 * m));
        }
        if (!writeRowRange(s.png, s.scaled.data(), rowBytes, static_cast<uint32_t>(n))) s.fail();
    }
}

void PngWriter::finish() {
    State& s = *s_;
    if (!writeEnd(s.png, nullptr)) s.fail();
}

#endif

Image decodePng(const std::vector<uint8_t>& bytes, const std::string& name, std::vector<std::string>& warnings) {
    size_t at = 0;
    PngReader reader(
        [&bytes, &at](uint8_t* to, size_t count) {
            // `at` never passes the size, so the subtraction cannot wrap; at the end n is 0, which
            // pull takes as the end of the file.
            const size_t n = std::min(count, bytes.size() - at);
            if (n) std::memcpy(to, bytes.data() + at, n);
            at += n;
            return n;
        },
        name, UINT64_MAX);
    Image im = reader.readImage();
    // Taken after readImage, which adds the warning once the end chunk is read, and appended so
    // that earlier entries of the caller stay.
    warnings.insert(warnings.end(), reader.warnings().begin(), reader.warnings().end());
    return im;
}

std::vector<uint8_t> encodePng(const Image& image) {
    std::vector<uint8_t> out;
    PngWriter writer(image, [&out](const uint8_t* data, size_t size) { out.insert(out.end(), data, data + size); });
    writer.writeRows(image.is16() ? static_cast<const void*>(image.samples16.data()) : image.samples8.data(),
                     image.height);
    // Must come before `out` is returned, as the end chunk reaches it only through this call.
    writer.finish();
    return out;
}

}  // namespace kelvor::tool
