// Shared command plumbing.
#include "command_support.h"

#include "common/file_io.h"
#include "common/tool_error.h"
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
    std::vector<std::string> spelled = args;
    for (std::string& a : spelled)
        if (a == "-q") a = "--quiet";
    out = parseArgs(spelled, options);
    if (out.help) {
        std::fputs(command.help, stdout);
        return false;
    }
    if (out.positional.size() != positional)
        throw UsageError("expected " + std::to_string(positional) + " file argument" + (positional == 1 ? "" : "s") +
                         ", got " + std::to_string(out.positional.size()));
    return true;
}

Image loadImage(const std::string& path) {
    return parsePnm(readFile(path), path);
}

void saveImage(const std::string& path, const Image& image) {
    if (image.is16()) {
        writeFile(path, encodePnm(image));
        return;
    }
    // 8-bit samples are stored as they are in the file: no need to join header and raster.
    const std::string header = pnmHeader(image);
    writeFile(path, header.data(), header.size(), image.samples8.data(), image.samples8.size());
}

std::string describe(const Image& image) {
    std::string s = std::to_string(image.width) + "x" + std::to_string(image.height) +
                    (image.channels == 1 ? " gray " : " colour ") + (image.is16() ? "16-bit" : "8-bit");
    if (image.maxval != 255 && image.maxval != 65535) s += " (maxval " + std::to_string(image.maxval) + ")";
    return s;
}

void report(const ParsedArgs& args, const std::string& output, const std::string& line) {
    if (args.has("quiet")) return;
    std::FILE* to = output == "-" ? stderr : stdout;
    std::fprintf(to, "%s\n", line.c_str());
}

void require8Bit(const Image& image, const std::string& path, const char* command, const char* why) {
    if (!image.is16()) return;
    throw ToolError(path + ": " + command + " takes 8-bit images (" + why + "); this one is 16-bit (maxval " +
                    std::to_string(image.maxval) + ")");
}

}  // namespace kelvor::tool
