// Command-line parsing for the kelvor commands: positional arguments and "--name value" (or
// "--name=value") options, each option given at most once, plus strict number parsing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvor::tool {

struct OptionDef {
    const char* name;  // without the leading "--"
    bool takesValue;
};

struct ParsedArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;  // options with a value
    std::vector<std::string> flags;             // options without one, in order
    bool help = false;                          // --help or -h was given

    bool has(const std::string& name) const;
    std::optional<std::string> value(const std::string& name) const;
};

// Parses args[0..] of one command. "-" is positional (standard input or output); "--" ends the
// options. Throws UsageError for an unknown or repeated option or a missing value.
ParsedArgs parseArgs(const std::vector<std::string>& args, const std::vector<OptionDef>& options);

// Strict numbers: the whole text must be the number, within the range. UsageError names
// `what` otherwise.
double parseDouble(const std::string& text, const std::string& what);
int64_t parseInteger(const std::string& text, const std::string& what, int64_t lowest, int64_t highest);

// Whitespace- or comma-separated integers, e.g. "0 64 128" or "0,64,128".
std::vector<int64_t> parseIntegerList(const std::string& text, const std::string& what, int64_t lowest,
                                      int64_t highest);

}  // namespace kelvor::tool
