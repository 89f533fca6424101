// libpng reports errors by longjmp: the functions that call it hold only plain values, so
// nothing with a destructor is skipped, and their callers turn a failure into ToolError.
#include "png_io.h"

#include <cstring>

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

Image decodePng(const std::vector<uint8_t>&, const std::string& name, std::vector<std::string>&) {
    throw ToolError(name + ": a PNG file, and this build of the tool has no PNG support (libpng)");
}

std::vector<uint8_t> encodePng(const Image&) {
    throw ToolError("this build of the tool has no PNG support (libpng)");
}

#else

bool pngSupported() { return true; }

namespace {

struct PngContext {
    char message[256];
    const uint8_t* data;
    size_t size;
    size_t pos;
    std::vector<uint8_t>* out;
};

void onError(png_structp png, png_const_charp message) {
    auto* c = static_cast<PngContext*>(png_get_error_ptr(png));
    std::snprintf(c->message, sizeof c->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep to, png_size_t count) {
    auto* c = static_cast<PngContext*>(png_get_io_ptr(png));
    if (count > c->size - c->pos) png_error(png, "the file ends early (truncated?)");
    std::memcpy(to, c->data + c->pos, count);
    c->pos += count;
}

void writeBytes(png_structp png, png_bytep from, png_size_t count) {
    auto* c = static_cast<PngContext*>(png_get_io_ptr(png));
    c->out->insert(c->out->end(), from, from + count);
}

void flushNothing(png_structp) {}

struct PngInfo {
    uint32_t width, height;
    int channels;  // after the transforms: 1 gray, 3 colour
    int depth;     // 8 or 16
    bool droppedAlpha;
    bool colour16;
};

// Phase one: the header, with the transforms that give gray or RGB of 8 or 16 bits.
bool readHeader(png_structp png, png_infop info, PngInfo& out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &type, nullptr, nullptr, nullptr);
    out.droppedAlpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (type & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
    if (depth == 16) png_set_swap(png);  // host order (little-endian machines; see decodePng)
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out.width = w;
    out.height = h;
    out.channels = png_get_channels(png, info);
    out.depth = png_get_bit_depth(png, info);
    return true;
}

bool readRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

bool writeImage(png_structp png, png_infop info, uint32_t w, uint32_t h, int depth, int type, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, w, h, depth, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (depth == 16) png_set_swap(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

bool littleEndian() {
    const uint16_t one = 1;
    uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

}  // namespace

Image decodePng(const std::vector<uint8_t>& bytes, const std::string& name, std::vector<std::string>& warnings) {
    PngContext c{};
    c.data = bytes.data();
    c.size = bytes.size();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &c, onError, onWarning);
    if (!png) throw ToolError(name + ": cannot start the PNG reader");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw ToolError(name + ": cannot start the PNG reader");
    }
    png_set_read_fn(png, &c, readBytes);
    PngInfo h{};
    auto fail = [&](const std::string& what) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw ToolError(name + ": " + what);
    };
    if (!readHeader(png, info, h)) fail(std::string("not a valid PNG file: ") + c.message);
    if (static_cast<uint64_t>(h.width) * h.height > static_cast<uint64_t>(kMaxPixels) || h.width > (1u << 24) ||
        h.height > (1u << 24))
        fail("PNG image of " + std::to_string(h.width) + "x" + std::to_string(h.height) + " pixels is above the tool's limits");
    if (h.channels == 3 && h.depth == 16)
        fail("a 16-bit colour PNG file; the tool's colour images are 8-bit (16-bit gray files are read)");
    if ((h.channels != 1 && h.channels != 3) || (h.depth != 8 && h.depth != 16))
        fail("unexpected PNG layout after expansion");
    if (!littleEndian() && h.depth == 16) fail("16-bit PNG files are read on little-endian machines only");
    Image im;
    im.width = static_cast<int32_t>(h.width);
    im.height = static_cast<int32_t>(h.height);
    im.channels = h.channels;
    im.maxval = h.depth == 16 ? 65535 : 255;
    std::vector<png_bytep> rows(h.height);
    const size_t rowBytes = static_cast<size_t>(h.width) * static_cast<size_t>(h.channels);
    if (h.depth == 16) {
        im.samples16.resize(im.sampleCount());
        for (uint32_t y = 0; y < h.height; ++y)
            rows[y] = reinterpret_cast<png_bytep>(im.samples16.data() + y * rowBytes);
    } else {
        im.samples8.resize(im.sampleCount());
        for (uint32_t y = 0; y < h.height; ++y) rows[y] = im.samples8.data() + y * rowBytes;
    }
    if (!readRows(png, rows.data())) fail(std::string("corrupt PNG file: ") + c.message);
    png_destroy_read_struct(&png, &info, nullptr);
    if (h.droppedAlpha) warnings.push_back("its transparency (alpha) is dropped");
    return im;
}

std::vector<uint8_t> encodePng(const Image& image) {
    if (!littleEndian() && image.is16()) throw ToolError("16-bit PNG files are written on little-endian machines only");
    // PNG has no maxval: other ranges are scaled to the full one.
    const bool wide = image.is16();
    const uint32_t full = wide ? 65535u : 255u;
    const uint32_t m = static_cast<uint32_t>(image.maxval);
    std::vector<uint16_t> scaled16;
    std::vector<uint8_t> scaled8;
    const uint16_t* s16 = image.samples16.data();
    const uint8_t* s8 = image.samples8.data();
    if (m != full) {
        if (wide) {
            scaled16.resize(image.samples16.size());
            for (size_t i = 0; i < scaled16.size(); ++i)
                scaled16[i] = static_cast<uint16_t>((uint64_t{image.samples16[i]} * full * 2 + m) / (2 * uint64_t{m}));
            s16 = scaled16.data();
        } else {
            scaled8.resize(image.samples8.size());
            for (size_t i = 0; i < scaled8.size(); ++i)
                scaled8[i] = static_cast<uint8_t>((uint32_t{image.samples8[i]} * full * 2 + m) / (2 * m));
            s8 = scaled8.data();
        }
    }
    std::vector<uint8_t> out;
    PngContext c{};
    c.out = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &c, onError, onWarning);
    if (!png) throw ToolError("cannot start the PNG writer");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw ToolError("cannot start the PNG writer");
    }
    png_set_write_fn(png, &c, writeBytes, flushNothing);
    const size_t rowSamples = static_cast<size_t>(image.width) * static_cast<size_t>(image.channels);
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = wide ? reinterpret_cast<png_bytep>(const_cast<uint16_t*>(s16 + y * rowSamples))
                       : const_cast<png_bytep>(s8 + y * rowSamples);
    const bool ok = writeImage(png, info, static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height),
                               wide ? 16 : 8, image.channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!ok) throw ToolError(std::string("cannot write the PNG data: ") + c.message);
    return out;
}

#endif

}  // namespace kelvor::tool
