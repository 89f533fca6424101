// The kelvor executable: exit statuses and messages for bad arguments and bad files, the help
// texts, and each command's output checked against the library called directly (so what is
// tested is the tool's own part: channel handling, padding, clamping, sizes).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "common/file_io.h"
#include "image/png_io.h"
#include "image/pnm.h"
#include "jpeg/jpeg_codec.h"
#include "jpeg_builder.h"
#include "kelvorfuncs.h"
#include "sizing/resize_factor.h"
#include "tool_test_support.h"

namespace {

using kelvor::tool::Image;
using tooltest::RunResult;
using tooltest::TempFolder;

// Fixture for the tests that share one folder of small input images. SetUpTestSuite writes the
// inputs once and the tests run the tool on them, writing their outputs into the same folder. A
// test that saved over an input such as gray.pgm would change what the tests after it read, so
// outputs need names of their own.
class Cli : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite, which is why the folder and
    // the helpers it uses are static. The names written here are the ones the tables and tests
    // below refer to with '@'; a new input has to be added here before a table can use it.
    static void SetUpTestSuite() {
        folder_ = new TempFolder("cli");
        save("gray.pgm", tooltest::randomImage(13, 11, 1, 1));
        save("colour.ppm", tooltest::randomImage(13, 11, 3, 2));
        // The samples are drawn with a limit of 30000 and the maxval is then raised to 65535. The
        // image therefore declares the full range while its samples fit a signed 16-bit number, so
        // the filter is refused for what the results could reach and not for a sample.
        Image wide = tooltest::randomImage(9, 7, 1, 3, 30000);
        wide.maxval = 65535;
        save("wide.pgm", wide);
        Image over = tooltest::randomImage(9, 7, 1, 4, 30000);
        over.maxval = 65535;
        // Index 20 in rows of 9 is row 2, column 2, since 2 * 9 + 2 = 20. That is the (2, 2) named
        // in the expected error message. 40000 is above 32767, so this sample does not fit the
        // signed 16-bit filter as it is.
        over.samples16[20] = 40000;
        save("over.pgm", over);
        // The same samples under two maxvals.
        wide.maxval = 1000;
        // The remainder by 1001 brings the samples into 0..1000, which makes them valid under
        // maxval 1000 as well as under 65535. The two files written next then differ in their
        // maxval alone, so compare has nothing else to object to.
        for (uint16_t& v : wide.samples16) v = static_cast<uint16_t>(v % 1001);
        save("wide1000.pgm", wide);
        wide.maxval = 65535;
        save("same65535.pgm", wide);
        save("narrow.pgm", tooltest::randomImage(9, 7, 1, 5));
        // The header promises a 2x2 raster of one byte per sample, 4 bytes, and "ab" supplies 2.
        // The same counts appear in the message expected for short.pgm.
        tooltest::writeBytes(file("short.pgm"), tooltest::bytesOf("P5\n2 2\n255\nab"));
        Image one;
        one.width = one.height = 1;
        one.samples8 = {100};
        save("one.pgm", one);
        const std::vector<uint8_t> jpeg = kelvor::tool::encodeJpeg(tooltest::smoothImage(160, 120, 3), {75, 0, true});
        tooltest::writeBytes(file("good.jpg"), jpeg);
        // Cut inside the entropy-coded data.
        tooltest::writeBytes(file("cut.jpg"), std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 300));
        // This file is a start-of-image marker and one frame header with marker 0xCA, which is
        // SOF10. No scan follows, so the decoder has to refuse the coding process from the frame
        // header itself.
        tooltest::JpegBuilder p;
        p.soi();
        p.sof(8, 8, {{1, 1, 1, 5}}, 0xCA);
        tooltest::writeBytes(file("arithmetic.jpg"), p.out);
    }
    // The pointer is cleared because the suite can be set up again in the same process, for
    // example with --gtest_repeat, and SetUpTestSuite then assigns a new folder.
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static std::string file(const std::string& name) { return folder_->file(name); }
    // The image is written as Netpbm whatever extension the name has. Saving again under the same
    // name replaces the earlier contents, which some tests rely on when they reuse a name inside a
    // loop.
    static void save(const std::string& name, const Image& im) {
        tooltest::writeBytes(file(name), kelvor::tool::encodePnm(im));
    }
    // The parser refuses a sample above the maxval, so loading an output also checks that the tool
    // wrote a valid file. PNG and JPEG outputs cannot be read this way. The name is passed along
    // for the parser's messages.
    static Image load(const std::string& name) {
        const std::vector<uint8_t> b = tooltest::readBytes(file(name));
        return kelvor::tool::parsePnm(b.data(), b.size(), name);
    }
    // Runs kelvor with arguments in which "@name" stands for a file of the test folder.
    static RunResult kelvor(const std::string& args) {
        // The text is copied character by character, and each '@' starts a name that runs to the
        // next space or the end. In "resize @gray.pgm @x.pgm" the '@' is at 7 and the space at 16,
        // so the name is the 8 characters from index 8.
        std::string expanded;
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i] == '@') {
                size_t j = i + 1;
                while (j < args.size() && args[j] != ' ') ++j;
                expanded += tooltest::quote(file(args.substr(i + 1, j - i - 1)));
                // The loop's own ++i then lands on j, so the space that ended the name is copied
                // and the arguments stay apart. At the end of the string j equals args.size() and
                // the loop finishes.
                i = j - 1;
            } else {
                expanded += args[i];
            }
        }
        // The line is run by a shell, so quoted kernels and redirections such as "<@gray.pgm" in
        // args work as they would at a prompt. KELVOR_TOOL goes in without quotes because it may
        // hold more than one word, as when the tool runs under an emulator.
        return tooltest::run(*folder_, std::string(KELVOR_TOOL) + " " + expanded);
    }

    // Valid only between SetUpTestSuite and TearDownTestSuite. file, save, load and kelvor all
    // dereference it, so none of them may be called from a static initialiser or from a test
    // outside this suite.
    static TempFolder* folder_;
};

TempFolder* Cli::folder_ = nullptr;

// One failing command line, with '@' names as Cli::kelvor expands them. The message is searched
// for as a substring, so it can leave out the folder's path, which differs from run to run.
struct ErrorCase {
    const char* args;
    int status;
    const char* message;  // part of standard error
};

// Status 2 stands for a bad command line and 1 for an input or output that fails; compare uses 2
// for both. Some rows also pin the order of the checks: filter with missing.pgm and x.tif expects
// 2, so the output's extension is judged before the input is opened. Limits follow the input's
// maxval: --lt 256 is refused for gray.pgm with a range of 0 to 255, while wide.pgm allows up to
// 65535. The kernel '1 4 1' sums to 6, which is even but no power of two.
const ErrorCase kErrorCases[] = {
    {"", 2, "usage: kelvor COMMAND"},
    {"shrink @gray.pgm @x.pgm", 2, "unknown command 'shrink'"},
    {"help shrink", 2, "unknown command 'shrink'"},
    {"resize @gray.pgm", 2, "expected 2 file arguments, got 1"},
    {"resize @gray.pgm @x.pgm", 2, "give --scale, --size, --width or --height"},
    {"resize @gray.pgm @x.pgm --scale 2 --width 3", 2, "give only one of --scale, --size, --width and --height"},
    {"resize @gray.pgm @x.pgm --scale-y 2 --width 3", 2, "--scale-y goes with --scale"},
    {"resize @gray.pgm @x.pgm --size 3", 2, "--size takes WxH"},
    {"resize @gray.pgm @x.pgm --width 0", 2, "--width must be from 1 to 16777216"},
    {"resize @gray.pgm @x.pgm --size 20x5 --method super", 2, "the output must be smaller than 13x11"},
    {"resize @gray.pgm @x.pgm --scale 0x10", 2, "--scale must be a decimal number, not '0x10'"},
    {"resize @gray.pgm @x.pgm --scale inf", 2, "--scale must be a decimal number, not 'inf'"},
    {"resize @gray.pgm @x.pgm --scale 0", 2, "scale factors must be above 0"},
    {"resize @gray.pgm @x.pgm --scale 0.5x", 2, "--scale must be a decimal number, not '0.5x'"},
    {"resize @gray.pgm @x.pgm --scale 0.5e", 2, "--scale must be a number, not '0.5e'"},
    {"resize @gray.pgm @x.pgm --scale 2 --method super", 2, "super only shrinks"},
    {"resize @gray.pgm @x.pgm --scale 0.5 --scale-y 1 --method super", 2, "super only shrinks"},
    {"resize @gray.pgm @x.pgm --scale 0.5 --method bicubic", 2, "unknown --method 'bicubic'"},
    {"resize @gray.pgm @x.pgm --scale 1e9", 2, "above the 16777216 pixels per side that the tool reads"},
    {"resize @gray.pgm @x.pgm --scale 0.5 --sizes 3", 2, "unknown option --sizes (see kelvor resize --help)"},
    {"resize @missing.pgm @x.pgm --scale 0.5", 1, "cannot open"},
    {"resize @short.pgm @x.pgm --scale 0.5", 1, "short.pgm: truncated: the 2x2 raster needs 4 bytes, the file has 2"},
    {"resize @good.jpg @x.pgm --scale 0.5", 1, "not a Netpbm image"},
    {"resize @gray.pgm @no/such/dir/x.pgm --scale 0.5", 1, "cannot create"},
    {"filter @gray.pgm @x.pgm", 2, "--kernel is required"},
    {"filter @gray.pgm @x.pgm --kernel '1 2;3'", 2, "rows differ in length"},
    {"filter @gray.pgm @x.pgm --kernel '1;;1'", 2, "empty row"},
    {"filter @gray.pgm @x.pgm --kernel '1 a'", 2, "kernel coefficient must be an integer"},
    {"filter @gray.pgm @x.pgm --kernel 1 --divisor 0", 2, "--divisor must not be 0"},
    {"filter @gray.pgm @x.pgm --kernel '1 1' --anchor 2,0", 2, "--anchor must lie inside the kernel"},
    {"filter @gray.pgm @x.pgm --kernel 1 --anchor 1", 2, "--anchor takes two numbers"},
    {"filter @over.pgm @x.pgm --kernel '1 1' --divisor 3", 1,
     "the sample at (2, 2) is 40000; offsetting the samples by -32768 is exact only for coefficients that sum to the "
     "divisor, with a divisor of 2^k or -2^k, or an odd one when the coefficients' magnitudes add up to at most 127 "
     "(here divisor 3, sum 2)"},
    {"filter @wide.pgm @x.pgm --kernel '1 1' --divisor 1", 1, "results could pass 32767 while the maxval is 65535"},
    // Even divisors other than 2^k, and odd ones beyond the proven magnitude sum.
    {"filter @over.pgm @x.pgm --kernel '1 4 1'", 1, "(here divisor 6, sum 6)"},
    {"filter @over.pgm @x.pgm --kernel '-32 65 -32 129 -1'", 1, "(here divisor 129, sum 129)"},
    {"threshold @gray.pgm @x.pgm --lt 200 --gt 100", 2,
     "--lt 200 is above --gt 100, which would make every sample 100 (--lt must not exceed --gt)"},
    // The extension says the format: one the tool does not write is refused before anything runs.
    {"resize @gray.pgm @x.gif --scale 2", 2,
     "x.gif: the tool writes Netpbm images (named .pgm, .ppm or .pnm) and PNG (.png), not .gif"},
    {"resize @colour.ppm @x.PGM --scale 2", 2, "x.PGM: a .pgm file holds a gray image and this output is colour"},
    {"threshold @gray.pgm @x.ppm --lt 3", 2, "x.ppm: a .ppm file holds a colour image and this output is gray"},
    {"testchart @x.pgm --colour", 2, "a .pgm file holds a gray image and this output is colour"},
    {"jpeg-decode @good.jpg @x.jpg", 2, "x.jpg: the tool writes Netpbm images (named .pgm, .ppm or .pnm) and PNG (.png), not .jpg"},
    {"jpeg-encode @gray.pgm @x.pgm", 2, "x.pgm: jpeg-encode writes JPEG files (named .jpg, .jpeg, .jpe or .jfif), not .pgm"},
    {"filter @missing.pgm @x.tif --kernel 1", 2, "not .tif"},
    // -q is --quiet, which takes no value.
    {"jpeg-encode @gray.pgm @x.jpg -q 85", 2,
     "-q is --quiet, which takes no value, but 85 follows it; the quality is set with --quality 85"},
    {"resize @gray.pgm @x.pgm --quiet 2", 2, "--quiet takes no value, but 2 follows it (see"},
    {"threshold @gray.pgm @x.pgm", 2, "give --lt V, --gt V or both"},
    {"threshold @gray.pgm @x.pgm --lt 256", 2, "--lt must be from 0 to 255"},
    {"threshold @wide.pgm @x.pgm --gt 65536", 2, "--gt must be from 0 to 65535"},
    {"stats @gray.pgm --levels 5", 2, "at least two boundaries"},
    {"stats @gray.pgm --levels '0 1' --bins 3", 2, "not both"},
    {"stats @gray.pgm --count 9,3", 2, "LO <= HI"},
    {"stats @gray.pgm --levels '10 5'", 2, "--levels must increase, but 5 follows 10"},
    {"stats @gray.pgm --levels '3 3'", 2, "--levels must increase, but 3 follows 3"},
    // compare: 2 for every failure, as 1 says "the images differ more than allowed".
    {"compare @gray.pgm @colour.ppm", 2, "differ in size, channels or depth"},
    {"compare @narrow.pgm @wide.pgm", 2, "differ in size, channels or depth: 9x7 gray 8-bit and 9x7 gray 16-bit"},
    {"compare @same65535.pgm @wide1000.pgm", 2,
     "the images differ in maxval, 65535 and 1000, so equal samples stand for different levels"},
    {"compare @gray.pgm @missing.pgm", 2, "cannot open"},
    {"compare @gray.pgm @short.pgm", 2, "truncated"},
    {"compare @gray.pgm @gray.pgm --max-diff x", 2, "--max-diff must be an integer"},
    {"compare - - <@gray.pgm", 2, "standard input given twice: at most one of A and B can be '-'"},
    {"jpeg-encode @wide.pgm @x.jpg", 1, "JPEG files hold 8-bit samples and this image is 16-bit (maxval 65535); --to-8-bit"},
    {"jpeg-encode @gray.pgm @x.jpg --quality 0", 2, "--quality must be from 1 to 100"},
    {"jpeg-encode @gray.pgm @x.jpg --restart 0", 2, "--restart must be from 1 to 65535"},
    {"jpeg-decode @gray.pgm @x.pgm", 1, "not a JPEG file"},
    {"jpeg-decode @arithmetic.jpg @x.pgm", 1, "unsupported JPEG: SOF10 (arithmetic progressive) coding"},
    {"testchart @x.pgm --size 0", 2, "--size must be from 1 to 65535"},
    {"testchart @x.pgm --size 3x", 2, "--size height is empty"},
    {"testchart @x.ppm --colour --maxval 1000", 2, "--colour charts are 8-bit"},
    {"testchart @x.pgm --size 65535", 2, "the chart would be 65535x65535, more than the 1073741824 pixels"},
    {"testchart @x.pgm -q -v", 2, "give --quiet or --verbose, not both"},
};

// Runs the whole table with EXPECT and not ASSERT, so one wrong case does not hide the ones after
// it. Each failure prints the arguments, as the loop gives no other clue to the row.
TEST_F(Cli, ErrorsAndExitStatuses) {
    for (const ErrorCase& c : kErrorCases) {
        const RunResult r = kelvor(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\nstderr: " << r.err;
    }
}

TEST_F(Cli, HelpForEveryCommand) {
    const RunResult overview = kelvor("--help");
    EXPECT_EQ(overview.status, 0);
    EXPECT_NE(overview.out.find("Exit status: 0 success; 1 an input"), std::string::npos) << overview.out;
    // All these forms have to print the same overview on standard output, compared in full with
    // the text of --help, so the overview cannot drift apart between them.
    for (const char* form : {"help --help", "help -h", "help"}) EXPECT_EQ(kelvor(form).out, overview.out) << form;
    for (const char* name : {"resize", "filter", "threshold", "stats", "compare", "jpeg-encode", "jpeg-decode",
                             "testchart"}) {
        // The two leading spaces make the match an indented entry in the list of commands. A
        // mention of the name inside a sentence, after a single space, would not count.
        EXPECT_NE(overview.out.find(std::string("  ") + name), std::string::npos) << name;
        for (const std::string& form : {std::string(name) + " --help", "help " + std::string(name)}) {
            const RunResult r = kelvor(form);
            EXPECT_EQ(r.status, 0) << form;
            // rfind with position 0 can match nowhere but at index 0, so this is a test for a
            // prefix: the help must begin with the usage line of its own command. A match further
            // on would give npos and fail.
            EXPECT_EQ(r.out.rfind(std::string("usage: kelvor ") + name, 0), 0u) << form << "\n" << r.out;
        }
    }
    // Every command that reads images says which depths it takes.
    for (const char* name : {"resize", "filter", "threshold", "stats", "compare", "jpeg-encode"})
        EXPECT_NE(kelvor(std::string(name) + " --help").out.find("Depths:"), std::string::npos) << name;
}

// The library's resize of one plane, for comparison.
std::vector<uint8_t> libraryResize(const std::vector<uint8_t>& plane, int w, int h, double fx, double fy,
                                   Interpolation m, int ow, int oh) {
    // The product is formed in size_t, so a large output cannot overflow int. Rows are packed
    // without padding, and the steps passed below are therefore just the widths, one byte per
    // sample.
    std::vector<uint8_t> out(static_cast<size_t>(ow) * oh);
    // A status of 0 means success. EXPECT is used because GoogleTest's ASSERT macros return
    // without a value and so do not compile in a function that returns one. The factors and the
    // output size are passed separately, and callers must give a pair that belongs together.
    EXPECT_EQ(nuqiResize_8u_C1R(plane.data(), {w, h}, w, {0, 0, w, h}, out.data(), ow, {ow, oh}, fx, fy, m), 0);
    return out;
}

// Takes one channel out of the interleaved samples, as the library calls here work on single
// planes. With 3 channels and c = 1, p[2] is samples8[2 * 3 + 1], index 7. For a gray image it is
// a plain copy. The image must be 8-bit, since samples8 is what is read.
std::vector<uint8_t> channel(const Image& im, int c) {
    std::vector<uint8_t> p(static_cast<size_t>(im.width) * im.height);
    for (size_t i = 0; i < p.size(); ++i) p[i] = im.samples8[i * im.channels + c];
    return p;
}

// Compares the tool's resize with the library called channel by channel, so any mixing of colour
// channels or wrong output size shows up. The 8-bit methods come from the table and one 16-bit
// resize follows it.
TEST_F(Cli, ResizeEveryMethodAndDepth) {
    struct Case {
        const char* input;
        const char* method;
        Interpolation m;
        double fx, fy;
        int ow, oh;
    };
    // The output sizes are the products rounded down, but at least 1. From 13x11, factors 1.7 and
    // 0.8 give 22.1 and 8.8, so 22x8, and 0.3 gives 3.9 and 3.3, so 3x3. With 0.05 the products
    // are 0.65 and 0.55, and the result is still 1x1.
    const Case cases[] = {
        {"colour.ppm", "super", InterpolationSuper, 0.5, 0.5, 6, 5},
        {"colour.ppm", "cubic", InterpolationCubic, 1.7, 0.8, 22, 8},
        {"gray.pgm", "nearest", InterpolationNearest, 2, 3, 26, 33},
        {"gray.pgm", "linear", InterpolationLinear, 0.3, 0.3, 3, 3},
        {"gray.pgm", "super", InterpolationSuper, 0.05, 0.05, 1, 1},
    };
    const Image in[2] = {load("colour.ppm"), load("gray.pgm")};
    for (const Case& c : cases) {
        char factors[64];
        // %g writes these factors as the short decimals of the table, such as 0.05, so the tool
        // parses the same doubles that the library is given below. A format that rounded them
        // would compare two different resizes.
        std::snprintf(factors, sizeof factors, "--scale %g --scale-y %g", c.fx, c.fy);
        // The output is named .pnm because the rows give both gray and colour images, and .pgm or
        // .ppm would be refused for one of them. -v is needed for the report, in which the
        // method's name is then looked for.
        const RunResult r = kelvor(std::string("resize @") + c.input + " @out.pnm " + factors + " --method " + c.method + " -v");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(std::string("(") + c.method), std::string::npos) << r.out;
        const Image out = load("out.pnm");
        // The sizes are asserted before any samples are compared, because the library's reference
        // is built for the table's size and a comparison against another size would say nothing
        // useful.
        ASSERT_EQ(out.width, c.ow);
        ASSERT_EQ(out.height, c.oh);
        const Image& src = std::string(c.input) == "colour.ppm" ? in[0] : in[1];
        for (int ch = 0; ch < src.channels; ++ch)
            EXPECT_EQ(channel(out, ch),
                      libraryResize(channel(src, ch), src.width, src.height, c.fx, c.fy, c.m, c.ow, c.oh))
                << c.method << " channel " << ch;
    }
    // 16-bit: through the unsigned 16-bit export, maxval kept.
    ASSERT_EQ(kelvor("resize @wide.pgm @out16.pgm --scale 2 --method linear -q").status, 0);
    const Image wide = load("wide.pgm"), out16 = load("out16.pgm");
    ASSERT_EQ(out16.maxval, 65535);
    std::vector<uint16_t> expect(18 * 14);
    // Sizes are in pixels but steps are in bytes. Rows of 9 samples of two bytes give 18, and the
    // 18 samples of an output row give 36. The doubled image is 18x14, which is also the length of
    // expect.
    ASSERT_EQ(nuqiResize_16u_C1R(wide.samples16.data(), {9, 7}, 18, {0, 0, 9, 7}, expect.data(), 36, {18, 14}, 2, 2,
                                 InterpolationLinear),
              0);
    EXPECT_EQ(out16.samples16, expect);
}

// The tool's filter against a reference: the image padded by clamping coordinates, then the
// library's filter on the padded image.
template <typename T, typename F>
std::vector<T> paddedFilter(const std::vector<T>& src, int w, int h, const std::vector<int32_t>& k, int kw, int kh,
                            int ax, int ay, int divisor, F filter) {
    // The kernel is mirrored: coefficient j multiplies the sample at x + ax - j, so the window
    // reaches kw - 1 - ax to the left and ax to the right. For kw = 3 and ax = 2 that is 0 on the
    // left and 2 on the right. The two sides add up to kw - 1, which is how much wider the padded
    // image is. Rows work the same way with kh and ay.
    const int left = kw - 1 - ax, top = kh - 1 - ay, pw = w + kw - 1, ph = h + kh - 1;
    std::vector<T> padded(static_cast<size_t>(pw) * ph);
    // Clamping the source coordinates repeats the nearest edge sample. With left = 1, column 0 of
    // the padded image maps to -1 and takes column 0 of the source, and the corners take the
    // corner samples.
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            padded[y * pw + x] = src[std::clamp(y - top, 0, h - 1) * w + std::clamp(x - left, 0, w - 1)];
    std::vector<T> out(static_cast<size_t>(w) * h);
    // The source pointer is moved to the first real pixel inside the padding, so the window's
    // reads before it and above it stay within the buffer. Steps are multiplied by the sample
    // size, which lets the same code serve the 8-bit and the signed 16-bit filter.
    EXPECT_EQ(filter(padded.data() + top * pw + left, pw * int(sizeof(T)), out.data(), w * int(sizeof(T)), ImageSize{w, h},
                     k.data(), ImageSize{kw, kh}, ImagePoint{ax, ay}, divisor),
              0);
    return out;
}

// Fixed small images show the edge rule in numbers that can be checked by hand. A random colour
// image with an uneven kernel then checks width, height, anchor and channels together.
TEST_F(Cli, FilterPadsWithReplicatedEdges) {
    // 1x1: the whole window is the one pixel; a 3x3 blur of it is itself.
    ASSERT_EQ(kelvor("filter @one.pgm @f1.pgm --kernel '1 2 1;2 4 2;1 2 1' --divisor 16 -q").status, 0);
    const Image f1 = load("f1.pgm");
    // The coefficients sum to 16 and each of the nine reads gives 100, so the result is 1600 / 16
    // = 100. Padding with zeros would give 400 / 16 = 25.
    EXPECT_EQ(f1.width, 1);
    EXPECT_EQ(f1.samples8, std::vector<uint8_t>{100});

    // A 3x1 image 0 160 0 and the kernel 1 2 1 / 4: edges repeat, so 40 80 40.
    Image row;
    row.width = 3;
    row.height = 1;
    row.samples8 = {0, 160, 0};
    save("row.pgm", row);
    ASSERT_EQ(kelvor("filter @row.pgm @f2.pgm --kernel '1 2 1' -q").status, 0);  // divisor: the sum, 4
    EXPECT_EQ(load("f2.pgm").samples8, (std::vector<uint8_t>{40, 80, 40}));

    // Kernel 1 0 0 with anchor 2: output x reads input x + 2 (the kernel is mirrored), so the
    // image moves left by two and the right edge repeats.
    row.width = 5;
    row.samples8 = {10, 20, 30, 40, 50};
    save("row5.pgm", row);
    ASSERT_EQ(kelvor("filter @row5.pgm @f3.pgm --kernel '1 0 0' --anchor 2,0 -q").status, 0);
    // Outputs 0, 1 and 2 read inputs 2, 3 and 4. Outputs 3 and 4 would read 5 and 6, which clamp
    // to input 4, hence 50 three times. Without the mirroring, coefficient 0 would read two pixels
    // to the left.
    EXPECT_EQ(load("f3.pgm").samples8, (std::vector<uint8_t>{30, 40, 50, 50, 50}));

    // Random colour image, asymmetric kernel and anchor: every channel as the reference.
    const std::vector<int32_t> k = {1, -2, 3, 4, 5, -6};  // 3 wide, 2 high
    // The coefficients sum to 5, so a divisor of 3 shows that --divisor overrides the default. The
    // kernel is wider than high and the anchor's two numbers differ, so swapping the axes anywhere
    // would change the result.
    ASSERT_EQ(kelvor("filter @colour.ppm @f4.ppm --kernel '1 -2 3;4 5 -6' --anchor 0,1 --divisor 3 -q").status, 0);
    const Image src = load("colour.ppm"), f4 = load("f4.ppm");
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(channel(f4, c), paddedFilter<uint8_t>(channel(src, c), 13, 11, k, 3, 2, 0, 1, 3, nuqiFilter_8u_C1R))
            << c;
}

TEST_F(Cli, FilterWarnsOfWrappingSumsAndSaysTheDivisor) {
    const RunResult zero = kelvor("filter @gray.pgm @w.pgm --kernel '1 -1'");
    EXPECT_EQ(zero.status, 0);
    // The whole of standard error is compared, so exactly one warning may appear. The sums for '1
    // -1' stay within -255..255, so the warning about wrapping has no reason to join it.
    EXPECT_EQ(zero.err, "kelvor filter: warning: the coefficients sum to 0, so the divisor is 1 (--divisor sets another)\n");
    // Two coefficients of 2147483647 sum to 4294967294, which no longer fits 32 bits, and with
    // samples up to 255 the sums can reach 255 * 4294967294 = 1095216659970. Both facts must be
    // reported, and the status stays 0 because these are warnings.
    const RunResult huge = kelvor("filter @gray.pgm @w.pgm --kernel '2147483647 2147483647'");
    EXPECT_EQ(huge.status, 0);
    EXPECT_NE(huge.err.find("sum to 4294967294, beyond 32 bits, so the divisor is 1"), std::string::npos) << huge.err;
    EXPECT_NE(huge.err.find("sums can reach 0..1095216659970, beyond 32 bits, where the 8-bit filter wraps them"),
              std::string::npos)
        << huge.err;
    // Sums up to 255 * 8000000 fit 32 bits: no warning; -v says the divisor.
    const RunResult fine = kelvor("filter @gray.pgm @w.pgm --kernel '4000000 4000000' -v");
    EXPECT_EQ(fine.status, 0);
    EXPECT_TRUE(fine.err.empty()) << fine.err;
    // Without --anchor the anchor is half the kernel's size rounded down, so a 2x1 kernel has its
    // anchor at (1,0).
    EXPECT_NE(fine.out.find("kernel 2x1 anchor (1,0) divisor 8000000"), std::string::npos) << fine.out;
    // 255 * 8500000 is 2167500000, just past the largest signed 32-bit number, 2147483647. The
    // case before reaches 2040000000, so the two lie on either side of the limit at which the
    // warning begins.
    EXPECT_NE(kelvor("filter @gray.pgm @w.pgm --kernel '8500000 0'").err.find("sums can reach 0..2167500000"),
              std::string::npos);
}

// Covers the two ways in which a 16-bit result is limited above: by the saturation of the signed
// type when the maxval is 32767, and by a clamp of its own when the maxval is lower. Negative
// results become 0.
TEST_F(Cli, SixteenBitFilterClampsToZeroAndMaxval) {
    // maxval 32767: the signed filter's saturation is the clamp to maxval.
    Image wide = load("wide.pgm");
    wide.maxval = 32767;
    save("mid.pgm", wide);
    // The coefficients sum to 0, so the default divisor would come with a warning; giving 1 states
    // it openly. This kernel gives results of both signs, which the clamp at 0 needs.
    ASSERT_EQ(kelvor("filter @mid.pgm @g1.pgm --kernel '0 1 0;1 -4 1;0 1 0' --divisor 1 -q").status, 0);
    // The tool has just accepted these samples under maxval 32767, so none is above it and the
    // conversion to int16_t loses nothing.
    std::vector<int16_t> s(wide.samples16.begin(), wide.samples16.end());
    std::vector<int16_t> ref = paddedFilter<int16_t>(s, 9, 7, {0, 1, 0, 1, -4, 1, 0, 1, 0}, 3, 3, 1, 1, 1,
                                                     nuqiFilter_16s_C1R);
    const Image g1 = load("g1.pgm");
    ASSERT_EQ(g1.samples16.size(), ref.size());
    // The library's signed result can be negative while a Netpbm sample cannot, so negatives are
    // expected as 0. The upper end needs no clamp here, as 32767 is both the type's limit and the
    // maxval.
    for (size_t i = 0; i < ref.size(); ++i) EXPECT_EQ(g1.samples16[i], std::max<int16_t>(ref[i], 0)) << i;

    Image small = tooltest::randomImage(4, 4, 1, 8, 1000);
    // Guarantees at least one sample whose double, 1800, passes the maxval of 1000, so the clamp
    // is exercised whatever the random samples are.
    small.samples16[0] = 900;
    save("small16.pgm", small);
    // With the default divisor the kernel 2 is 2 / 2 and must give the image back unchanged. With
    // divisor 1 it doubles the samples, which are then cut off at the file's maxval and not at the
    // type's.
    ASSERT_EQ(kelvor("filter @small16.pgm @g2.pgm --kernel 2 -q").status, 0);  // divisor: the sum, 2
    ASSERT_EQ(kelvor("filter @small16.pgm @g3.pgm --kernel 2 --divisor 1 -q").status, 0);
    EXPECT_EQ(load("g2.pgm").samples16, small.samples16);
    const Image g3 = load("g3.pgm");
    EXPECT_EQ(g3.maxval, 1000);
    for (size_t i = 0; i < g3.samples16.size(); ++i) EXPECT_EQ(g3.samples16[i], std::min(2 * small.samples16[i], 1000));
}

// Full-range 16-bit samples reach the signed filter offset by -32768 when that is exact: divisor
// 1 and coefficients summing to 1. The reference is the integer convolution of the unsigned
// samples with replicated edges, clamped to 0..maxval.
TEST_F(Cli, SixteenBitFilterOffsetsFullRangeSamplesExactly) {
    const int w = 11, h = 9;
    // Both maxvals are above 32767. For 65535 the clamp coincides with the range of the unsigned
    // type. For 50000 a result such as 60000 fits the type and still has to become 50000.
    for (const int32_t maxval : {65535, 50000}) {
        Image full = tooltest::randomImage(w, h, 1, 21, maxval);
        // Puts both ends of the range into the image, the two samples that lie furthest from the
        // offset of 32768.
        full.samples16[0] = static_cast<uint16_t>(maxval);
        full.samples16[1] = 0;
        save("full.pgm", full);
        const std::vector<int32_t> k = {0, -1, 0, -1, 5, -1, 0, -1, 0};
        // The second anchor is off the centre in both directions, so the padding is uneven: 2
        // columns on the left and none on the right, none above and 2 rows below. The centred
        // anchor alone would not notice sides being swapped.
        for (const char* anchor : {"1,1", "0,2"}) {
            const RunResult r = kelvor(std::string("filter @full.pgm @o.pgm --kernel '0 -1 0;-1 5 -1;0 -1 0' --anchor ") +
                                       anchor);
            ASSERT_EQ(r.status, 0) << r.err;
            const Image o = load("o.pgm");
            EXPECT_EQ(o.maxval, maxval);
            // The anchor text is x, a comma and y, with one digit each, so the digits are at index
            // 0 and 2. An anchor of 10 or more would need real parsing here.
            const int ax = anchor[0] - '0', ay = anchor[2] - '0';
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The reference follows the mirrored kernel directly: coefficient (i, j)
                    // multiplies the sample at (y + ay - i, x + ax - j), with coordinates clamped
                    // to the image. It needs neither offset nor padding, so it shares no step with
                    // the way the tool gets its result.
                    int64_t sum = 0;
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j)
                            sum += int64_t{k[i * 3 + j]} *
                                   full.samples16[std::clamp(y + ay - i, 0, h - 1) * w + std::clamp(x + ax - j, 0, w - 1)];
                    ASSERT_EQ(o.samples16[y * w + x], std::clamp<int64_t>(sum, 0, maxval)) << x << "," << y << " " << anchor;
                }
        }
    }
}

// --lt raises samples below its value to that value and --gt lowers those above it, so both
// together are a clamp. In a colour image this holds for each channel alike. With --lt alone there
// is no upper limit.
TEST_F(Cli, Threshold) {
    ASSERT_EQ(kelvor("threshold @colour.ppm @t.ppm --lt 50 --gt 200").status, 0);
    const Image in = load("colour.ppm"), t = load("t.ppm");
    for (size_t i = 0; i < in.samples8.size(); ++i) EXPECT_EQ(t.samples8[i], std::clamp<uint8_t>(in.samples8[i], 50, 200));
    ASSERT_EQ(kelvor("threshold @wide.pgm @t16.pgm --lt 12000 -q").status, 0);
    const Image w = load("wide.pgm"), t16 = load("t16.pgm");
    for (size_t i = 0; i < w.samples16.size(); ++i) EXPECT_EQ(t16.samples16[i], std::max<uint16_t>(w.samples16[i], 12000));
}

TEST_F(Cli, StatsPrintsExtremesHistogramAndCount) {
    Image im;
    im.width = 4;
    im.height = 2;
    im.samples8 = {0, 10, 20, 30, 200, 210, 255, 10};
    save("stats.pgm", im);
    // Each bin includes its lower boundary and excludes its upper one, so 256 is needed to count
    // the sample 255. The first bin takes 0, 10 and 10. --count includes both ends: 10, 20 and 10
    // again make 3.
    const RunResult r = kelvor("stats @stats.pgm --levels '0 16 256' --count 10,20");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("4x2 gray 8-bit\n  min 0, max 255\n  histogram in 2 bins:\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[0, 16)                   3   37.50%"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[16, 256)                 5   62.50%"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("samples in [10, 20]: 3"), std::string::npos) << r.out;
    // 16-bit: extremes from a histogram with one bin per value.
    Image w;
    w.width = 3;
    w.height = 1;
    w.maxval = 4095;
    w.samples16 = {700, 4000, 3};
    save("stats16.pgm", w);
    // Two bins over 0..4095 split 4096 values at 2048, which gives the [0, 2048) expected below.
    // The count includes both of its ends, so the samples 3 and 700 are both in.
    const RunResult r16 = kelvor("stats @stats16.pgm --bins 2 --count 3,700");
    ASSERT_EQ(r16.status, 0) << r16.err;
    EXPECT_NE(r16.out.find("min 3, max 4000"), std::string::npos) << r16.out;
    EXPECT_NE(r16.out.find("[0, 2048)"), std::string::npos) << r16.out;
    EXPECT_NE(r16.out.find("samples in [3, 700]: 2"), std::string::npos) << r16.out;
    // Colour: one block per channel.
    const RunResult rc = kelvor("stats @colour.ppm --bins 1");
    EXPECT_NE(rc.out.find("  red:\n    min "), std::string::npos) << rc.out;
    EXPECT_NE(rc.out.find("  blue:\n"), std::string::npos) << rc.out;
}

// Without limits compare reports the figures and returns 0 even when the images differ. --max-diff
// and --min-psnr turn the same figures into a pass or a failure with status 1.
TEST_F(Cli, Compare) {
    EXPECT_NE(kelvor("compare @gray.pgm @gray.pgm").out.find("identical: PSNR inf dB"), std::string::npos);
    Image a;
    a.width = 2;
    a.height = 1;
    a.samples8 = {10, 20};
    Image b = a;
    b.samples8 = {13, 16};  // differences 3 and 4: MSE 12.5
    save("a.pgm", a);
    save("b.pgm", b);
    const RunResult r = kelvor("compare @a.pgm @b.pgm");
    EXPECT_EQ(r.status, 0);
    // The squares 9 and 16 average to 12.5, and 10 * log10(255 * 255 / 12.5) is 37.16. The largest
    // difference is 4 and the mean of 3 and 4 is 3.5.
    EXPECT_EQ(r.out, "PSNR 37.16 dB, max difference 4, mean absolute difference 3.500 over 2 samples\n");
    // The next three lines sit close to the limits: 4 is above 3, and 37.16 is below 37.2. In the
    // last one a difference equal to --max-diff passes, so that limit is inclusive.
    EXPECT_EQ(kelvor("compare @a.pgm @b.pgm --max-diff 3").status, 1);
    EXPECT_EQ(kelvor("compare @a.pgm @b.pgm --min-psnr 37.2").status, 1);
    EXPECT_EQ(kelvor("compare @a.pgm @b.pgm --min-psnr 37.1 --max-diff 4").status, 0);
}

TEST_F(Cli, JpegRoundTripAndReports) {
    const RunResult e = kelvor("jpeg-encode @colour.ppm @c.jpg --quality 90 --restart 2 --subsample -v");
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_NE(e.out.find("quality 90, YCbCr 4:2:0"), std::string::npos) << e.out;
    // The decoder has no options to tell it what the encoder did, so the sampling and the restart
    // interval in its report have to come from the file.
    const RunResult d = kelvor("jpeg-decode @c.jpg @c.ppm --verbose");
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_NE(d.out.find("(YCbCr 4:2:0, restart interval 2) -> "), std::string::npos) << d.out;
    // With 4:2:0 sampling the coded blocks cover 16x16 pixels, so 13 columns are coded as 16. The
    // decoded image must be cut back to the width in the frame header.
    EXPECT_EQ(load("c.ppm").width, 13);
    // Quiet by default (and with -q).
    for (const char* quiet : {"jpeg-decode @good.jpg @g.ppm", "jpeg-decode @good.jpg @g.ppm -q"}) {
        const RunResult g = kelvor(quiet);
        EXPECT_EQ(g.status, 0);
        EXPECT_TRUE(g.out.empty()) << g.out;
        EXPECT_TRUE(g.err.empty()) << g.err;
    }
}

TEST_F(Cli, TestchartAndStandardStreams) {
    const RunResult r = kelvor("testchart @chart.pgm --size 40x30 --maxval 4095 -v");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("40x30 gray 16-bit (maxval 4095)"), std::string::npos) << r.out;
    const Image chart = load("chart.pgm");
    EXPECT_EQ(chart.maxval, 4095);
    // '-' writes the image to standard output and the report to standard error; '-' reads
    // standard input.
    const RunResult piped =
        tooltest::run(*folder_, std::string("(") + KELVOR_TOOL + " testchart - --size 8 --colour -v | " + KELVOR_TOOL +
                                    " stats - --bins 1)");
    // The status of a pipeline is that of its last command, here stats. That testchart did its
    // part shows in the two reports: stats names an 8x8 image on standard output, and testchart's
    // own line arrives on standard error, where it cannot mix with the image data.
    EXPECT_EQ(piped.status, 0);
    EXPECT_NE(piped.out.find("-: 8x8 colour 8-bit"), std::string::npos) << piped.out;
    EXPECT_NE(piped.err.find("testchart: - 8x8 colour 8-bit"), std::string::npos) << piped.err;
}

TEST_F(Cli, SixteenBitStatsThresholdAndCompareTakeTheFullRange) {
    Image w;
    w.width = 4;
    w.height = 1;
    w.maxval = 65535;
    // The middle samples lie on either side of 32768, where a signed 16-bit reading would turn
    // negative. With such a reading, 32768 and 65535 would sort below 0 and the minimum, the bins
    // and the count would all come out wrong.
    w.samples16 = {0, 32767, 32768, 65535};
    save("full4.pgm", w);
    // The last boundary is 65536 because upper boundaries are excluded; 65535 would leave the
    // largest sample out. That boundary does not fit 16 bits itself. The count takes 32767, 32768
    // and 65535, so 3.
    const RunResult st = kelvor("stats @full4.pgm --levels '0 32768 65536' --count 32767,65535");
    ASSERT_EQ(st.status, 0) << st.err;
    EXPECT_NE(st.out.find("min 0, max 65535\n  histogram in 2 bins:\n"), std::string::npos) << st.out;
    EXPECT_NE(st.out.find("[0, 32768)                2   50.00%"), std::string::npos) << st.out;
    EXPECT_NE(st.out.find("[32768, 65536)            2   50.00%"), std::string::npos) << st.out;
    EXPECT_NE(st.out.find("samples in [32767, 65535]: 3"), std::string::npos) << st.out;
    // The default bins cover 0..maxval.
    EXPECT_NE(kelvor("stats @full4.pgm").out.find("[57344, 65536)            1"), std::string::npos);

    ASSERT_EQ(kelvor("threshold @full4.pgm @t4.pgm --lt 1000 --gt 60000").status, 0);
    // The first and last samples are moved to the limits while the middle two pass through. The
    // second command's --gt 32767 must lower 32768 by one, which a signed comparison would not do.
    EXPECT_EQ(load("t4.pgm").samples16, (std::vector<uint16_t>{1000, 32767, 32768, 60000}));
    ASSERT_EQ(kelvor("threshold @full4.pgm @t5.pgm --gt 32767").status, 0);
    EXPECT_EQ(load("t5.pgm").samples16, (std::vector<uint16_t>{0, 32767, 32767, 32767}));

    // Differences 1000, 0, 0, 5535: MSE 7909306.25, against the peak 65535.
    const RunResult c = kelvor("compare @full4.pgm @t4.pgm");
    EXPECT_EQ(c.status, 0);
    // The differences 1000 and 5535 add up to 6535, and over 4 samples the mean is 1633.75. The
    // peak is named in the report because it is not the 255 that 8-bit images have.
    EXPECT_EQ(c.out, "PSNR 27.35 dB (peak 65535), max difference 5535, mean absolute difference 1633.750 over 4 samples\n");
    // One below the largest difference, 5535, so the limit is checked at full 16-bit precision. A
    // comparison made after scaling down to 8 bits could not tell the two apart.
    EXPECT_EQ(kelvor("compare @full4.pgm @t4.pgm --max-diff 5534").status, 1);
    EXPECT_NE(kelvor("compare @full4.pgm @full4.pgm").out.find("identical"), std::string::npos);

    // JPEG is 8-bit: --to-8-bit scales by 255 / maxval, rounding.
    ASSERT_EQ(kelvor("jpeg-encode @full4.pgm @f4.jpg --to-8-bit --quality 100").status, 0);
    ASSERT_EQ(kelvor("jpeg-decode @f4.jpg @f4.pgm").status, 0);
    // JPEG is lossy, so the round trip is checked by its size and not by its samples.
    EXPECT_EQ(load("f4.pgm").width, 4);
}

// A target size has to give the same samples as the library does with the factors of
// kelvorResizeFactor. The rows cover both sides given, one side given with the other derived,
// enlarging, and the size left as it is.
TEST_F(Cli, ResizeToASizeInPixels) {
    struct Case {
        const char* options;
        int ow, oh;
    };
    // gray.pgm is 13x11; --width and --height keep the aspect ratio, rounded.
    const Case cases[] = {{"--size 7x3", 7, 3}, {"--width 5", 5, 4}, {"--height 22", 26, 22}, {"--size 13x11", 13, 11}};
    const Image src = load("gray.pgm");
    for (const Case& c : cases) {
        // For --width 5 the height is 11 * 5 / 13 = 4.23, so 4. For --height 22 the width is 13 *
        // 22 / 11 = 26 exactly.
        const RunResult r = kelvor(std::string("resize @gray.pgm @sized.pgm --method cubic ") + c.options);
        ASSERT_EQ(r.status, 0) << c.options << r.err;
        const Image out = load("sized.pgm");
        ASSERT_EQ(out.width, c.ow) << c.options;
        ASSERT_EQ(out.height, c.oh) << c.options;
        // A factor such as 7/13 has no exact double, so the product with 13 can fall on either
        // side of 7. Both the factor and the wanted size are passed, and the factors come from
        // kelvorResizeFactor so that the reference scales exactly as the tool is expected to.
        EXPECT_EQ(out.samples8, libraryResize(src.samples8, 13, 11, kelvorResizeFactor(13, c.ow),
                                              kelvorResizeFactor(11, c.oh), InterpolationCubic, c.ow, c.oh))
            << c.options;
    }
}

// Both files still hold all of the image's coded data, so decoding succeeds with status 0 and a
// warning. Contrast this with damage inside the coded data, which gives status 2 further down.
TEST_F(Cli, JpegDecodeWarnsOfAMissingEndAndOfTrailingData) {
    std::vector<uint8_t> jpeg = tooltest::readBytes(file("good.jpg"));
    // The last two bytes are the end-of-image marker, FF D9. Taking away just these leaves the
    // scan complete. The junk, by contrast, is added after the marker, to the intact copy.
    std::vector<uint8_t> noEnd(jpeg.begin(), jpeg.end() - 2);
    tooltest::writeBytes(file("noend.jpg"), noEnd);
    jpeg.insert(jpeg.end(), {'j', 'u', 'n', 'k'});
    tooltest::writeBytes(file("junk.jpg"), jpeg);
    const RunResult a = kelvor("jpeg-decode @noend.jpg @w1.ppm");
    EXPECT_EQ(a.status, 0);
    EXPECT_NE(a.err.find("warning: " + file("noend.jpg") + ": the data end without an end-of-image marker"),
              std::string::npos)
        << a.err;
    const RunResult b = kelvor("jpeg-decode @junk.jpg @w2.ppm");
    EXPECT_EQ(b.status, 0);
    EXPECT_NE(b.err.find("trailing data ignored (4 bytes after the end-of-image marker)"), std::string::npos) << b.err;
    // The one file ends too soon and the other goes on too long, yet both must give the same
    // pixels, so neither condition may affect what is decoded.
    EXPECT_EQ(load("w1.ppm").samples8, load("w2.ppm").samples8);
}

// Bad inputs and failing outputs: every case exits with its status and one line on standard
// error, creates no file, and leaves the existing target keep.pgm as it was. "KELVOR" stands for
// the executable inside shell command lines.
struct DamageCase {
    // Either plain arguments for the tool, with '@' names, or a whole shell line that names the
    // executable as KELVOR. A name ends at a space or at a single quote, so '@keep.pgm' can stand
    // last inside sh -c '...'.
    const char* args;
    int status;
    // Searched for in standard error after each ${name} has been replaced by that file's path in
    // the folder.
    const char* message;
};

// The byte counts follow from the files the test writes: 3000 * 3000 is 9000000 against 8999
// given, and 2048 * 1200 is 2457600 of 4194304. Scaling 512 by 100 gives 51200 per side, far past
// 1073741824 pixels. Under ulimit -f the 90000 samples of the 300x300 chart pass the limit; "File
// too large" is the text for EFBIG, which a write returns only if SIGXFSZ does not end the process
// first.
const DamageCase kDamageCases[] = {
    {"resize @dir @keep.pgm --scale 2", 1, "cannot read ${dir}: it is a directory"},
    {"stats @dir", 1, "it is a directory"},
    {"jpeg-decode @dir @keep.pgm", 1, "it is a directory"},
    {"resize @gray.pgm @dir --scale 2", 1, "cannot create ${dir}: it is a directory"},
    {"resize /dev/zero @keep.pgm --scale 2", 1, "/dev/zero: not a Netpbm image"},
    {"jpeg-decode /dev/zero @keep.pgm", 1, "/dev/zero: not a JPEG file"},
    {"resize /dev/urandom @keep.pgm --scale 2", 1, "/dev/urandom: "},
    {"jpeg-decode /dev/urandom @keep.pgm", 1, "/dev/urandom: "},
    {"resize - @keep.pgm --scale 2 </dev/zero", 1, "-: not a Netpbm image"},
    {"resize @empty.pgm @keep.pgm --scale 2", 1, "the file is empty"},
    {"jpeg-decode @empty.pgm @keep.pgm", 1, "the file is empty (not a JPEG file)"},
    {"resize @pam.pam @keep.pgm --scale 2", 1, "Netpbm P7 (PAM) is not supported"},
    {"resize @short.pgm @keep.pgm --scale 0.5", 1, "truncated: the 2x2 raster needs 4 bytes, the file has 2"},
    {"resize - @keep.pgm --scale 0.5 <@short.pgm", 1, "truncated: the 2x2 raster needs 4 bytes, the file has 2"},
    {"resize @long-short.pgm @keep.pgm --scale 0.5", 1, "the 3000x3000 raster needs 9000000 bytes, the file has 8999"},
    {"cat @long-short.pgm | KELVOR resize - @keep.pgm --scale 0.5", 1, "needs 9000000 bytes, the file has 8999"},
    // Cut after two bands of rows: threshold has written them to the output, which must not
    // take the target's name.
    {"threshold @cut-bands.pgm @keep.pgm --lt 3", 1, "the 2048x2048 raster needs 4194304 bytes, the file has 2457600"},
    {"cat @cut-bands.pgm | KELVOR threshold - @keep.pgm --gt 100", 1, "needs 4194304 bytes, the file has 2457600"},
    {"stats @cut-bands.pgm", 1, "needs 4194304 bytes, the file has 2457600"},
    // Wrong markers are refused as soon as they are read, not after reading the input.
    {"(printf '\\377\\330'; cat /dev/zero) | KELVOR jpeg-decode - @keep.pgm", 1,
     "-: corrupt JPEG: expected a marker at byte 2"},
    {"jpeg-decode @good.jpg @keep.pgm --max-scans 0", 2, "--max-scans must be from 1 to 1000000"},
    {"resize @big.pgm @keep.pgm --scale 100", 2, "the output would be 51200x51200, more than the 1073741824 pixels"},
    {"resize @big.pgm @keep.pgm --size 40000x40000", 2, "the output would be 40000x40000"},
    {"testchart @keep.pgm --size 65535", 2, "more than the 1073741824 pixels"},
    // A write that fails part way (the file size limit stands in for a full disk).
    {"sh -c 'ulimit -f 4; exec KELVOR testchart @keep.pgm --size 300'", 1, "cannot write ${keep.pgm}: File too large"},
    {"sh -c 'ulimit -f 4; exec KELVOR resize @big.pgm @keep.pgm --scale 1'", 1, "File too large"},
    {"resize @gray.pgm @keep.pgm --scale 0x10", 2, "--scale must be a decimal number"},
    {"filter @over.pgm @keep.pgm --kernel '1 2 1' --divisor 3", 1, "offsetting the samples by -32768"},
    {"jpeg-encode @wide.pgm @x.jpg", 1, "JPEG files hold 8-bit samples"},
    {"resize @gray.pgm @x.gif --scale 2", 2, "not .gif"},
};

// The iterator leaves out just "." and "..", so a temporary file with a leading dot would be
// listed too. It does not go into subfolders. A set makes two listings comparable whatever order
// the system returns.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// Runs each case against a folder whose listing is taken before and after, and against a target
// whose bytes are known. The refusal must therefore leave no output, no temporary file and no
// change to keep.pgm.
TEST(CliDamage, BadInputsAndFailedWritesLeaveNothingBehind) {
    TempFolder folder("damage");
    const auto file = [&](const std::string& name) { return folder.file(name); };
    std::filesystem::create_directories(file("dir"));
    tooltest::writeBytes(file("empty.pgm"), {});
    tooltest::writeBytes(file("pam.pam"), tooltest::bytesOf("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\nx"));
    tooltest::writeBytes(file("short.pgm"), tooltest::bytesOf("P5\n2 2\n255\nab"));
    // Longer than the first piece the reader takes, shorter than its header promises.
    tooltest::writeBytes(file("long-short.pgm"), tooltest::bytesOf("P5\n3000 3000\n255\n" + std::string(8999, 'x')));
    // The header promises 2048 rows and 1200 follow. Rows are 2048 bytes, so two bands of 512 rows
    // are complete and the third breaks off, which is after output has already begun.
    tooltest::writeBytes(file("cut-bands.pgm"),
                         tooltest::bytesOf("P5\n2048 2048\n255\n" + std::string(2048 * 1200, 'x')));
    tooltest::writeBytes(file("gray.pgm"), kelvor::tool::encodePnm(tooltest::randomImage(13, 11, 1, 1)));
    tooltest::writeBytes(file("big.pgm"), kelvor::tool::encodePnm(tooltest::randomImage(512, 512, 1, 2)));
    Image over = tooltest::randomImage(9, 7, 1, 4, 30000);
    over.maxval = 65535;
    over.samples16[20] = 40000;
    tooltest::writeBytes(file("over.pgm"), kelvor::tool::encodePnm(over));
    tooltest::writeBytes(file("wide.pgm"), kelvor::tool::encodePnm(tooltest::randomImage(9, 7, 1, 3, 65535)));
    const std::vector<uint8_t> jpeg = kelvor::tool::encodeJpeg(tooltest::smoothImage(160, 120, 3), {75, 0, true});
    tooltest::writeBytes(file("good.jpg"), jpeg);
    // A valid image of a single pixel. Its contents matter only in that they are compared byte for
    // byte after each case, so any attempt to write through to the target would show.
    const std::vector<uint8_t> old = tooltest::bytesOf("P5\n1 1\n255\n\x7f");
    tooltest::writeBytes(file("keep.pgm"), old);
    // The two files must exist before the first listing is taken. Otherwise the first case would
    // find them as new names and report them as left behind.
    tooltest::run(folder, "true");  // creates stdout.txt and stderr.txt

    for (const DamageCase& c : kDamageCases) {
        // "@name" is a file of the folder, "${name}" the same path in the expected message.
        std::string args, message = c.message;
        // Like the expansion in Cli::kelvor, but it ends at the terminating zero and also stops a
        // name at a single quote. Without that, the quote that closes sh -c '...' would become
        // part of the file name.
        for (size_t i = 0; c.args[i]; ++i) {
            if (c.args[i] == '@') {
                size_t j = i + 1;
                while (c.args[j] && c.args[j] != ' ' && c.args[j] != '\'') ++j;
                args += tooltest::quote(file(std::string(c.args + i + 1, c.args + j)));
                i = j - 1;
            } else {
                args += c.args[i];
            }
        }
        // Each search starts again from the front until the word is gone, so the executable's own
        // path may not contain KELVOR in capitals.
        for (size_t at; (at = args.find("KELVOR")) != std::string::npos;) args.replace(at, 6, KELVOR_TOOL);
        // Replaces the whole of "${name}", braces included. For "${dir}" at position 0 the brace
        // is at 5, the name is the 3 characters from index 2, and 6 characters are replaced. Each
        // placeholder needs its closing brace.
        for (size_t at; (at = message.find("${")) != std::string::npos;) {
            const size_t end = message.find('}', at);
            message.replace(at, end + 1 - at, file(message.substr(at + 2, end - at - 2)));
        }
        // A command line of its own (a pipe, sh -c) names the executable itself. Inside
        // sh -c '...' a quoted path closes and reopens the quotes, which keeps it one word.
        const bool shell = args.find(KELVOR_TOOL) != std::string::npos;
        // Taken anew for each case, directly before the run, so a file left by one case is blamed
        // on that case alone.
        const std::set<std::string> before = namesIn(folder.file(""));
        const RunResult r = tooltest::run(folder, shell ? args : std::string(KELVOR_TOOL) + " " + args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << c.args << "\nstderr: " << r.err;
        // Together with the count of newlines below, this says that standard error is exactly one
        // line beginning with the tool's name. A second message, a warning or a shell's own
        // complaint would break one of the two.
        EXPECT_EQ(r.err.rfind("kelvor ", 0), 0u) << c.args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": one line, not\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args << ": " << r.out;
        EXPECT_EQ(namesIn(folder.file("")), before) << c.args << ": a file was left behind";
        EXPECT_EQ(tooltest::readBytes(file("keep.pgm")), old) << c.args << ": the target was changed";
    }
}

// Damaged JPEG files: what the data hold is decoded, each loss is a warning, the image is
// written and the status is 2. The parts before the damage are those of the clean file.
TEST(CliDamage, DamagedJpegFilesAreWrittenAsFarAsTheyGo) {
    TempFolder folder("jpegdamage");
    const auto file = [&](const std::string& name) { return folder.file(name); };
    const Image image = tooltest::smoothImage(160, 120, 3);
    // Without subsampling each coded unit is 8x8 pixels, so 160x120 gives 20 by 15 units, 300 in
    // all. Intervals of 10 make 30 of them, with 29 markers in between, as asserted below.
    const std::vector<uint8_t> jpeg = kelvor::tool::encodeJpeg(image, {75, 10, false});
    tooltest::writeBytes(file("good.jpg"), jpeg);
    // The 20x15 MCUs in intervals of 10: markers RST0, RST1, ... after every half row.
    std::vector<size_t> restarts;
    // Inside entropy-coded data a byte FF is followed by 00, so FF with D0 to D7 after it is a
    // real restart marker. The count asserted next confirms that nothing in the headers was taken
    // for one.
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xD0 && jpeg[i + 1] <= 0xD7) restarts.push_back(i);
    ASSERT_EQ(restarts.size(), 29u);
    std::vector<uint8_t> wrongNumber = jpeg;
    // Restart numbers run from 0 to 7 and repeat, so the marker at index 6 is RST6. Changing the
    // second byte alone leaves the coded data around it untouched.
    wrongNumber[restarts[6] + 1] = 0xD0 + 3;  // RST3 where RST6 belongs
    tooltest::writeBytes(file("wrong-number.jpg"), wrongNumber);
    std::vector<uint8_t> garbled = jpeg;
    // Interval 11 lies between markers 10 and 11. The start skips the marker's two bytes and the
    // first two data bytes, and the end stops short of the next marker, where decoding resumes.
    // 0x55 contains no FF, so no new marker arises.
    for (size_t i = restarts[10] + 4; i < restarts[11]; ++i) garbled[i] = 0x55;  // interval 11 garbled
    tooltest::writeBytes(file("garbled.jpg"), garbled);
    // The cut comes 40 bytes from the start of marker 20, early in interval 21. That interval
    // begins in the middle of unit row 10, so the rows from 80 to the end may be affected, 40 in
    // all.
    tooltest::writeBytes(file("cut.jpg"), std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + ptrdiff_t(restarts[20] + 40)));
    // The undamaged file is decoded first, by the tool itself, and every damaged one is compared
    // with that result. The original image would not do, because the compression has already
    // changed its samples.
    ASSERT_EQ(tooltest::run(folder, std::string(KELVOR_TOOL) + " jpeg-decode " + tooltest::quote(file("good.jpg")) +
                                        " " + tooltest::quote(file("good.ppm")))
                  .status,
              0);
    const std::vector<uint8_t> clean = tooltest::readBytes(file("good.ppm"));
    struct Case {
        const char* name;
        const char* warning;
        int firstLostRow, lostRows;  // the rows that may differ from the clean decode
    };
    const Case cases[] = {
        // The data fit, so only the marker's number is damaged: nothing is lost.
        {"wrong-number.jpg", "restart marker RST3 where RST6 was expected; taken as that one", 0, 0},
        // MCU rows are 8 pixels: interval 11 is the right half of MCU row 5.
        {"garbled.jpg", "decoding resumes at the next restart marker", 40, 8},
        {"cut.jpg", "the entropy-coded data end early (truncated file?)", 80, 40},
    };
    for (const Case& c : cases) {
        const RunResult r = tooltest::run(folder, std::string(KELVOR_TOOL) + " jpeg-decode " +
                                                      tooltest::quote(file(c.name)) + " " + tooltest::quote(file("out.ppm")));
        // Status 2 says that an image was written but is not whole. It applies even to the wrong
        // marker number, where nothing is lost.
        EXPECT_EQ(r.status, 2) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.warning), std::string::npos) << c.name << "\n" << r.err;
        const std::vector<uint8_t> out = tooltest::readBytes(file("out.ppm"));
        ASSERT_EQ(out.size(), clean.size()) << c.name;
        // The raster's size is known, 160 * 120 * 3 = 57600 bytes, so what comes before it is the
        // header. Counting from the end avoids parsing the header here.
        const size_t header = clean.size() - size_t{160} * 120 * 3;
        const size_t rowBytes = 160 * 3;
        size_t differ = 0;
        for (size_t i = header; i < out.size(); ++i) {
            const int row = static_cast<int>((i - header) / rowBytes);
            const bool mayDiffer = row >= c.firstLostRow && row < c.firstLostRow + c.lostRows;
            if (!mayDiffer) {
                // Rows outside the damaged range must match exactly, including the ones after it.
                // For garbled.jpg that means decoding really recovered at the next marker and the
                // colours did not drift.
                ASSERT_EQ(out[i], clean[i]) << c.name << " row " << row;
            } else {
                differ += out[i] != clean[i];
            }
        }
        // If rows were expected to suffer, at least one byte has to differ. Otherwise the damage
        // missed the data it was aimed at and the comparison above would prove nothing.
        if (c.lostRows) {
            EXPECT_GT(differ, 0u) << c.name;
        }
    }
    // Data after the end of the image are never read: an endless pipe after a clean file.
    const RunResult t = tooltest::run(folder, "cat " + tooltest::quote(file("good.jpg")) + " /dev/zero | " + KELVOR_TOOL +
                                                  " jpeg-decode - " + tooltest::quote(file("piped.ppm")));
    // Ending at all is part of the check, since /dev/zero never stops. The warning gives no number
    // of bytes here, unlike the one for a file with 4 bytes of junk. The decoded image is the same
    // as from the file alone.
    EXPECT_EQ(t.status, 0) << t.err;
    EXPECT_NE(t.err.find("trailing data after the end-of-image marker ignored"), std::string::npos) << t.err;
    EXPECT_EQ(tooltest::readBytes(file("piped.ppm")), clean);
}

// The header asks for 100 * 100 = 10000 bytes and the input never ends, so stats has to stop after
// the raster to finish at all. The zeros serve as samples, hence minimum and maximum 0. Standard
// error is compared whole, so a single warning about the rest is all that may appear.
TEST(CliDamage, EndlessInputAfterAHeaderIsReadNoFurther) {
    TempFolder folder("endless");
    const RunResult r = tooltest::run(folder, std::string("(printf 'P5 100 100 255\\n'; cat /dev/zero) | ") +
                                                  KELVOR_TOOL + " stats - --bins 1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("-: 100x100 gray 8-bit\n  min 0, max 0\n  histogram in 1 bin:"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "kelvor stats: warning: -: trailing data ignored (the tool reads the first image of a file)\n");
}

// PNG goes through the band-wise commands as Netpbm does: each command gives from a PNG file
// what it gives from the same image as Netpbm, and a PNG output holds the rows a Netpbm one
// would. A file damaged after several bands of rows have been written leaves nothing behind,
// and the input is read to the PNG's end chunk only (an endless pipe after it is not read).
TEST(CliDamage, PngStreamsLikeNetpbm) {
    if (!kelvor::tool::pngSupported()) GTEST_SKIP() << "built without libpng";
    TempFolder folder("pngbands");
    // Here the name comes back already quoted for the shell. Reading and writing from the test
    // itself must use folder.file, which gives the plain path.
    const auto file = [&](const std::string& name) { return tooltest::quote(folder.file(name)); };
    // The local name does not get in the way of kelvor::tool further down: C++ looks up a name
    // before '::' among namespaces and types and ignores variables and functions.
    const auto kelvor = [&](const std::string& args) {
        return tooltest::run(folder, std::string(KELVOR_TOOL) + " " + args);
    };
    // Rows of 2 KiB: bands of 512 rows, so the cut below comes after two of them.
    const Image gray = tooltest::randomImage(2048, 1400, 1, 21);
    const Image colour = tooltest::smoothImage(301, 77, 3);
    // Kept in memory because the damaged file below is made by cutting these same bytes.
    const std::vector<uint8_t> grayPng = kelvor::tool::encodePng(gray);
    tooltest::writeBytes(folder.file("gray.png"), grayPng);
    tooltest::writeBytes(folder.file("gray.pgm"), kelvor::tool::encodePnm(gray));
    tooltest::writeBytes(folder.file("colour.png"), kelvor::tool::encodePng(colour));
    tooltest::writeBytes(folder.file("colour.ppm"), kelvor::tool::encodePnm(colour));
    for (const char* base : {"gray", "colour"}) {
        const std::string png = std::string(base) + ".png";
        const std::string pnm = std::string(base) + (std::string(base) == "gray" ? ".pgm" : ".ppm");
        SCOPED_TRACE(base);
        // The same operation on both formats, with a Netpbm output each time, so the two files can
        // be compared byte for byte. A difference would lie in how the PNG rows were read.
        ASSERT_EQ(kelvor("threshold " + file(png) + " " + file("t1.pnm") + " --lt 40 --gt 200").status, 0);
        ASSERT_EQ(kelvor("threshold " + file(pnm) + " " + file("t2.pnm") + " --lt 40 --gt 200").status, 0);
        EXPECT_EQ(tooltest::readBytes(folder.file("t1.pnm")), tooltest::readBytes(folder.file("t2.pnm")));
        ASSERT_EQ(kelvor("threshold " + file(pnm) + " " + file("t3.png") + " --lt 40 --gt 200").status, 0);
        std::vector<std::string> warnings;
        // PNG bytes depend on how they were compressed, so the output is decoded and encoded as
        // Netpbm before it is compared with t2.pnm. Problems found while decoding collect in
        // warnings, which has to be empty at the end of the round.
        const Image back = kelvor::tool::decodePng(tooltest::readBytes(folder.file("t3.png")), "t3.png", warnings);
        EXPECT_EQ(kelvor::tool::encodePnm(back), tooltest::readBytes(folder.file("t2.pnm")));
        ASSERT_EQ(kelvor("jpeg-encode " + file(png) + " " + file("e1.jpg")).status, 0);
        ASSERT_EQ(kelvor("jpeg-encode " + file(pnm) + " " + file("e2.jpg")).status, 0);
        // JPEG output can be compared directly, as the same samples with the same settings give
        // the same bytes. e1.jpg then serves as input for decoding into both formats.
        EXPECT_EQ(tooltest::readBytes(folder.file("e1.jpg")), tooltest::readBytes(folder.file("e2.jpg")));
        ASSERT_EQ(kelvor("jpeg-decode " + file("e1.jpg") + " " + file("d1.png")).status, 0);
        ASSERT_EQ(kelvor("jpeg-decode " + file("e1.jpg") + " " + file("d2.pnm")).status, 0);
        const Image decoded = kelvor::tool::decodePng(tooltest::readBytes(folder.file("d1.png")), "d1.png", warnings);
        EXPECT_EQ(kelvor::tool::encodePnm(decoded), tooltest::readBytes(folder.file("d2.pnm")));
        // The PNG comes with endless zeros after it, and stats must stop at the end chunk or never
        // return. Both runs read from '-', so the name in the two reports is the same and the
        // whole outputs can be compared.
        const RunResult fromPng = tooltest::run(folder, "cat " + file(png) + " /dev/zero | " + KELVOR_TOOL + " stats -");
        const RunResult fromPnm = tooltest::run(folder, std::string(KELVOR_TOOL) + " stats - <" + file(pnm));
        EXPECT_EQ(fromPng.status, 0) << fromPng.err;
        EXPECT_EQ(fromPng.err, "");
        EXPECT_EQ(fromPng.out, fromPnm.out);
        EXPECT_TRUE(warnings.empty());
    }

    // Random samples hardly compress, so nine tenths of the file hold about nine tenths of the
    // 1400 rows, some 1260. That is past the 1024 rows of two bands, so output has begun when the
    // end is met.
    tooltest::writeBytes(folder.file("cut.png"),
                         std::vector<uint8_t>(grayPng.begin(), grayPng.begin() + ptrdiff_t(grayPng.size() * 9 / 10)));
    const std::vector<uint8_t> old = tooltest::bytesOf("P5\n1 1\n255\n\x7f");
    tooltest::writeBytes(folder.file("keep.pgm"), old);
    // The file holds Netpbm bytes despite its name. It is never read as an image, just compared
    // afterwards.
    tooltest::writeBytes(folder.file("keep.png"), old);
    const char* const cut = "cut.png: corrupt PNG file: the file ends early (truncated?)";
    // Covers an existing Netpbm target, an existing PNG target, a JPEG that does not exist yet and
    // a command without an output file. Each must fail with the same message about the input.
    const std::string lines[] = {
        "threshold " + file("cut.png") + " " + file("keep.pgm") + " --lt 3",
        "threshold " + file("cut.png") + " " + file("keep.png") + " --lt 3",
        "jpeg-encode " + file("cut.png") + " " + file("x.jpg"),
        "stats " + file("cut.png"),
    };
    for (const std::string& line : lines) {
        const std::set<std::string> before = namesIn(folder.file(""));
        const RunResult r = kelvor(line);
        EXPECT_EQ(r.status, 1) << line;
        EXPECT_NE(r.err.find(cut), std::string::npos) << line << "\n" << r.err;
        EXPECT_EQ(namesIn(folder.file("")), before) << line << ": a file was left behind";
        EXPECT_EQ(tooltest::readBytes(folder.file("keep.pgm")), old) << line;
        EXPECT_EQ(tooltest::readBytes(folder.file("keep.png")), old) << line;
    }
}

// 16-bit files go through stats, threshold and jpeg-encode --to-8-bit in bands too: the results
// are those of the whole image, from Netpbm and PNG alike, and a raster found short or bad in a
// later band still refuses the file and leaves nothing behind.
TEST(CliDamage, SixteenBitFilesStreamInBands) {
    TempFolder folder("bands16");
    const auto file = [&](const std::string& name) { return tooltest::quote(folder.file(name)); };
    const auto kelvor = [&](const std::string& args) {
        return tooltest::run(folder, std::string(KELVOR_TOOL) + " " + args);
    };
    // Rows of 2 KiB: bands of 512 rows, the last of three short.
    Image im = tooltest::randomImage(1024, 1300, 1, 31, 60000);
    im.samples16[5] = 7;  // the extremes, in different bands
    // Row 1100 is in the third band, which starts at row 1024, and the smallest value is in row 0.
    // A minimum or maximum taken from one band alone would be wrong. The clamp on the next line
    // makes 7 and 59999 the true extremes of the image.
    im.samples16[1024 * 1100 + 3] = 59999;
    for (uint16_t& v : im.samples16) v = std::clamp<uint16_t>(v, 7, 59999);
    im.maxval = 60000;
    tooltest::writeBytes(folder.file("in.pgm"), kelvor::tool::encodePnm(im));
    Image clamped = im;
    int64_t inRange = 0;
    for (uint16_t& v : clamped.samples16) {
        // Counted before the sample is clamped, as stats runs on the file with the samples as they
        // were. Both ends of the range are included, as they are for --count.
        inRange += v >= 30000 && v <= 40000;
        v = std::clamp<uint16_t>(v, 1000, 50000);
    }
    ASSERT_EQ(kelvor("threshold " + file("in.pgm") + " " + file("t.pgm") + " --lt 1000 --gt 50000").status, 0);
    EXPECT_EQ(tooltest::readBytes(folder.file("t.pgm")), kelvor::tool::encodePnm(clamped));
    const RunResult st = kelvor("stats " + file("in.pgm") + " --count 30000,40000");
    ASSERT_EQ(st.status, 0) << st.err;
    EXPECT_NE(st.out.find("min 7, max 59999\n"), std::string::npos) << st.out;
    // The newline after the number keeps a longer number that begins with the same digits from
    // matching.
    EXPECT_NE(st.out.find("samples in [30000, 40000]: " + std::to_string(inRange) + "\n"), std::string::npos) << st.out;
    // jpeg-encode --to-8-bit encodes what the scaled image encodes.
    Image eight = im.header();
    eight.maxval = 255;
    // This is v * 255 / 60000 rounded to the nearest, with halves up, in integers: numerator and
    // denominator are doubled and half the divisor is added. For v = 30000 it is 15360000 / 120000
    // = 128, from 127.5. The largest product, 60000 * 510, fits 32 bits easily.
    for (uint16_t v : im.samples16) eight.samples8.push_back(static_cast<uint8_t>((v * 510u + 60000u) / 120000u));
    tooltest::writeBytes(folder.file("eight.pgm"), kelvor::tool::encodePnm(eight));
    ASSERT_EQ(kelvor("jpeg-encode " + file("in.pgm") + " " + file("e1.jpg") + " --to-8-bit").status, 0);
    ASSERT_EQ(kelvor("jpeg-encode " + file("eight.pgm") + " " + file("e2.jpg")).status, 0);
    EXPECT_EQ(tooltest::readBytes(folder.file("e1.jpg")), tooltest::readBytes(folder.file("e2.jpg")));

    if (kelvor::tool::pngSupported()) {
        // A PNG file has no maxval: the same samples at 65535, and the PNG results equal Netpbm's.
        im.maxval = 65535;
        tooltest::writeBytes(folder.file("full.pgm"), kelvor::tool::encodePnm(im));
        tooltest::writeBytes(folder.file("full.png"), kelvor::tool::encodePng(im));
        struct Run {
            std::string args, output;  // the output's extension, none for stats
        };
        // IN and OUT are placeholders that are replaced once for the Netpbm run and once for the
        // PNG run. The second field gives the output's extension, and where there is none the
        // command has no OUT.
        const Run kRuns[] = {{"threshold IN OUT --lt 1000 --gt 50000", "pgm"},
                             {"threshold IN OUT --gt 32767", "png"},
                             {"jpeg-encode IN OUT --to-8-bit", "jpg"},
                             {"stats IN --count 30000,40000", ""}};
        for (const Run& run : kRuns) {
            std::string fromPnm = run.args, fromPng = run.args;
            fromPnm.replace(fromPnm.find("IN"), 2, file("full.pgm"));
            fromPng.replace(fromPng.find("IN"), 2, file("full.png"));
            // Without OUT in the text find gives npos, and replace would throw std::out_of_range,
            // so the stats line must skip this step.
            if (!run.output.empty()) {
                fromPnm.replace(fromPnm.find("OUT"), 3, file("o1." + run.output));
                fromPng.replace(fromPng.find("OUT"), 3, file("o2." + run.output));
            }
            const RunResult a = kelvor(fromPnm), b = kelvor(fromPng);
            ASSERT_EQ(a.status, 0) << run.args << a.err;
            ASSERT_EQ(b.status, 0) << run.args << b.err;
            // Warnings have to agree as well as results. Inputs are complete in both formats, and
            // the format alone may not add or drop a message.
            EXPECT_EQ(a.err, b.err) << run.args;
            if (!run.output.empty()) {
                EXPECT_EQ(tooltest::readBytes(folder.file("o1." + run.output)),
                          tooltest::readBytes(folder.file("o2." + run.output)))
                    << run.args;
            } else {
                std::string pngOut = b.out;
                // The report begins with the input's name, the one thing that must differ. Both
                // names are 8 characters long, so the layout after it is unaffected by the
                // exchange.
                pngOut.replace(pngOut.find("full.png"), 8, "full.pgm");
                EXPECT_EQ(a.out, pngOut);
            }
        }
    }

    // Cut inside the third band; a sample above the maxval in the second.
    std::vector<uint8_t> bytes = kelvor::tool::encodePnm(clamped);
    // The raster takes two bytes per sample, so what is left of the file is the header. Offsets
    // into the raster below start from here.
    const size_t header = bytes.size() - 2 * clamped.sampleCount();
    // The raster is 1024 * 1300 * 2 = 2662400 bytes, and 1000 fewer leave 2661400, the numbers in
    // the message. This file has to be written before the samples are patched, so that being short
    // is all that ails it.
    tooltest::writeBytes(folder.file("cut.pgm"), std::vector<uint8_t>(bytes.begin(), bytes.end() - 1000));
    // Netpbm stores 16-bit samples with the high byte first. Row 600 gets 60000, exactly the
    // maxval, and row 700 gets 0xEA61, 60001. Both rows are in the second band (512 to 1023), so
    // the first has already passed when the file is refused, and the legal value comes before the
    // illegal one.
    bytes[header + 2 * 1024 * 600] = 0xEA;  // 0xEA60 = 60000 passes
    bytes[header + 2 * 1024 * 600 + 1] = 0x60;
    bytes[header + 2 * 1024 * 700] = 0xEA;
    bytes[header + 2 * 1024 * 700 + 1] = 0x61;
    tooltest::writeBytes(folder.file("over.pgm"), bytes);
    const std::vector<uint8_t> old = tooltest::bytesOf("P5\n1 1\n255\n\x7f");
    tooltest::writeBytes(folder.file("keep.pgm"), old);
    tooltest::writeBytes(folder.file("keep.png"), old);
    struct Bad {
        const char* name;
        std::string message;
    };
    const Bad kBad[] = {{"cut.pgm", "cut.pgm: truncated: the 1024x1300 raster needs 2662400 bytes, the file has 2661400"},
                        {"over.pgm", "over.pgm: sample 60001 exceeds maxval 60000"}};
    for (const Bad& bad : kBad) {
        for (const std::string& line : {"threshold " + file(bad.name) + " " + file("keep.pgm") + " --lt 3",
                                        "threshold " + file(bad.name) + " " + file("keep.png") + " --lt 3",
                                        "jpeg-encode " + file(bad.name) + " " + file("x.jpg") + " --to-8-bit",
                                        "stats " + file(bad.name)}) {
            // Without libpng a PNG target would be refused for its format and give another
            // message, so those lines are left out. The rest of the test does not need PNG.
            if (line.find(".png") != std::string::npos && !kelvor::tool::pngSupported()) continue;
            const std::set<std::string> before = namesIn(folder.file(""));
            const RunResult r = kelvor(line);
            EXPECT_EQ(r.status, 1) << line;
            EXPECT_NE(r.err.find(bad.message), std::string::npos) << line << "\n" << r.err;
            // Stats must not print figures for the bands that were good. A report may appear once
            // the whole raster has been read.
            EXPECT_EQ(r.out, "") << line;
            EXPECT_EQ(namesIn(folder.file("")), before) << line << ": a file was left behind";
            EXPECT_EQ(tooltest::readBytes(folder.file("keep.pgm")), old) << line;
            EXPECT_EQ(tooltest::readBytes(folder.file("keep.png")), old) << line;
        }
    }
}

// Follows one target through several runs: replaced with its mode kept, used as input and output
// at once, then outputs that are no regular files and must not be replaced by one.
TEST(CliDamage, ReplacesTheTargetWholeAndKeepsItsPermissions) {
    TempFolder folder("replace");
    const std::string target = folder.file("out.pgm");
    tooltest::writeBytes(target, tooltest::bytesOf("old"));
    // 0640 differs from what a new file gets under the common umask of 022, which is 0644. A
    // replacement that took default permissions would therefore be noticed.
    std::filesystem::permissions(target, std::filesystem::perms(0640));
    const RunResult r = tooltest::run(folder, std::string(KELVOR_TOOL) + " testchart " + tooltest::quote(target) +
                                                  " --size 5");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty() && r.err.empty()) << r.out << r.err;
    const std::vector<uint8_t> bytes = tooltest::readBytes(target);
    EXPECT_EQ(kelvor::tool::parsePnm(bytes.data(), bytes.size(), "out.pgm").width, 5);
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all, std::filesystem::perms(0640));
    // The same file as input and output: read whole before it is replaced.
    ASSERT_EQ(tooltest::run(folder, std::string(KELVOR_TOOL) + " resize " + tooltest::quote(target) + " " +
                                        tooltest::quote(target) + " --size 3x2")
                  .status,
              0);
    const std::vector<uint8_t> small = tooltest::readBytes(target);
    EXPECT_EQ(kelvor::tool::parsePnm(small.data(), small.size(), "out.pgm").height, 2);
    // Devices and FIFOs are written (and read) directly.
    EXPECT_EQ(tooltest::run(folder, std::string(KELVOR_TOOL) + " testchart /dev/null --size 5").status, 0);
    const std::string fifo = tooltest::quote(folder.file("fifo")), got = tooltest::quote(folder.file("got.pgm"));
    // Opening a FIFO waits for the other end, so the reader is started in the background before
    // the tool writes. `wait` lets cat finish, so got.pgm is complete when the test reads it. The
    // group's status is that of wait, and the contents of got.pgm are what show that the tool
    // wrote the chart.
    const RunResult f = tooltest::run(folder, "mkfifo " + fifo + " && { cat " + fifo + " >" + got + " & " + KELVOR_TOOL +
                                                  " testchart " + fifo + " --size 6x4; wait; }");
    ASSERT_EQ(f.status, 0) << f.err;
    const std::vector<uint8_t> piped = tooltest::readBytes(folder.file("got.pgm"));
    EXPECT_EQ(kelvor::tool::parsePnm(piped.data(), piped.size(), "got.pgm").width, 6);
    // The same FIFO with the roles exchanged: cat writes in the background and stats reads. The
    // report on standard output shows the result.
    const RunResult back = tooltest::run(folder, "{ cat " + got + " >" + fifo + " & " + KELVOR_TOOL + " stats " + fifo +
                                                     " --bins 1; wait; }");
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_NE(back.out.find("6x4 gray 8-bit"), std::string::npos) << back.out;
}

// A signal while the temporary output is open removes it; the target stays as it was.
TEST(CliDamage, SignalRemovesThePendingTemporaryFile) {
    TempFolder folder("signal");
    const std::string target = folder.file("out.pgm");
    tooltest::writeBytes(target, tooltest::bytesOf("old"));
    // Each signal ends a process, so each round forks a child of its own. The parent stays with
    // GoogleTest and examines what the child left.
    for (const int signal : {SIGTERM, SIGINT}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The handler has to be in place before the output is opened, or a signal in between
            // would find nothing to clean up after.
            kelvor::tool::installOutputCleanup();
            kelvor::tool::OutputFile out(target);
            // Something must have been written so that there is a pending output to discard. The
            // file is never finished, so its data may not reach out.pgm.
            out.write("new data", 8);
            std::raise(signal);
            // If the signal did not end the child, _exit would keep it from returning into
            // GoogleTest and running the remaining tests a second time. The parent would then see
            // a normal exit and the check on the signal would fail.
            _exit(0);  // not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The process must die from the signal itself and not exit with a status, so that a
        // calling shell can tell it was interrupted. No destructor runs in such a death, so
        // clearing the temporary file cannot be left to that of `out`.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(namesIn(folder.file("")), (std::set<std::string>{"out.pgm"}));
        EXPECT_EQ(tooltest::readBytes(target), tooltest::bytesOf("old"));
    }
}

}  // namespace

namespace {

// The library's 16-bit resize of a whole image, for comparison.
std::vector<uint16_t> libraryResize16(const std::vector<uint16_t>& src, int w, int h, double f, Interpolation m, int ow,
                                      int oh) {
    // Width times height samples without padding. Below, the steps are doubled since they count
    // bytes, and the single factor f is used for both directions.
    std::vector<uint16_t> out(static_cast<size_t>(ow) * oh);
    EXPECT_EQ(nuqiResize_16u_C1R(src.data(), {w, h}, 2 * w, {0, 0, w, h}, out.data(), 2 * ow, {ow, oh}, f, f, m), 0);
    return out;
}

}  // namespace

// Every command that writes samples writes a valid file: samples above the maxval (a cubic
// overshoot, a sharpening filter) become the maxval, whatever the depth. The resizes are
// compared with the library's result clamped to the maxval, and for maxvals below the type's
// range the cubic resize must really have overshot, so the clamp is tested.
TEST_F(Cli, EveryImageWrittenIsValidAtEveryMaxval) {
    struct Resize {
        const char* method;
        Interpolation m;
        double f;
    };
    const Resize resizes[] = {{"nearest", InterpolationNearest, 2.3}, {"linear", InterpolationLinear, 2.3},
                              {"cubic", InterpolationCubic, 3}, {"cubic", InterpolationCubic, 0.7},
                              {"super", InterpolationSuper, 0.45}};
    // The kernel twice over, as quoted shell text for the tool and as numbers for the library, so
    // the two have to be changed together. The divisor must equal the sum of k, because the tool
    // is run without --divisor and works it out itself.
    struct Filter {
        const char* text;
        std::vector<int32_t> k;
        int32_t divisor;
    };
    const Filter filters[] = {{"'0 -1 0;-1 5 -1;0 -1 0'", {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1},
                              {"'1 2 1;2 4 2;1 2 1'", {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16},
                              {"'-1 -1 -1;-1 9 -1;-1 -1 -1'", {-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1}};
    for (const int32_t maxval : {1, 200, 255, 1000, 65535}) {
        for (const bool colour : {false, true}) {
            // Colour charts are 8-bit, and testchart refuses a larger maxval for them, so these
            // combinations have nothing to test.
            if (colour && maxval > 255) continue;
            const std::string m = std::to_string(maxval), chart = "chart" + m + (colour ? ".ppm" : ".pgm");
            const std::string ext = colour ? ".ppm" : ".pgm";
            const RunResult made = kelvor("testchart @" + chart + " --size 37x23 --maxval " + m + (colour ? " --colour" : ""));
            ASSERT_EQ(made.status, 0) << made.err;
            const Image src = load(chart);  // parsePnm refuses a sample above the maxval
            ASSERT_EQ(src.maxval, maxval);
            // Collects over all resizes and filters of one chart. It is enough for one of them to
            // pass the maxval to show that the clamp had work to do.
            bool overshot = false;
            for (const Resize& r : resizes) {
                char factor[32];
                // The same short text goes to the tool, which parses it back to the double used
                // for the reference.
                std::snprintf(factor, sizeof factor, "%g", r.f);
                const std::string what = chart + " resize " + r.method + " x" + factor;
                const RunResult run = kelvor("resize @" + chart + " @r" + ext + " --scale " + factor + " --method " + r.method);
                ASSERT_EQ(run.status, 0) << what << ": " << run.err;
                const Image out = load("r" + ext);
                ASSERT_EQ(out.maxval, maxval) << what;
                if (src.is16()) {
                    std::vector<uint16_t> ref =
                        libraryResize16(src.samples16, src.width, src.height, r.f, r.m, out.width, out.height);
                    for (uint16_t& v : ref) {
                        // Looked at before the sample is clamped on the next line; afterwards
                        // nothing above the maxval would be left to see.
                        overshot = overshot || v > maxval;
                        v = static_cast<uint16_t>(std::min<int32_t>(v, maxval));
                    }
                    EXPECT_EQ(out.samples16, ref) << what;
                } else {
                    for (int c = 0; c < src.channels; ++c) {
                        std::vector<uint8_t> ref = libraryResize(channel(src, c), src.width, src.height, r.f, r.f, r.m,
                                                                 out.width, out.height);
                        for (uint8_t& v : ref) {
                            overshot = overshot || v > maxval;
                            v = static_cast<uint8_t>(std::min<int32_t>(v, maxval));
                        }
                        EXPECT_EQ(channel(out, c), ref) << what << " channel " << c;
                    }
                }
            }
            // The filters: 8-bit ones against the library's filter of the padded channel, clamped.
            for (const Filter& f : filters) {
                const RunResult run = kelvor("filter @" + chart + " @f" + ext + " --kernel " + f.text);
                ASSERT_EQ(run.status, 0) << chart << " " << f.text << ": " << run.err;
                const Image out = load("f" + ext);
                EXPECT_EQ(out.maxval, maxval) << chart << " " << f.text;
                // For 16-bit images the checks here end with the file being valid and its maxval
                // kept. Their filtered samples are compared with exact references in the other
                // 16-bit filter tests.
                if (src.is16()) continue;
                for (int c = 0; c < src.channels; ++c) {
                    // 3, 3 is the kernel's size and 1, 1 its centre, which is the anchor the tool
                    // takes when none is given.
                    std::vector<uint8_t> ref = paddedFilter<uint8_t>(channel(src, c), src.width, src.height, f.k, 3, 3,
                                                                     1, 1, f.divisor, nuqiFilter_8u_C1R);
                    for (uint8_t& v : ref) {
                        overshot = overshot || v > maxval;
                        v = static_cast<uint8_t>(std::min<int32_t>(v, maxval));
                    }
                    EXPECT_EQ(channel(out, c), ref) << chart << " " << f.text << " channel " << c;
                }
            }
            // At 255 and 65535 the maxval is the largest number the sample type holds, so the
            // library's result cannot lie above it and no overshoot can be seen.
            if (maxval != 255 && maxval != 65535) {
                EXPECT_TRUE(overshot) << chart << ": no result passed the maxval";
            }
            // Limits of 0 and the maxval leave each sample as it is, so the output must equal the
            // chart. Both sample vectors are compared, which covers either depth.
            const RunResult t = kelvor("threshold @" + chart + " @t" + ext + " --lt 0 --gt " + m);
            ASSERT_EQ(t.status, 0) << t.err;
            EXPECT_EQ(load("t" + ext).samples8, src.samples8);
            EXPECT_EQ(load("t" + ext).samples16, src.samples16);
            ASSERT_EQ(kelvor("jpeg-encode @" + chart + " @j.jpg --to-8-bit").status, 0) << chart;
            ASSERT_EQ(kelvor("jpeg-decode @j.jpg @j" + ext).status, 0) << chart;
            // A JPEG file carries no maxval, so whatever the chart's was, the decoded image is in
            // the range 0 to 255.
            EXPECT_EQ(load("j" + ext).maxval, 255) << chart;
        }
    }
}

// Full-range 16-bit samples through the signed filter, against a per-pixel reference: the exact
// integer sum T of the unsigned samples (edges replicated) and its rounding by the divisor D,
// clamped to 0..maxval. Above maxval 32767 (the offset path) halves round away from 32768 for
// D = +-2^k, and odd divisors give the nearest integer; up to 32767 (the samples as they are)
// halves round up. Each case must meet halves (or, for odd D, the sums nearest to them) on both
// sides of 32768 where the samples reach that far, so the rounding rule is really tested.
TEST_F(Cli, SixteenBitFilterOfFullRangeSamplesAgainstAPerPixelReference) {
    // The kernel is given as text for the tool and as numbers, row by row, for the reference. The
    // command has no --divisor, so the divisor here must be the sum of k, with its sign, and has
    // to follow any change to the kernel.
    struct Case {
        const char* kernel;
        std::vector<int32_t> k;
        int kw, kh;
        int32_t divisor;  // the default, the sum of the coefficients
        int32_t maxval;
    };
    const Case cases[] = {
        {"1 2 1;2 4 2;1 2 1", {1, 2, 1, 2, 4, 2, 1, 2, 1}, 3, 3, 16, 65535},
        {"1 1", {1, 1}, 2, 1, 2, 65535},
        {"-1 -2 -1", {-1, -2, -1}, 3, 1, -4, 65535},
        {"0 -1 0;-1 5 -1;0 -1 0", {0, -1, 0, -1, 5, -1, 0, -1, 0}, 3, 3, 1, 65535},
        {"3 -1;-1 7", {3, -1, -1, 7}, 2, 2, 8, 65535},
        {"1 1 1;1 1 1;1 1 1", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 3, 3, 9, 65535},
        {"65 -62", {65, -62}, 2, 1, 3, 65535},  // magnitudes adding up to 127, the most proven
        {"2 1 2", {2, 1, 2}, 3, 1, 5, 65535},
        {"1 2 1;2 4 2;1 2 1", {1, 2, 1, 2, 4, 2, 1, 2, 1}, 3, 3, 16, 50000},
        {"1 2 1;2 4 2;1 2 1", {1, 2, 1, 2, 4, 2, 1, 2, 1}, 3, 3, 16, 32767},
        {"1 1 1;1 1 1;1 1 1", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 3, 3, 9, 32767},
    };
    const int w = 41, h = 29;
    for (const Case& c : cases) {
        const std::string what = std::string(c.kernel) + " maxval " + std::to_string(c.maxval);
        Image im = tooltest::randomImage(w, h, 1, 77, c.maxval);
        // Runs of two values that average to a half next to 32768, and extremes.
        for (int x = 0; x < w; ++x) {
            // With the kernel '1 1' neighbouring samples sum to 65535, so half of that is 32767.5,
            // directly below 32768. For maxval 32767 both values are cut to 32767.
            im.samples16[3 * w + x] = static_cast<uint16_t>(std::min<int32_t>(x % 2 ? 32767 : 32768, c.maxval));
            // The sum is 201 and the half 100.5, far below 32768. The two rows give halves at
            // known places, while the random samples supply those above.
            im.samples16[9 * w + x] = static_cast<uint16_t>(std::min<int32_t>(x % 2 ? 101 : 100, c.maxval));
            im.samples16[15 * w + x] = static_cast<uint16_t>(x % 3 ? c.maxval : 0);
        }
        save("fr.pgm", im);
        const RunResult r = kelvor(std::string("filter @fr.pgm @fro.pgm --kernel '") + c.kernel + "'");
        ASSERT_EQ(r.status, 0) << what << ": " << r.err;
        const Image o = load("fro.pgm");
        ASSERT_EQ(o.maxval, c.maxval);
        // The default anchor, half the kernel's size rounded down: 1 for widths 2 and 3 and 0 for
        // a height of 1.
        const int ax = c.kw / 2, ay = c.kh / 2;
        const int64_t d = c.divisor < 0 ? -int64_t{c.divisor} : c.divisor;
        // Selects the rounding rule. Samples that may pass 32767 reach the signed filter shifted
        // by 32768, and the shift moves the point around which halves are rounded.
        const bool offset = c.maxval > 32767;
        // Count the sums at or next to a half, by the side of 32768 they are on. The remainder
        // rem2 is even, so an even divisor can meet it exactly, while an odd one can only come
        // within 1 of it.
        int edgesBelow = 0, edgesAbove = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int64_t t = 0;
                for (int i = 0; i < c.kh; ++i)
                    for (int j = 0; j < c.kw; ++j)
                        t += int64_t{c.k[i * c.kw + j]} *
                             im.samples16[std::clamp(y + ay - i, 0, h - 1) * w + std::clamp(x + ax - j, 0, w - 1)];
                // Dividing by a negative number equals dividing the negated sum by its magnitude,
                // so from here on the divisor is positive. For '-1 -2 -1' with D = -4, T = -402
                // becomes 402 / 4 = 100.5.
                if (c.divisor < 0) t = -t;
                // C++ division rounds towards zero, so negative sums need the second form to round
                // down: for t = -5 and d = 4 it is -((5 + 3) / 4) = -2. rem2 is twice the
                // remainder, from 0 up to below 2 * d, and comparing it with d tells whether the
                // fraction is above, below or at one half.
                const int64_t floor = t >= 0 ? t / d : -((-t + d - 1) / d), rem2 = 2 * (t - floor * d);
                // On the offset path 100.5 gives 100 and 40000.5 gives 40001, away from 32768 on
                // either side. Without the offset 100.5 gives 101. An odd divisor never makes rem2
                // equal to d, so the last choice does not apply to it.
                int64_t expect = rem2 > d ? floor + 1 : rem2 < d ? floor : (offset && floor < 32768 ? floor : floor + 1);
                // A half exactly (D even), or one step of 1/D from it (D odd).
                if (d > 1 && (rem2 == d || rem2 == d - 1 || rem2 == d + 1) && floor >= 0 && floor < 65535)
                    ++(floor < 32768 ? edgesBelow : edgesAbove);
                // The rounding comes first and the clamp second, as a sum may round to a value
                // outside the range. The case with maxval 50000 needs the upper limit below what
                // the type could hold.
                expect = std::clamp<int64_t>(expect, 0, c.maxval);
                ASSERT_EQ(o.samples16[y * w + x], expect) << what << " at " << x << "," << y << ", T = " << t;
            }
        if (d > 1) {
            // With a divisor of 1 there is nothing to round, so the counts matter for the others
            // alone. Sums above 32768 are demanded on the offset path only, since with maxval
            // 32767 no result gets that far.
            EXPECT_GT(edgesBelow, 0) << what;
            if (offset) {
                EXPECT_GT(edgesAbove, 0) << what;
            }
        }
    }
}

// The output file through the tool: links, modes, owners; a hard link gets a new file under the
// name written, the other name keeps the old contents. Each case runs in a fresh folder:
// `setup`, then kelvor with `args`, then `check`, whose standard output must be `expect`.
TEST(CliDamage, OutputsFollowLinksAndKeepModesAndOwners) {
    struct Case {
        // Shell commands run in the empty folder, in the same shell as the tool. That is what
        // makes `umask 027` take effect on the file the tool creates.
        const char* setup;
        const char* args;
        int status;
        const char* message;
        const char* check;
        // The exact standard output of `check`. head -c 2 prints no newline, so the next command's
        // output follows at once: "P52" is the start of the image, P5, and then a count of 2 from
        // wc.
        const char* expect;
        bool needsRoot;
    };
    // `ls -A` counts hidden names too, so a temporary file left behind would raise the number. New
    // files get 0666 without the bits of umask 027, which is 640. After writing h1.pgm its link
    // count is 1 and h2.pgm still says "old", so the link was not written through.
    const Case cases[] = {
        {"mkdir sub && ln -s sub/new.pgm link", "testchart link --size 3", 0, "",
         "test -L link && readlink link && head -c 2 sub/new.pgm", "sub/new.pgm\nP5", false},
        {"echo old >real.pgm && ln -s real.pgm link", "testchart link --size 3", 0, "",
         "readlink link && head -c 2 real.pgm && ls -A | wc -l", "real.pgm\nP52\n", false},
        {"ln -s a b && ln -s b a", "testchart a --size 3", 1, "cannot create a: Too many levels of symbolic links",
         "ls -A | wc -l", "2\n", false},
        {"umask 027", "testchart new.pgm --size 3", 0, "", "stat -c %a new.pgm", "640\n", false},
        {"echo old >own.pgm && chown 4321:8765 own.pgm && chmod 604 own.pgm", "testchart own.pgm --size 3", 0, "",
         "stat -c '%u:%g %a' own.pgm && head -c 2 own.pgm", "4321:8765 604\nP5", true},
        {"echo old >h1.pgm && ln h1.pgm h2.pgm", "testchart h1.pgm --size 3", 0, "",
         "cat h2.pgm && head -c 2 h1.pgm && stat -c %h h1.pgm", "old\nP51\n", false},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && geteuid() != 0) continue;  // only root may give a file away
        TempFolder folder("outputs");
        // The captured output goes to a second folder, so that the counts taken inside the first
        // see only what the setup and the tool made.
        TempFolder logs("outputs-log");
        const std::string cd = "cd " + tooltest::quote(folder.file("")) + " && ";
        // The names in the table are relative, so everything runs after a cd. KELVOR_TOOL must
        // therefore be a path that holds from any folder. The && keeps the tool from running if
        // the setup fails.
        const RunResult r = tooltest::run(logs, cd + c.setup + " && " + KELVOR_TOOL + " " + c.args);
        EXPECT_EQ(r.status, c.status) << c.setup << "; " << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\nstderr: " << r.err;
        EXPECT_EQ(tooltest::run(logs, cd + "(" + c.check + ")").out, c.expect) << c.setup << "; " << c.args;
    }
}

// The data are synced before the output gets its name, and the folder after it: in the trace of
// the system calls, fsync of the file, then the linkat or rename that gives the target's name,
// then fsync of the folder. The last case refuses the unnamed file (as a file system without
// them does; strace injects the error into the calls on the folder's path, -P), so the temporary
// name and rename() are used; that trace shows only the calls on the folder itself (-P sees
// neither the temporary file nor the second name of rename), so it checks the folder's sync.
TEST(CliDamage, TheFolderIsSyncedAfterTheOutputIsNamed) {
    if (std::string(KELVOR_TOOL).find(' ') != std::string::npos) GTEST_SKIP() << "the tool runs under an emulator";
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    for (const bool refuseUnnamed : {false, true}) {
        for (const bool existed : {false, true}) {
            // The refused case always replaces a file, so there are three runs: a new target, an
            // existing one, and an existing one with the unnamed file refused.
            if (refuseUnnamed && !existed) continue;
            TempFolder folder("fsync");
            TempFolder logs("fsync-log");
            // parent_path takes the trailing slash off, giving the folder's path in the form in
            // which the trace shows it. The search for the quoted path depends on this.
            const std::string dir = std::filesystem::path(folder.file("")).parent_path().string();
            // The trace is kept outside the folder under test, whose listing must come out as
            // out.pgm alone.
            const std::string target = folder.file("out.pgm"), log = logs.file("trace.txt");
            if (existed) tooltest::writeBytes(target, tooltest::bytesOf("old"));
            // when=1 makes only the first openat on the folder fail, the one for the unnamed file.
            // The later open of the same folder, needed for its sync, goes through.
            const std::string inject =
                refuseUnnamed ? " -P " + tooltest::quote(dir) + " -e inject=openat:error=EOPNOTSUPP:when=1" : "";
            // LeakSanitizer cannot run under ptrace: the sanitizer build's leak check is left
            // to the other tests of the tool.
            const RunResult r = tooltest::run(logs, "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                                                    "strace -f -o " + log + " -e trace=openat,linkat,rename,fsync" +
                                                        inject + " " + KELVOR_TOOL + " testchart " +
                                                        tooltest::quote(target) + " --size 5");
            const std::string what = std::string(refuseUnnamed ? "named" : "unnamed") + (existed ? ", replacing" : "");
            ASSERT_EQ(r.status, 0) << what << ": " << r.err;
            const std::vector<uint8_t> bytes = tooltest::readBytes(target);
            EXPECT_EQ(kelvor::tool::parsePnm(bytes.data(), bytes.size(), "out.pgm").width, 5) << what;
            EXPECT_EQ(namesIn(folder.file("")), std::set<std::string>{"out.pgm"}) << what;
            std::vector<std::string> lines;
            {
                std::ifstream in(log);
                for (std::string line; std::getline(in, line);) lines.push_back(line);
            }
            // Returns the index of the first matching line at or after `from`, or lines.size() if
            // there is none. Starting each search where the last one ended is what turns single
            // matches into a check of the order.
            const auto find = [&](size_t from, const std::function<bool(const std::string&)>& match) {
                for (size_t i = from; i < lines.size(); ++i)
                    if (match(lines[i])) return i;
                return lines.size();
            };
            const auto has = [](const std::string& line, const std::string& part) {
                return line.find(part) != std::string::npos;
            };
            size_t named = 0;
            if (refuseUnnamed) {
                // The trace of this run does not show the renaming, so the refused open is used as
                // the starting point for the folder's sync instead.
                named = find(0, [&](const std::string& l) { return has(l, "O_TMPFILE") && has(l, "(INJECTED)"); });
                ASSERT_LT(named, lines.size()) << what << ": the unnamed file was not refused";
            } else {
                // The target's path is matched with its quotes, so a longer temporary name that
                // starts the same does not count, and ") = 0" demands that the call succeeded.
                named = find(0, [&](const std::string& l) {
                    return (has(l, "linkat(") || has(l, "rename(")) && has(l, "\"" + target + "\"") && has(l, ") = 0");
                });
                ASSERT_LT(named, lines.size()) << what << ": no call gave the name";
                // linkat fails if the name exists, so it can give a name only to a new file. An
                // existing target has to be replaced with rename, which puts the new file in its
                // place in one step.
                EXPECT_EQ(has(lines[named], "rename("), existed) << lines[named];
                // Finds the first successful fsync of the whole trace and requires it to come
                // before the name. After a crash the target's name would otherwise lead to data
                // that had not reached the disk.
                const size_t dataSync = find(0, [&](const std::string& l) { return has(l, "fsync(") && has(l, "= 0"); });
                EXPECT_LT(dataSync, named) << what << ": the data were not synced before the name was given";
            }
            // openat(AT_FDCWD, "<dir>", O_RDONLY|O_CLOEXEC|O_DIRECTORY) = N, then fsync(N) = 0.
            const size_t opened = find(named, [&](const std::string& l) {
                return has(l, "\"" + dir + "\"") && has(l, "O_DIRECTORY") && has(l, ") = ");
            });
            ASSERT_LT(opened, lines.size()) << what << ": the folder was not opened after the name was given";
            // The descriptor is what follows the last "= " of the line, as in ") = 5". It ties the
            // fsync looked for next to this very open of the folder, and the closing bracket in
            // the pattern keeps 5 from matching 57.
            const std::string fd = lines[opened].substr(lines[opened].rfind("= ") + 2);
            EXPECT_LT(find(opened, [&](const std::string& l) { return has(l, "fsync(" + fd + ")") && has(l, "= 0"); }),
                      lines.size())
                << what << ": the folder was not synced";
        }
    }
}

// --help says how the filter rounds, and every command documents -q.
TEST_F(Cli, HelpSaysTheFilterRoundingAndQuiet) {
    const std::string filter = kelvor("filter --help").out;
    // The pieces are matched literally, so the help's numbers and one of its line breaks are fixed
    // here; rewrapping that paragraph means changing this list as well.
    for (const char* part : {"D = 2^k gives (T + 1) >> k", "(T = 6 with D = 4 gives 1, T = 7 gives 2)",
                             "halves\nthen round away from 32768: 100.5 gives 100, 40000.5 gives 40001",
                             "the result is the nearest integer to T / D"})
        EXPECT_NE(filter.find(part), std::string::npos) << part << "\n" << filter;
    for (const char* name : {"resize", "filter", "threshold", "stats", "compare", "jpeg-encode", "jpeg-decode",
                             "testchart"}) {
        const std::string help = kelvor(std::string(name) + " --help").out;
        // A command may describe the option alone or together with -v, and either wording is
        // accepted.
        EXPECT_TRUE(help.find("-q, --quiet") != std::string::npos || help.find("-q, -v") != std::string::npos) << name;
    }
}

// compare: equal samples under equal maxvals are identical, at any maxval; one '-' reads standard
// input; a difference beyond the limits is exit status 1.
TEST_F(Cli, CompareAtAnyMaxvalAndFromStandardInput) {
    ASSERT_EQ(kelvor("testchart @c200.pgm --size 9 --maxval 200").status, 0);
    // The same file arrives once through '-' and once by name. 9 * 9 = 81 samples are compared.
    const RunResult same = kelvor("compare - @c200.pgm <@c200.pgm");
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "identical: PSNR inf dB, max difference 0 over 81 samples\n");
    // The chart's ramp reaches its maxval of 200, and lowering everything above 190 makes the
    // largest difference 10. That is beyond the 5 allowed next, so the status is 1.
    ASSERT_EQ(kelvor("threshold @c200.pgm @t200.pgm --gt 190").status, 0);
    const RunResult differ = kelvor("compare @c200.pgm @t200.pgm --max-diff 5");
    EXPECT_EQ(differ.status, 1);
    EXPECT_NE(differ.out.find("(peak 200), max difference 10,"), std::string::npos) << differ.out;
    // The measured values still go to standard output, and standard error holds this line alone.
    // Scripts can read the figures even when the limit is passed.
    EXPECT_EQ(differ.err, "kelvor compare: the images differ more than allowed\n");
}
