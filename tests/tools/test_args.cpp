// Command-line parsing: options with and without values, repeats, and strict numbers.
#include <gtest/gtest.h>

#include "cli/args.h"
#include "common/tool_error.h"

namespace {

using kelvor::tool::parseArgs;
using kelvor::tool::parseDouble;
using kelvor::tool::parseInteger;
using kelvor::tool::parseIntegerList;
using kelvor::tool::UsageError;

// The flag says whether the option takes a value: scale and method do, colour does not.
const std::vector<kelvor::tool::OptionDef> kOptions = {{"scale", true}, {"method", true}, {"colour", false}};

TEST(Args, PositionalsOptionsAndFlags) {
    // Both ways to give a value are used, as the next word and after '='. A lone dash counts as a
    // file argument, not as an option.
    const auto a = parseArgs({"in.pgm", "--scale", "0.5", "-", "--method=cubic", "--colour"}, kOptions);
    EXPECT_EQ(a.positional, (std::vector<std::string>{"in.pgm", "-"}));
    EXPECT_EQ(a.value("scale"), "0.5");
    EXPECT_EQ(a.value("method"), "cubic");
    EXPECT_TRUE(a.has("colour"));
    EXPECT_FALSE(a.help);
}

TEST(Args, ValueMayStartWithADash) {
    // The word after an option that takes a value belongs to it, whatever it starts with;
    // otherwise negative numbers would be refused as unknown options.
    EXPECT_EQ(parseArgs({"--scale", "-3"}, kOptions).value("scale"), "-3");
}

TEST(Args, DoubleDashEndsOptions) {
    // After the double dash, --scale is plain text, so its missing value is no error.
    const auto a = parseArgs({"--", "--scale"}, kOptions);
    EXPECT_EQ(a.positional, (std::vector<std::string>{"--scale"}));
}

TEST(Args, HelpAnywhere) {
    EXPECT_TRUE(parseArgs({"x", "--help"}, kOptions).help);
    EXPECT_TRUE(parseArgs({"-h"}, kOptions).help);
}

TEST(Args, Refusals) {
    const std::vector<std::vector<std::string>> bad = {
        {"--size", "3"},           // unknown
        {"--scale", "1", "--scale", "2"},  // repeated
        {"--scale"},               // no value
        {"--colour=yes"},          // flag with a value
        {"-x"},                    // unknown short option
    };
    for (const auto& args : bad) EXPECT_THROW(parseArgs(args, kOptions), UsageError) << args.front();
}

TEST(Args, StrictNumbers) {
    EXPECT_DOUBLE_EQ(parseDouble("0.25", "f"), 0.25);
    EXPECT_DOUBLE_EQ(parseDouble("1e-3", "f"), 0.001);
    // The whole text must be one finite number: 1e999 overflows a double, and nan, inf and a
    // leading space are refused although strtod would take them.
    for (const char* s : {"", "0.5x", "x", "1e999", "nan", "inf", " 1"}) EXPECT_THROW(parseDouble(s, "f"), UsageError) << s;
    EXPECT_EQ(parseInteger("-7", "n", -10, 10), -7);
    // 11 and -11 lie one step outside the range, and the last number does not fit 64 bits.
    for (const char* s : {"", "1.0", "11", "-11", "3 ", "99999999999999999999"})
        EXPECT_THROW(parseInteger(s, "n", -10, 10), UsageError) << s;
    // Spaces and commas both separate, in any mixture here, and the final comma adds no item.
    EXPECT_EQ(parseIntegerList(" 1, 2  3,", "l", 0, 9), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_TRUE(parseIntegerList("  ", "l", 0, 9).empty());
    EXPECT_THROW(parseIntegerList("1;2", "l", 0, 9), UsageError);
}

TEST(Args, MessagesNameTheOption) {
    try {
        parseInteger("200", "--quality", 1, 100);
        // Reached only when nothing was thrown, which must not pass as success.
        FAIL();
    } catch (const UsageError& e) {
        EXPECT_STREQ(e.what(), "--quality must be from 1 to 100, not 200");
    }
}

}  // namespace
