// What every kelvor command shares: its table entry, argument handling, image loading and
// saving, and the one-line report of what it did.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/args.h"
#include "image/image.h"
#include "jpeg/jpeg_codec.h"
#include "sample_bands.h"

namespace kelvor::tool {

class OutputFile;
class PngWriter;

struct CommandInfo {
    const char* name;
    const char* summary;  // one line for the overview
    const char* help;     // the whole --help text
    int (*run)(const std::vector<std::string>& args);
    // The exit status for an input that cannot be read or processed (1; compare, whose 1 means
    // "the images differ more than allowed", uses 2).
    int failureStatus = 1;
};

// Every command, in the order the overview lists them.
const std::vector<CommandInfo>& commandTable();

// Parses a command's arguments: its own options plus -v/--verbose and -q/--quiet (the default).
// When --help was given, prints the help text to standard output and returns false. Throws
// UsageError unless the number of positional arguments is `positional`, and for a number
// after -q/--quiet (which takes none: "-q 85" is a quality given the wrong way).
bool parseCommandArgs(const CommandInfo& command, const std::vector<std::string>& args,
                      std::vector<OptionDef> options, size_t positional, ParsedArgs& out);

// Longest Netpbm header (comments included) the tool reads.
inline constexpr size_t kMaxPnmHeaderBytes = size_t{1} << 20;

// Reads a PGM/PPM or PNG file; errors name the file. Reads what the header promises and no more
// (data after a Netpbm image give a warning; a PNG file is read to its end chunk).
Image loadImage(const std::string& path);
// The same for a reader that takes an image band by band (a Netpbm raster, or the rows of a PNG
// file that is not interlaced): returns its rows and sets `image` to the header (no samples).
// A 16-bit image's rows go to `rows16` instead (null returned). For an interlaced PNG file,
// whose passes revisit every row, `image` is set to the whole image and null returned. Errors
// in the raster come from the row source.
std::unique_ptr<RowSource> openImageRows(const std::string& path, Image& image,
                                         std::unique_ptr<RowSource16>& rows16);
// Throws UsageError when an output of width x height would be refused by the tool as input.
void requireReadableOutput(int64_t width, int64_t height, const char* what);
// The extension of the last part of `path`, lower case, without its dot; empty for none.
std::string extensionOf(const std::string& path);
// The formats of an output and the names they take.
enum class OutputFormat { Netpbm, Jpeg };
// Throws UsageError when `path` ends in an extension that the tool does not write in `format`:
// Netpbm outputs are named .pgm, .ppm or .pnm, JPEG ones .jpg, .jpeg, .jpe or .jfif (in any
// case), or have no extension; "-", devices and FIFOs take any name. `channels` (1 or 3, 0
// while unknown) also refuses a .ppm name for a gray image and a .pgm name for a colour one.
void requireOutputName(const std::string& path, OutputFormat format, int32_t channels = 0);
// Writes `image` as a Netpbm file, or PNG for a .png name, its samples first clamped in place to
// its maxval (clampToMaxval), so that every file the tool writes is valid. Checks the name with
// requireOutputName.
void saveImage(const std::string& path, Image& image);

// An image written to `path` band by band as it is made, PNG for a .png name and Netpbm
// otherwise, so that it is never held whole. The name is checked with requireOutputName at
// construction. Nothing reaches a named target before commit(): a failure on the way (or no
// commit) leaves it as it was.
class ImageWriter {
public:
    // For images of `header`'s size, channels and maxval (its samples are not read).
    ImageWriter(const std::string& path, const Image& header);
    ~ImageWriter();
    ImageWriter(const ImageWriter&) = delete;
    ImageWriter& operator=(const ImageWriter&) = delete;

    // The next rows: whole packed rows of width * channels samples, none above the maxval.
    void write(const uint8_t* samples, size_t size);
    // The same for a 16-bit image: `count` samples in host order.
    void write(const uint16_t* samples, size_t count);
    // After the last row: completes the file and puts it in place. Throws ToolError.
    void commit();

private:
    Image header_;
    std::unique_ptr<OutputFile> file_;
    std::unique_ptr<PngWriter> png_;  // null for Netpbm
    std::vector<uint8_t> bigEndian_;  // 16-bit Netpbm rows as they go out
};

// "1024x768 gray 8-bit", "640x480 colour 8-bit", "512x512 gray 16-bit (maxval 4095)".
std::string describe(const Image& image);

// The report line of a command, with --verbose only: to standard output, or standard error when
// the command writes its image to standard output.
void report(const ParsedArgs& args, const std::string& output, const std::string& line);

CommandInfo resizeCommand();
CommandInfo filterCommand();
CommandInfo thresholdCommand();
CommandInfo statsCommand();
CommandInfo compareCommand();
CommandInfo jpegEncodeCommand();
CommandInfo jpegDecodeCommand();
CommandInfo testchartCommand();

}  // namespace kelvor::tool
