// kelvor jpeg-encode and jpeg-decode: the tool's baseline codec around the library's JPEG
// table and block exports.
#include <cstdio>
#include <memory>

#include "command_support.h"
#include "common/file_io.h"
#include "common/tool_error.h"
#include "image/pnm.h"
#include "jpeg/jpeg_codec.h"

namespace kelvor::tool {
namespace {

// Decoded rows written to a Netpbm or PNG file as they come, so the image is never held whole.
// The file is put in place only by commit(), after the decode: a file refused on the way leaves
// the target as it was.
class DecodedRowWriter : public RowSink {
public:
    // Only the path is kept here; no output is opened until start() runs.
    explicit DecodedRowWriter(const std::string& path) : path_(path) {}
    // Must come before the first row: it sets the row length and opens the output. One byte per
    // sample, so a row 640 pixels wide with 3 channels is 1920 bytes. The header passed on holds
    // dimensions but no pixels.
    void start(int32_t width, int32_t height, int32_t channels) override {
        Image header;
        header.width = width;
        header.height = height;
        header.channels = channels;
        rowBytes_ = static_cast<size_t>(width) * static_cast<size_t>(channels);
        writer_ = std::make_unique<ImageWriter>(path_, header);
    }
    // Takes exactly rowBytes_ bytes from samples and copies them, so the caller may reuse its
    // buffer once this returns.
    void row(const uint8_t* samples) override {
        // Rows gather into pieces of about 256 KiB before they are written.
        pending_.insert(pending_.end(), samples, samples + rowBytes_);
        // Checked only after a whole row is added, so a piece never ends inside a row. With
        // 1920-byte rows the write comes after row 137, at 263040 bytes, the first total to reach
        // 262144.
        if (pending_.size() >= (size_t{1} << 18)) writePending();
    }
    // Writes the last short piece before the file is put in place; in the other order those rows
    // would be lost. If start() never ran, both steps do nothing.
    void commit() {
        writePending();
        if (writer_) writer_->commit();
    }

private:
    void writePending() {
        // Pending bytes imply that start() has run, because rowBytes_ is 0 until then and row()
        // would add nothing. That is why writer_ is not tested here.
        if (!pending_.empty()) writer_->write(pending_.data(), pending_.size());
        // clear() keeps the capacity, so later pieces reuse the same buffer.
        pending_.clear();
    }
    std::string path_;
    size_t rowBytes_ = 0;
    // Null until start(), which commit() relies on to tell whether there is an output at all.
    std::unique_ptr<ImageWriter> writer_;
    std::vector<uint8_t> pending_;
};

// The ranges and sampling names given here are written out again in runEncode, so a change to
// either has to be made in both.
const char kEncodeHelp[] =
    "usage: kelvor jpeg-encode IN OUT.jpg [--quality Q] [--restart N] [--sample S] [--subsample]\n"
    "                                     [--grayscale] [--optimize] [--progressive] [--to-8-bit]\n"
    "\n"
    "Writes IN as a baseline sequential JPEG file: grayscale for PGM, YCbCr for PPM (4:4:4\n"
    "unless --sample says otherwise), with the example quantization tables of the JPEG standard\n"
    "scaled by the quality and its typical Huffman tables.\n"
    "\n"
    "  --quality Q    1..100 (default 75); 50 keeps the example tables, 100 makes every step 1\n"
    "  --restart N    a restart marker every N MCUs (1..65535; default none)\n"
    "  --sample S     colour: chroma sampling 444 (full), 422 (half across), 440 (half down),\n"
    "                 420 (half both ways) or 411 (a quarter across); chroma is averaged\n"
    "  --subsample    the same as --sample 420\n"
    "  --grayscale    colour input: write only its luma, as a grayscale file\n"
    "  --optimize     Huffman tables made for the image (smaller files, a second pass)\n"
    "  --progressive  a progressive file in the standard scan script (DC first, then bands of\n"
    "                 coefficients and their lowest bits); its tables are always optimised\n"
    "  --to-8-bit    16-bit input: scale the samples to 0..255 (round(v * 255 / maxval)) first\n"
    "  -q, --quiet   print nothing but warnings and errors (the default)\n"
    "  -v, --verbose print what was done\n"
    "\n"
    "Depths: 8-bit PGM and PPM (samples of a maxval other than 255 are rescaled to 0..255).\n"
    "JPEG holds 8-bit samples: 16-bit PGM is refused unless --to-8-bit is given.\n";

// The --max-scans range and exit status 2 are set in runDecode and have to stay in step with this
// text.
const char kDecodeHelp[] =
    "usage: kelvor jpeg-decode IN.jpg OUT [--max-scans N]\n"
    "\n"
    "Decodes a baseline, 8-bit extended sequential or progressive Huffman-coded JPEG file and\n"
    "writes a PGM (grayscale) or PPM (colour), or PNG for OUT named .png. Reads one- and three-component files with any\n"
    "whole sampling ratios (4:4:4, 4:2:2, 4:2:0, ...) and restart markers; lossless,\n"
    "arithmetic-coded, 12-bit and CMYK files are refused. The file is read as it is decoded and\n"
    "reading stops at the end-of-image marker: a missing end-of-image marker and data after it\n"
    "are tolerated with a warning. Markers that are wrong before the first scan refuse the file\n"
    "at once. Progressive files keep all coefficients until their last scan: at most 2 GiB of\n"
    "them (two bytes for each pixel of each component).\n"
    "\n"
    "Damaged files (truncated, garbled entropy-coded data, a wrong restart marker, a wrong\n"
    "marker after the first scan): what the data give is decoded; a lost part is mid gray\n"
    "where no earlier scan of a progressive file gave it coefficients; decoding resumes at the\n"
    "next restart marker where there is one. Each loss is a warning, the image is written and\n"
    "the exit status is 2.\n"
    "\n"
    "  --max-scans N  refuse files of more than N scans (1..1000000; default 1000): each scan of\n"
    "                 a progressive file revisits its blocks, so thousands of them cost minutes\n"
    "  -q, --quiet    print nothing but warnings and errors (the default)\n"
    "  -v, --verbose  print what was done\n"
    "\n"
    "Exit status: 0 decoded, 1 refused (not a JPEG file, unsupported, above the limits, broken\n"
    "before its first scan, or the output cannot be written), 2 damaged (the image is written)\n"
    "or bad arguments.\n";

// Settles all options and the output name before the input is opened, then brings the input to
// 8-bit rows, encodes them through a sink into the output file, commits it and reports.
int runEncode(const std::vector<std::string>& argv) {
    ParsedArgs args;
    // The flag beside each option name says whether it takes a value. A false return ends the
    // command with status 0 before any file is touched.
    if (!parseCommandArgs(jpegEncodeCommand(), argv,
                          {{"quality", true},
                           {"restart", true},
                           {"subsample", false},
                           {"sample", true},
                           {"grayscale", false},
                           {"optimize", false},
                           {"progressive", false},
                           {"to-8-bit", false}},
                          2, args))
        return 0;
    EncodeOptions options;
    // The range check comes before the narrowing cast, so the value is sure to fit in 32 bits.
    if (args.has("quality")) options.quality = static_cast<int32_t>(parseInteger(*args.value("quality"), "--quality", 1, 100));
    if (args.has("restart"))
        options.restartInterval = static_cast<int32_t>(parseInteger(*args.value("restart"), "--restart", 1, 65535));
    options.subsampleChroma = args.has("subsample");
    if (args.has("sample")) {
        struct Sampling {
            const char* name;
            int32_t h, v;
        };
        static const Sampling kSamplings[] = {{"444", 1, 1}, {"422", 2, 1}, {"440", 1, 2}, {"420", 2, 2}, {"411", 4, 1}};
        const std::string name = *args.value("sample");  // a copy: value() returns a temporary
        // Points into the static table, and stays null when no name matches, which the check after
        // the loop turns into a usage error.
        const Sampling* chosen = nullptr;
        for (const Sampling& s : kSamplings)
            if (name == s.name) chosen = &s;
        if (!chosen) throw UsageError("--sample must be 444, 422, 440, 420 or 411, not '" + name + "'");
        // Giving --subsample together with --sample 420 is accepted, since both ask for the same
        // layout.
        if (options.subsampleChroma && name != "420") throw UsageError("--subsample is --sample 420; give one of them");
        options.lumaH = chosen->h;
        options.lumaV = chosen->v;
    }
    options.grayscale = args.has("grayscale");
    options.optimize = args.has("optimize");
    options.progressive = args.has("progressive");
    const std::string& inPath = args.positional[0];
    const std::string& outPath = args.positional[1];
    requireOutputName(outPath, OutputFormat::Jpeg);
    // A Netpbm or PNG file is read a band at a time as the encoder goes (16-bit samples scaled
    // to 8 bits band by band); an interlaced PNG file comes whole.
    Image in;
    std::unique_ptr<RowSource16> rows16;
    std::unique_ptr<RowSource> rows = openImageRows(inPath, in, rows16);
    // Filled only in the 16-bit branch below, but declared out here so that it lives through the
    // encoding.
    Image whole16;  // a 16-bit image read whole (an interlaced PNG file)
    ImageRows16 wholeRows16(whole16);
    if (in.is16()) {
        if (!args.has("to-8-bit"))
            throw ToolError(inPath + ": JPEG files hold 8-bit samples and this image is 16-bit (maxval " +
                            std::to_string(in.maxval) + "); --to-8-bit scales it to 0..255");
        // No 16-bit row source means the pixels are already in the image. They move to whole16,
        // and in keeps just the header.
        if (!rows16) {
            whole16 = std::move(in);
            in = whole16.header();
        }
        // Made while in still has its 16-bit maxval, which the scaling needs; the header is
        // changed to 255 only afterwards. From here on rows is set for every 16-bit input.
        rows = std::make_unique<EightBitRows>(in, rows16 ? *rows16 : static_cast<RowSource16&>(wholeRows16));
        in = in.header();
        in.maxval = 255;
    }
    // The file goes out as it is made; it takes its name only once complete (commit).
    OutputFile file(outPath);
    uint64_t fileBytes = 0;
    // Called for each piece the encoder produces, so the byte count needed for the report is
    // summed on the way.
    const ByteSink sink = [&](const uint8_t* data, size_t size) {
        file.write(data, size);
        fileBytes += size;
    };
    // Without a row source the image was read whole. Only 8-bit input can get to the other branch,
    // as 16-bit input has been given rows above.
    if (rows) {
        encodeJpeg(in, *rows, options, sink);
    } else {
        ImageRows whole(in);
        encodeJpeg(in, whole, options, sink);
    }
    // Reached only if the encoder did not throw, so a failed encoding never takes the output name.
    file.commit();
    std::string layout = "grayscale";
    if (in.channels == 3 && !options.grayscale) {
        // A nonzero luma factor from --sample wins; zero means it was not given, and --subsample
        // then decides between 2 and 1.
        const int32_t h = options.lumaH ? options.lumaH : (options.subsampleChroma ? 2 : 1);
        const int32_t v = options.lumaV ? options.lumaV : (options.subsampleChroma ? 2 : 1);
        // The tests run from specific to general, so order matters: 440 (h 1, v 2) fails the first
        // two and is caught by h == 1, while 411 (h 4, v 1) falls through to the last name.
        layout = h == 1 && v == 1 ? "YCbCr 4:4:4" : h == 2 && v == 1 ? "YCbCr 4:2:2" : h == 1 ? "YCbCr 4:4:0"
                                                : h == 2 ? "YCbCr 4:2:0" : "YCbCr 4:1:1";
    }
    if (options.progressive) layout = "progressive " + layout;
    // Left out for progressive files, whose tables are always optimised, so the note would add
    // nothing.
    if (options.optimize && !options.progressive) layout += ", optimised tables";
    char rate[64];
    // The width is made a double before multiplying, so a large image cannot overflow 32 bits. For
    // example, 38400 bytes for 640x480 pixels give 1.00.
    std::snprintf(rate, sizeof rate, "%.2f bits per pixel",
                  8.0 * static_cast<double>(fileBytes) / (static_cast<double>(in.width) * in.height));
    report(args, outPath,
           "jpeg-encode: " + inPath + " " + describe(in) + " -> " + outPath + ", quality " +
               std::to_string(options.quality) + ", " + layout + ", " + std::to_string(fileBytes) + " bytes (" +
               rate + ")");
    return 0;
}

// Streams from the input through the decoder into the row writer. A decoder exception skips the
// commit, while mere damage still leaves an image and is told by the exit status.
int runDecode(const std::vector<std::string>& argv) {
    ParsedArgs args;
    if (!parseCommandArgs(jpegDecodeCommand(), argv, {{"max-scans", true}}, 2, args)) return 0;
    DecodeLimits limits;
    if (args.has("max-scans")) limits.maxScans = parseInteger(*args.value("max-scans"), "--max-scans", 1, 1000000);
    const std::string& inPath = args.positional[0];
    const std::string& outPath = args.positional[1];
    requireOutputName(outPath, OutputFormat::Netpbm);
    // Read as it is decoded: a wrong start is refused after the first piece, and nothing after
    // the end-of-image marker is read.
    InputFile in(inPath);
    // The lambda holds the input file by reference, so the file has to be declared before the
    // source and outlive it.
    ByteSource source([&in](uint8_t* to, size_t count) { return in.read(to, count); }, in.regularSize());
    DecodedJpeg decoded;
    // The output takes the rows as they are decoded.
    DecodedRowWriter writer(outPath);
    try {
        decoded = decodeJpeg(source, limits, &writer);
    } catch (const UsageError&) {
        // This handler is tried before the ToolError one, so a usage error goes out unchanged,
        // without the input path in front.
        throw;
    } catch (const ToolError& e) {
        throw ToolError(inPath + ": " + e.what());
    }
    // Printed before the commit, so the warnings are seen even if putting the file in place fails.
    for (const std::string& w : decoded.warnings) warn(inPath + ": " + w);
    // Outside the try block, so an error from the commit is not labelled with the input path.
    writer.commit();
    std::string line = "jpeg-decode: " + inPath + " (" + decoded.layout;
    if (decoded.restartInterval) line += ", restart interval " + std::to_string(decoded.restartInterval);
    report(args, outPath, line + ") -> " + outPath + " " + describe(decoded.image) + (decoded.damaged ? ", damaged" : ""));
    // Status 2 does not mean that the output is absent: it has been committed by now.
    return decoded.damaged ? 2 : 0;
}

}  // namespace

// runEncode calls this as well, to hand its own name and help to the argument parser; runDecode
// does the same with the function below.
CommandInfo jpegEncodeCommand() { return {"jpeg-encode", "write a baseline or progressive JPEG file", kEncodeHelp, runEncode}; }
CommandInfo jpegDecodeCommand() { return {"jpeg-decode", "read a baseline or progressive JPEG file", kDecodeHelp, runDecode}; }

}  // namespace kelvor::tool
