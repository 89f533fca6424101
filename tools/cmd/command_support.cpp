// Shared command plumbing.
#include "command_support.h"

#include <algorithm>
#include <cctype>
#include <type_traits>

#include "common/file_info.h"
#include "common/file_io.h"
#include "common/tool_error.h"
#include "image/planes.h"
#include "image/png_io.h"
#include "image/pnm.h"

namespace kelvor::tool {

const std::vector<CommandInfo>& commandTable() {
    static const std::vector<CommandInfo> table = {resizeCommand(),     filterCommand(),     thresholdCommand(),
                                                   statsCommand(),      compareCommand(),    jpegEncodeCommand(),
                                                   jpegDecodeCommand(), testchartCommand()};
    return table;
}

bool parseCommandArgs(const CommandInfo& command, const std::vector<std::string>& args,
                      std::vector<OptionDef> options, size_t positional, ParsedArgs& out) {
    options.push_back({"quiet", false});
    options.push_back({"verbose", false});
    std::vector<std::string> spelled = args;
    for (std::string& a : spelled) {
        if (a == "-q") a = "--quiet";
        if (a == "-v") a = "--verbose";
    }
    // "-q 85": --quiet takes no value, so the number would be counted as a file.
    for (size_t i = 0; i + 1 < spelled.size(); ++i) {
        const std::string& next = spelled[i + 1];
        if (spelled[i] != "--quiet" || next.empty() ||
            next.find_first_not_of("0123456789.+-") != std::string::npos || next == "-")
            continue;
        bool hasQuality = false;
        for (const OptionDef& o : options) hasQuality = hasQuality || std::string(o.name) == "quality";
        throw UsageError(std::string(args[i] == "-q" ? "-q is --quiet, which takes" : "--quiet takes") +
                         " no value, but " + next + " follows it" +
                         (hasQuality ? "; the quality is set with --quality " + next : ""));
    }
    out = parseArgs(spelled, options);
    if (out.help) {
        std::fputs(command.help, stdout);
        return false;
    }
    if (out.has("quiet") && out.has("verbose")) throw UsageError("give --quiet or --verbose, not both");
    if (out.positional.size() != positional)
        throw UsageError("expected " + std::to_string(positional) + " file argument" + (positional == 1 ? "" : "s") +
                         ", got " + std::to_string(out.positional.size()));
    return true;
}

namespace {

// A PNG file's bytes for its reader: first those read to tell its kind, then the input's. At
// most what a JPEG file may be is read (the file's end is in its last chunk, which comes after
// the image data: a PNG file that goes on and on stops there).
std::unique_ptr<PngReader> openPng(InputFile& in, std::vector<uint8_t> start) {
    auto source = [&in, start = std::move(start), at = size_t{0}](uint8_t* to, size_t count) mutable {
        const size_t fromStart = std::min(count, start.size() - at);
        if (fromStart) std::copy_n(start.data() + at, fromStart, to);
        at += fromStart;
        return fromStart + (fromStart < count ? in.read(to + fromStart, count - fromStart) : 0);
    };
    return std::make_unique<PngReader>(std::move(source), in.path(), kMaxJpegFileBytes);
}

void warnAll(const std::string& path, const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings) warn(path + ": " + w);
}

// A PNG file whole.
Image loadPng(InputFile& in, std::vector<uint8_t> start) {
    const std::unique_ptr<PngReader> reader = openPng(in, std::move(start));
    Image im = reader->readImage();
    warnAll(in.path(), reader->warnings());
    return im;
}

// The rows of a PNG file that is not interlaced, read band by band: T is the sample type
// (uint16_t for a 16-bit file, whose samples the reader gives in host order).
template <typename T>
class PngBands : public SampleRows<T> {
public:
    PngBands(std::unique_ptr<InputFile> in, std::unique_ptr<PngReader> reader)
        : in_(std::move(in)), reader_(std::move(reader)),
          rowSamples_(static_cast<size_t>(reader_->header().width) * static_cast<size_t>(reader_->header().channels)) {}

    const T* rows(int32_t y0, int32_t count) override {
        band_.resize(static_cast<size_t>(count) * rowSamples_);
        reader_->readRows(band_.data(), count);
        if (y0 + count == reader_->header().height) warnAll(in_->path(), reader_->warnings());
        return band_.data();
    }

private:
    std::unique_ptr<InputFile> in_;
    std::unique_ptr<PngReader> reader_;  // reads from in_
    size_t rowSamples_;
    std::vector<T> band_;
};

}  // namespace

namespace {

// A band of 16-bit samples from the file's bytes (most significant first), checked against
// the maxval as parsePnm checks them; 8-bit samples are checked where they are.
void takeSamples(std::vector<uint8_t>& bytes, std::vector<uint8_t>&, int32_t maxval, const std::string& path) {
    checkPnmSamples8(bytes.data(), bytes.size(), maxval, path);
}

void takeSamples(const std::vector<uint8_t>& bytes, std::vector<uint16_t>& samples, int32_t maxval,
                 const std::string& path) {
    samples.resize(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        const uint16_t v = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
        if (v > maxval)
            throw ToolError(path + ": sample " + std::to_string(v) + " exceeds maxval " + std::to_string(maxval));
        samples[i] = v;
    }
}

// The rows of a Netpbm raster, read band by band after the header: the checks of parsePnm (a
// short raster, samples above maxval, trailing data) made as the bands come. T is the sample
// type, uint16_t for a 16-bit raster.
template <typename T>
class PnmBands : public SampleRows<T> {
public:
    PnmBands(std::unique_ptr<InputFile> in, std::vector<uint8_t> start, size_t rasterAt, const Image& header)
        : in_(std::move(in)), start_(std::move(start)), startAt_(rasterAt), header_(header),
          rowBytes_(static_cast<size_t>(header.width) * static_cast<size_t>(header.channels) * sizeof(T)) {}

    const T* rows(int32_t y0, int32_t count) override {
        const size_t want = static_cast<size_t>(count) * rowBytes_;
        bytes_.resize(want);
        // First what the header's read brought along, then the file.
        const size_t fromStart = std::min(want, start_.size() - std::min(start_.size(), startAt_));
        if (fromStart) std::copy_n(start_.data() + startAt_, fromStart, bytes_.data());
        startAt_ += fromStart;
        size_t got = fromStart;
        if (got < want) got += in_->read(bytes_.data() + got, want - got);
        consumed_ += got;
        if (got < want) {
            const uint64_t bytes = static_cast<uint64_t>(header_.width) * static_cast<uint64_t>(header_.height) *
                                   static_cast<uint64_t>(header_.channels) * sizeof(T);
            throw ToolError(in_->path() + ": truncated: the " + std::to_string(header_.width) + "x" +
                            std::to_string(header_.height) + " raster needs " + std::to_string(bytes) +
                            " bytes, the file has " + std::to_string(consumed_));
        }
        takeSamples(bytes_, samples_, header_.maxval, in_->path());
        if (y0 + count == header_.height && (startAt_ < start_.size() || in_->hasMore()))
            warn(in_->path() + ": trailing data ignored (the tool reads the first image of a file)");
        if constexpr (std::is_same_v<T, uint8_t>) {
            return bytes_.data();
        } else {
            return samples_.data();
        }
    }

private:
    std::unique_ptr<InputFile> in_;
    std::vector<uint8_t> start_;  // the first bytes read, the header and perhaps some rows
    size_t startAt_;              // the first of them not yet handed out
    Image header_;
    size_t rowBytes_;
    std::vector<uint8_t> bytes_;  // the band as in the file
    std::vector<T> samples_;      // the same in host order (16-bit only)
    uint64_t consumed_ = 0;
};

}  // namespace

std::unique_ptr<RowSource> openImageRows(const std::string& path, Image& image,
                                         std::unique_ptr<RowSource16>& rows16) {
    auto in = std::make_unique<InputFile>(path);
    std::vector<uint8_t> bytes;
    uint64_t total = 0;
    while (total == 0) {
        if (bytes.size() >= kMaxPnmHeaderBytes)
            throw ToolError(path + ": the Netpbm header is longer than " + std::to_string(kMaxPnmHeaderBytes) +
                            " bytes");
        const size_t got = in->read(bytes, std::max<size_t>(4096, bytes.size()));
        if (looksLikePng(bytes.data(), bytes.size())) {
            std::unique_ptr<PngReader> reader = openPng(*in, std::move(bytes));
            if (reader->interlaced()) {
                // An interlaced file's passes revisit every row.
                image = reader->readImage();
                warnAll(path, reader->warnings());
                return nullptr;
            }
            image = reader->header();
            if (image.is16()) {
                rows16 = std::make_unique<PngBands<uint16_t>>(std::move(in), std::move(reader));
                return nullptr;
            }
            return std::make_unique<PngBands<uint8_t>>(std::move(in), std::move(reader));
        }
        total = pnmFileSize(bytes.data(), bytes.size(), path);
        if (total == 0 && got == 0) break;
    }
    size_t rasterAt = 0;
    image = parsePnmHeader(bytes.data(), bytes.size(), path, rasterAt);
    if (image.is16()) {
        rows16 = std::make_unique<PnmBands<uint16_t>>(std::move(in), std::move(bytes), rasterAt, image);
        return nullptr;
    }
    return std::make_unique<PnmBands<uint8_t>>(std::move(in), std::move(bytes), rasterAt, image);
}

Image loadImage(const std::string& path) {
    InputFile in(path);
    // The header first, in pieces from 4 KiB that double (a header of long comments is parsed
    // again only a few times): it says how many bytes follow, and nothing beyond them is read,
    // so an endless input stops there.
    std::vector<uint8_t> bytes;
    uint64_t total = 0;
    while (total == 0) {
        if (bytes.size() >= kMaxPnmHeaderBytes)
            throw ToolError(path + ": the Netpbm header is longer than " + std::to_string(kMaxPnmHeaderBytes) +
                            " bytes");
        const size_t got = in.read(bytes, std::max<size_t>(4096, bytes.size()));
        if (looksLikePng(bytes.data(), bytes.size())) return loadPng(in, std::move(bytes));
        total = pnmFileSize(bytes.data(), bytes.size(), path);
        if (total == 0 && got == 0) break;  // the data end in the header: parsePnm says where
    }
    bool trailing = false;
    if (total > bytes.size()) {
        // A short regular file costs what it holds, not what its header promises.
        in.readUpTo(bytes, total);
        trailing = bytes.size() == total && in.hasMore();
    } else if (total > 0) {
        trailing = bytes.size() > total || in.hasMore();
        bytes.resize(static_cast<size_t>(total));
    }
    if (trailing) warn(path + ": trailing data ignored (the tool reads the first image of a file)");
    return parsePnm(std::move(bytes), path);
}

void requireReadableOutput(int64_t width, int64_t height, const char* what) {
    if (width > kMaxDimension || height > kMaxDimension)
        throw UsageError(std::string(what) + " would be " + std::to_string(width) + "x" + std::to_string(height) +
                         ", above the " + std::to_string(kMaxDimension) + " pixels per side that the tool reads");
    if (width * height > kMaxPixels)
        throw UsageError(std::string(what) + " would be " + std::to_string(width) + "x" + std::to_string(height) +
                         ", more than the " + std::to_string(kMaxPixels) + " pixels that the tool reads");
}

namespace {

std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// The extension of the last part of `path`, lower case, without its dot; empty for none (a
// leading dot starts a hidden name, not an extension).
std::string extensionOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return "";
    return lowerCase(name.substr(dot + 1));
}

void requireOutputName(const std::string& path, OutputFormat format, int32_t channels) {
    if (path == "-") return;
    const FileKind kind = infoOf(path).kind;
    if (kind != FileKind::Missing && kind != FileKind::Regular) return;  // a device, a FIFO, a folder
    const std::string ext = extensionOf(path);
    if (ext.empty()) return;
    if (format == OutputFormat::Jpeg) {
        if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif") return;
        throw UsageError(path + ": jpeg-encode writes JPEG files (named .jpg, .jpeg, .jpe or .jfif), not ." + ext);
    }
    if (ext == "png") {
        if (!pngSupported()) throw UsageError(path + ": this build of the tool has no PNG support (libpng)");
        return;
    }
    if (ext != "pgm" && ext != "ppm" && ext != "pnm")
        throw UsageError(path + ": the tool writes Netpbm images (named .pgm, .ppm or .pnm) and PNG (.png), not ." + ext);
    if (ext == "pgm" && channels == 3)
        throw UsageError(path + ": a .pgm file holds a gray image and this output is colour (name it .ppm or .pnm)");
    if (ext == "ppm" && channels == 1)
        throw UsageError(path + ": a .ppm file holds a colour image and this output is gray (name it .pgm or .pnm)");
}

void saveImage(const std::string& path, Image& image) {
    requireOutputName(path, OutputFormat::Netpbm, image.channels);
    clampToMaxval(image);
    if (extensionOf(path) == "png") {
        // Straight from the image into the file: the PNG stream is never held whole.
        OutputFile file(path);
        PngWriter png(image, [&file](const uint8_t* data, size_t size) { file.write(data, size); });
        png.writeRows(image.is16() ? static_cast<const void*>(image.samples16.data()) : image.samples8.data(),
                      image.height);
        png.finish();
        file.commit();
        return;
    }
    if (image.is16()) {
        writeFile(path, encodePnm(image));
        return;
    }
    // 8-bit samples are stored as they are in the file: no need to join header and raster.
    const std::string header = pnmHeader(image);
    writeFile(path, header.data(), header.size(), image.samples8.data(), image.samples8.size());
}

ImageWriter::ImageWriter(const std::string& path, const Image& header) : header_(header.header()) {
    requireOutputName(path, OutputFormat::Netpbm, header.channels);
    file_ = std::make_unique<OutputFile>(path);
    if (extensionOf(path) == "png") {
        png_ = std::make_unique<PngWriter>(header_, [this](const uint8_t* data, size_t size) { file_->write(data, size); });
    } else {
        const std::string text = pnmHeader(header_);
        file_->write(text.data(), text.size());
    }
}

ImageWriter::~ImageWriter() = default;

void ImageWriter::write(const uint8_t* samples, size_t size) {
    if (!png_) {
        file_->write(samples, size);
        return;
    }
    const size_t rowBytes = static_cast<size_t>(header_.width) * static_cast<size_t>(header_.channels);
    png_->writeRows(samples, static_cast<int32_t>(size / rowBytes));
}

void ImageWriter::write(const uint16_t* samples, size_t count) {
    if (png_) {
        png_->writeRows(samples, static_cast<int32_t>(count / static_cast<size_t>(header_.width)));
        return;
    }
    // Netpbm's 16-bit samples are stored most significant byte first.
    bigEndian_.resize(2 * count);
    for (size_t i = 0; i < count; ++i) {
        bigEndian_[2 * i] = static_cast<uint8_t>(samples[i] >> 8);
        bigEndian_[2 * i + 1] = static_cast<uint8_t>(samples[i] & 0xFF);
    }
    file_->write(bigEndian_.data(), bigEndian_.size());
}

void ImageWriter::commit() {
    if (png_) png_->finish();
    file_->commit();
}

std::string describe(const Image& image) {
    std::string s = std::to_string(image.width) + "x" + std::to_string(image.height) +
                    (image.channels == 1 ? " gray " : " colour ") + (image.is16() ? "16-bit" : "8-bit");
    if (image.maxval != 255 && image.maxval != 65535) s += " (maxval " + std::to_string(image.maxval) + ")";
    return s;
}

void report(const ParsedArgs& args, const std::string& output, const std::string& line) {
    if (!args.has("verbose")) return;
    std::FILE* to = output == "-" ? stderr : stdout;
    std::fprintf(to, "%s\n", line.c_str());
}

}  // namespace kelvor::tool
