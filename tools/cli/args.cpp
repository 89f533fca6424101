// Argument parsing. Numbers go through strtod/strtoll with a check that nothing is left over, so
// "0.5x", "" and "1e999" are refused instead of being read as some nearby value.
#include "args.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "common/tool_error.h"

namespace kelvor::tool {
namespace {

// Splits an argument vector into positionals, flags and name/value pairs against a table of known
// options, and turns option text into checked numbers. parseArgs fills a ParsedArgs in one
// left-to-right pass, using its has() to spot repeats; it stores values as raw text, which callers
// look up and pass to the number parsers. Bad input leaves through a UsageError, so no partial
// result is returned.
bool startsWithSpace(const std::string& text) { return std::isspace(static_cast<unsigned char>(text[0])) != 0; }

}  // namespace

// Searches valued options and flags alike, which lets parseArgs detect a repeat of either kind.
// Help is kept apart, so has("help") stays false after --help.
bool ParsedArgs::has(const std::string& name) const {
    if (values.count(name)) return true;
    for (const std::string& f : flags)
        if (f == name) return true;
    return false;
}

// A flag gives nullopt here even when present, while "--name=" gives an empty string.
std::optional<std::string> ParsedArgs::value(const std::string& name) const {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

ParsedArgs parseArgs(const std::vector<std::string>& args, const std::vector<OptionDef>& options) {
    ParsedArgs out;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-5" is not positional: it falls through and is refused as an unknown option,
        // unless it follows "--" or an option that takes a value.
        if (optionsEnded || a == "-" || a.size() < 2 || a[0] != '-') {
            out.positional.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        // The pass goes on after --help, so a later bad option still throws.
        if (a == "--help" || a == "-h") {
            out.help = true;
            continue;
        }
        if (a.rfind("--", 0) != 0) throw UsageError("unknown option " + a);
        std::string name = a.substr(2);
        std::optional<std::string> inlineValue;
        // Only the first '=' splits: "--a=b=c" is option a with value "b=c".
        if (const size_t eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        const OptionDef* def = nullptr;
        for (const OptionDef& s : options)
            if (name == s.name) def = &s;
        if (!def) throw UsageError("unknown option --" + name);
        if (out.has(name)) throw UsageError("option --" + name + " given twice");
        if (!def->takesValue) {
            if (inlineValue) throw UsageError("option --" + name + " takes no value");
            out.flags.push_back(name);
            continue;
        }
        if (inlineValue) {
            out.values[name] = *inlineValue;
        } else {
            if (i + 1 >= args.size()) throw UsageError("option --" + name + " needs a value");
            // The next argument is taken whatever it looks like, so "-5" or even "--" can be a
            // value; the increment keeps the loop from parsing it again.
            out.values[name] = args[++i];
        }
    }
    return out;
}

double parseDouble(const std::string& text, const std::string& what) {
    if (text.empty()) throw UsageError(what + " is empty");
    // strtod skips leading space, so the end check below would let " 5" through.
    if (startsWithSpace(text)) throw UsageError(what + " must be a number, not '" + text + "'");
    // Decimal only: strtod would also read hexadecimal ("0x10" as 16), "inf" and "nan".
    if (text.find_first_not_of("0123456789.eE+-") != std::string::npos)
        throw UsageError(what + " must be a decimal number, not '" + text + "'");
    // strtod sets errno on failure but does not clear it on success; a stale ERANGE would refuse a
    // good number.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v) || errno == ERANGE)
        throw UsageError(what + " must be a number, not '" + text + "'");
    return v;
}

int64_t parseInteger(const std::string& text, const std::string& what, int64_t lowest, int64_t highest) {
    if (text.empty()) throw UsageError(what + " is empty");
    if (startsWithSpace(text)) throw UsageError(what + " must be an integer, not '" + text + "'");
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // Base 10 makes "0x10" stop at the x, short of the end, and an overflow that strtoll clamps
    // shows up as ERANGE.
    if (end != text.c_str() + text.size() || errno == ERANGE)
        throw UsageError(what + " must be an integer, not '" + text + "'");
    if (v < lowest || v > highest)
        throw UsageError(what + " must be from " + std::to_string(lowest) + " to " + std::to_string(highest) +
                         ", not " + text);
    return v;
}

// Runs of separators count as one, so "1,,2" gives two numbers and blank text an empty list;
// callers must check the count themselves.
std::vector<int64_t> parseIntegerList(const std::string& text, const std::string& what, int64_t lowest,
                                      int64_t highest) {
    std::vector<int64_t> out;
    std::string token;
    auto flush = [&] {
        if (!token.empty()) out.push_back(parseInteger(token, what, lowest, highest));
        token.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == ',' || c == '\t') {
            flush();
        } else {
            token.push_back(c);
        }
    }
    // The last number has no separator after it.
    flush();
    return out;
}

}  // namespace kelvor::tool
