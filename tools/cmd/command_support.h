// What every kelvor command shares: its table entry, argument handling, image loading and
// saving, and the one-line report of what it did.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/args.h"
#include "image/image.h"

namespace kelvor::tool {

struct CommandInfo {
    const char* name;
    const char* summary;  // one line for the overview
    const char* help;     // the whole --help text
    int (*run)(const std::vector<std::string>& args);
};

// Every command, in the order the overview lists them.
const std::vector<CommandInfo>& commandTable();

// Parses a command's arguments: its own options plus -v/--verbose (and -q/--quiet, the default). When --help was given, prints
// the help text to standard output and returns false. Throws UsageError unless the number of
// positional arguments is `positional`.
bool parseCommandArgs(const CommandInfo& command, const std::vector<std::string>& args,
                      std::vector<OptionDef> options, size_t positional, ParsedArgs& out);

// Longest Netpbm header (comments included) the tool reads.
inline constexpr size_t kMaxPnmHeaderBytes = size_t{1} << 20;

// Reads a PGM/PPM file; errors name the file. Reads what the header promises and no more (data
// after the image give a warning).
Image loadImage(const std::string& path);
// Throws UsageError when an output of width x height would be refused by the tool as input.
void requireReadableOutput(int64_t width, int64_t height, const char* what);
void saveImage(const std::string& path, const Image& image);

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
