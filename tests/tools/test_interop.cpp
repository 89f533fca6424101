// Interoperability with independent software: cjpeg and djpeg of Debian's libjpeg-turbo-progs.
//
// 1. Files written by kelvor jpeg-encode decode with djpeg, and match the original about as
//    well as cjpeg's own files at the same settings (same Annex K tables and quality scaling):
//    PSNR at least that of cjpeg's file minus 0.3 dB up to quality 75 (measured: at most 0.15
//    dB less), minus 1 dB above (measured: up to 0.73 dB less at quality 95). The gap grows
//    with quality because the library's forward DCT is accurate to about 0.6, which starts to
//    count once quantizer steps come down to 1 or 2.
// 2. Files written by cjpeg (grayscale and colour, several qualities and samplings, restart
//    markers in rows and in MCUs, optimised Huffman tables, 16-bit tables, separate scans per
//    component) decode with kelvor jpeg-decode within a stated distance of djpeg's decode of the
//    same file. The two decoders differ only in rounding: the inverse DCTs (each within about
//    0.6 of the exact transform), the YCbCr to RGB arithmetic, and the rounding of chroma
//    up-sampling (djpeg biases alternate samples). Measured maxima are 1 (grayscale), 3 (4:4:4)
//    and 4 (2:1 chroma ratios); the limits allow one more: 2, 4 and 5, with PSNR floors of 55,
//    50 and 48 dB against djpeg's decode.
// 3. Progressive files (cjpeg -progressive, its default and other scan scripts, grayscale and
//    colour, odd sizes, restart markers) decode byte for byte like their lossless sequential
//    transcode by jpegtran, which holds the same coefficients; and within the limits of 2. of
//    djpeg's decode. Files of kelvor's encoder transcoded to progressive by jpegtran decode
//    exactly like the originals.
// Up-sampling by 3 or 4 is left out: djpeg replicates chroma samples there, the tool
// interpolates, so sharp colour edges legitimately differ by much more.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "image/pnm.h"
#include "image/test_chart.h"
#include "tool_test_support.h"

namespace {

using kelvor::tool::Image;
using tooltest::TempFolder;

bool haveLibjpegTools() {
    static const bool have = std::system("command -v cjpeg >/dev/null 2>&1 && command -v djpeg >/dev/null 2>&1") == 0;
    return have;
}

struct Limits {
    int maxDiff;
    double minPsnr;
};

// How far kelvor's decode may be from djpeg's, by chroma layout.
Limits decoderLimits(const std::string& layout) {
    if (layout == "gray") return {2, 55.0};
    if (layout == "444") return {4, 50.0};
    return {5, 48.0};
}

class Interop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveLibjpegTools())
            GTEST_SKIP() << "cjpeg/djpeg not found (Debian package libjpeg-turbo-progs; scripts/test-interop.sh installs it)";
        folder_ = std::make_unique<TempFolder>("interop");
        save("chart.ppm", kelvor::tool::makeTestChart(333, 251, 255, true));
        save("chart.pgm", kelvor::tool::makeTestChart(333, 251, 255, false));
        save("smooth.ppm", tooltest::smoothImage(160, 120, 3));
        save("smooth.pgm", tooltest::smoothImage(97, 65, 1));
    }

    std::string file(const std::string& name) const { return tooltest::quote(folder_->file(name)); }
    void save(const std::string& name, const Image& im) const {
        tooltest::writeBytes(folder_->file(name), kelvor::tool::encodePnm(im));
    }
    Image load(const std::string& name) const {
        const std::vector<uint8_t> b = tooltest::readBytes(folder_->file(name));
        return kelvor::tool::parsePnm(b.data(), b.size(), name);
    }
    void sh(const std::string& command) const {
        const tooltest::RunResult r = tooltest::run(*folder_, command);
        ASSERT_EQ(r.status, 0) << command << "\n" << r.err;
    }

    std::unique_ptr<TempFolder> folder_;
};

TEST_F(Interop, KelvorFilesDecodeWithDjpeg) {
    struct Layout {
        const char* name;
        const char* kelvor;
        const char* cjpeg;
    };
    const Layout layouts[] = {{"gray", "", "-grayscale"}, {"444", "", "-sample 1x1"}, {"420", "--subsample", "-sample 2x2"}};
    for (const char* source : {"chart", "smooth"}) {
        for (const Layout& l : layouts) {
            const std::string in = std::string(source) + (std::string(l.name) == "gray" ? ".pgm" : ".ppm");
            for (int quality : {30, 75, 95}) {
                for (int restart : {0, 5}) {
                    const std::string q = std::to_string(quality);
                    const std::string r = restart ? " --restart " + std::to_string(restart) : "";
                    const std::string cr = restart ? " -restart " + std::to_string(restart) + "B" : "";
                    sh(std::string(KELVOR_TOOL) + " jpeg-encode " + file(in) + " " + file("k.jpg") + " -q --quality " +
                       q + r + " " + l.kelvor);
                    sh("djpeg -pnm -outfile " + file("k_dj.pnm") + " " + file("k.jpg"));
                    sh(std::string(KELVOR_TOOL) + " jpeg-decode " + file("k.jpg") + " " + file("k_k.pnm") + " -q");
                    sh("cjpeg -baseline -quality " + q + cr + " " + l.cjpeg + " -outfile " + file("c.jpg") + " " + file(in));
                    sh("djpeg -pnm -outfile " + file("c_dj.pnm") + " " + file("c.jpg"));
                    const Image original = load(in);
                    const auto ours = tooltest::difference(original, load("k_dj.pnm"));
                    const auto theirs = tooltest::difference(original, load("c_dj.pnm"));
                    const auto decoders = tooltest::difference(load("k_dj.pnm"), load("k_k.pnm"));
                    const Limits lim = decoderLimits(l.name);
                    const std::string what = in + " " + l.name + " q" + q + r;
                    EXPECT_GE(ours.psnr, theirs.psnr - (quality <= 75 ? 0.3 : 1.0)) << what;
                    EXPECT_LE(decoders.maxDiff, lim.maxDiff) << what;
                    EXPECT_GE(decoders.psnr, lim.minPsnr) << what;
                    std::printf("[interop] kelvor file %-28s PSNR %.2f dB (cjpeg %.2f); kelvor vs djpeg decode max %d, %.1f dB\n",
                                what.c_str(), ours.psnr, theirs.psnr, decoders.maxDiff, decoders.psnr);
                }
            }
        }
    }
}

// The encoder's controls in every combination: djpeg decodes optimised and progressive files
// exactly like kelvor's baseline file of the same sampling (they hold the same coefficients),
// and kelvor's own decode of each stays within the decoder limits of djpeg's (4:1:1 left out,
// see the top of this file).
TEST_F(Interop, EncoderControlsDecodeWithDjpeg) {
    struct Sampling {
        const char* option;
        const char* layout;
    };
    const Sampling samplings[] = {{"--sample 444", "444"}, {"--sample 422", "422"}, {"--sample 440", "440"},
                                  {"--sample 420", "420"}, {"--sample 411", ""},   {"--grayscale", "gray"}};
    const char* const variants[] = {"--optimize", "--progressive", "--optimize --restart 4", "--progressive --restart 3",
                                    "--progressive --optimize --restart 1"};
    for (const Sampling& s : samplings) {
        const std::string encode = std::string(KELVOR_TOOL) + " jpeg-encode " + file("chart.ppm") + " ";
        sh(encode + file("base.jpg") + " --quality 80 " + s.option);
        sh("djpeg -pnm -outfile " + file("base_dj.pnm") + " " + file("base.jpg"));
        const Image reference = load("base_dj.pnm");
        for (const char* v : variants) {
            const std::string what = std::string(s.option) + " " + v;
            sh(encode + file("x.jpg") + " --quality 80 " + s.option + " " + v);
            sh("djpeg -pnm -outfile " + file("x_dj.pnm") + " " + file("x.jpg"));
            EXPECT_EQ(load("x_dj.pnm").samples8, reference.samples8) << what;
            if (*s.layout) {
                sh(std::string(KELVOR_TOOL) + " jpeg-decode " + file("x.jpg") + " " + file("x_k.pnm"));
                const auto d = tooltest::difference(load("x_dj.pnm"), load("x_k.pnm"));
                EXPECT_LE(d.maxDiff, decoderLimits(s.layout).maxDiff) << what;
                EXPECT_GE(d.psnr, decoderLimits(s.layout).minPsnr) << what;
            }
        }
    }
}

// PNG files with Netpbm's pngtopnm and pnmtopng: every sample kept both ways, for 8-bit gray and
// colour and 16-bit gray at odd sizes, whole and band by band, interlaced files too; an alpha
// channel is dropped with a warning.
TEST_F(Interop, PngFilesRoundTripWithNetpbm) {
    if (std::system("command -v pnmtopng >/dev/null 2>&1 && command -v pngtopnm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pnmtopng/pngtopnm not found (Debian package netpbm; scripts/test-interop.sh installs it)";
    if (std::system((std::string(KELVOR_TOOL) + " resize " + file("smooth.pgm") + " " + file("probe.png") +
                     " --scale 1 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "kelvor built without libpng";
    save("gray16.pgm", tooltest::randomImage(51, 29, 1, 3, 65535));
    for (const char* name : {"chart.ppm", "chart.pgm", "smooth.ppm", "gray16.pgm"}) {
        const std::string base = std::string(name).substr(0, std::string(name).find('.'));
        sh(std::string(KELVOR_TOOL) + " resize " + file(name) + " " + file(base + "_k.png") + " --scale 1");
        // In parentheses: the test's runner redirects the standard output of the whole line.
        sh("(pngtopnm " + file(base + "_k.png") + " > " + file(base + "_n.pnm") + ")");
        EXPECT_EQ(tooltest::readBytes(folder_->file(base + "_n.pnm")), tooltest::readBytes(folder_->file(name))) << name;
        sh("(pnmtopng " + file(name) + " > " + file(base + "_n.png") + ")");
        sh(std::string(KELVOR_TOOL) + " resize " + file(base + "_n.png") + " " + file(base + "_k.pnm") + " --scale 1");
        EXPECT_EQ(tooltest::readBytes(folder_->file(base + "_k.pnm")), tooltest::readBytes(folder_->file(name))) << name;
        // The same through threshold, which takes 8-bit rows a band at a time (--lt 0 keeps every
        // sample), from a plain and an interlaced file, and writes its PNG a band at a time.
        sh("(pnmtopng -interlace " + file(name) + " > " + file(base + "_i.png") + ")");
        for (const std::string& png : {base + "_n.png", base + "_i.png"}) {
            sh(std::string(KELVOR_TOOL) + " threshold " + file(png) + " " + file(base + "_t.pnm") + " --lt 0");
            EXPECT_EQ(tooltest::readBytes(folder_->file(base + "_t.pnm")), tooltest::readBytes(folder_->file(name))) << png;
        }
        sh(std::string(KELVOR_TOOL) + " threshold " + file(name) + " " + file(base + "_t.png") + " --lt 0");
        sh("(pngtopnm " + file(base + "_t.png") + " > " + file(base + "_tn.pnm") + ")");
        EXPECT_EQ(tooltest::readBytes(folder_->file(base + "_tn.pnm")), tooltest::readBytes(folder_->file(name))) << name;
    }
    sh("(ppmtopgm " + file("chart.ppm") + " > " + file("alpha.pgm") + ")");
    sh("(pnmtopng -alpha " + file("alpha.pgm") + " " + file("chart.ppm") + " > " + file("alpha.png") + ")");
    const tooltest::RunResult r = tooltest::run(*folder_, std::string(KELVOR_TOOL) + " resize " + file("alpha.png") +
                                                              " " + file("alpha_k.ppm") + " --scale 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("its transparency (alpha) is dropped"), std::string::npos) << r.err;
    EXPECT_EQ(tooltest::readBytes(folder_->file("alpha_k.ppm")), tooltest::readBytes(folder_->file("chart.ppm")));
}

TEST_F(Interop, CjpegFilesDecodeWithKelvor) {
    struct Case {
        const char* layout;
        const char* options;
    };
    const Case cases[] = {
        {"gray", "-grayscale -quality 75"},
        {"gray", "-grayscale -quality 95 -restart 1"},
        {"gray", "-grayscale -quality 50 -optimize"},
        {"gray", "-grayscale -quality 10"},  // 16-bit quantization tables (extended sequential)
        {"gray", "-grayscale -quality 100 -restart 7B"},
        {"420", "-quality 75"},
        {"420", "-quality 75 -restart 3B"},
        {"420", "-quality 85 -restart 1 -optimize"},
        {"420", "-quality 30 -baseline"},
        {"420", "-quality 90 -scans @scans.txt"},  // a scan per component, not interleaved
        {"422", "-quality 50 -sample 2x1"},
        {"440", "-quality 95 -sample 1x2"},
        {"444", "-quality 90 -sample 1x1"},
        {"444", "-quality 100 -sample 1x1 -restart 2"},
        {"444", "-quality 60 -rgb"},  // RGB components, no colour transform
    };
    tooltest::writeBytes(folder_->file("scans.txt"), tooltest::bytesOf("0;\n1;\n2;\n"));
    for (const char* source : {"chart", "smooth"}) {
        for (const Case& c : cases) {
            const bool gray = std::string(c.layout) == "gray";
            const std::string in = std::string(source) + (gray ? ".pgm" : ".ppm");
            std::string options = c.options;
            if (const size_t at = options.find("@scans.txt"); at != std::string::npos)
                options.replace(at, 10, file("scans.txt"));
            sh("cjpeg " + options + " -outfile " + file("c.jpg") + " " + file(in) + " 2>/dev/null");
            sh("djpeg -pnm -outfile " + file("c_dj.pnm") + " " + file("c.jpg"));
            sh(std::string(KELVOR_TOOL) + " jpeg-decode " + file("c.jpg") + " " + file("c_k.pnm") + " -q");
            const auto d = tooltest::difference(load("c_dj.pnm"), load("c_k.pnm"));
            const Limits lim = decoderLimits(c.layout == std::string("444") || gray ? c.layout : "sub");
            const std::string what = in + " " + c.options;
            EXPECT_LE(d.maxDiff, lim.maxDiff) << what;
            EXPECT_GE(d.psnr, lim.minPsnr) << what;
            std::printf("[interop] cjpeg file %-50s kelvor vs djpeg decode max %d, %.1f dB\n", what.c_str(), d.maxDiff,
                        d.psnr);
        }
    }
}

// Scan scripts for cjpeg -scans: successive approximation of DC and AC with bands split at
// different places, for colour and for grayscale; and spectral selection alone.
const char kColourScans[] =
    "0,1,2: 0-0, 0, 2;\n0: 1-5, 0, 1;\n0: 6-63, 0, 2;\n1: 1-63, 0, 0;\n2: 1-63, 0, 0;\n0: 6-63, 2, 1;\n"
    "0,1,2: 0-0, 2, 1;\n0,1,2: 0-0, 1, 0;\n0: 1-63, 1, 0;\n";
const char kGrayScans[] =
    "0: 0-0, 0, 1;\n0: 1-2, 0, 3;\n0: 3-63, 0, 3;\n0: 1-63, 3, 2;\n0: 1-63, 2, 1;\n0: 0-0, 1, 0;\n0: 1-63, 1, 0;\n";
const char kSpectralScans[] = "0: 0-0, 0, 0;\n1: 0-0, 0, 0;\n2: 0-0, 0, 0;\n0: 1-9, 0, 0;\n2: 1-63, 0, 0;\n"
                              "1: 1-63, 0, 0;\n0: 10-63, 0, 0;\n";

TEST_F(Interop, ProgressiveFilesDecodeLikeTheirSequentialTranscode) {
    if (std::system("command -v jpegtran >/dev/null 2>&1") != 0) GTEST_SKIP() << "jpegtran not found";
    struct Case {
        const char* layout;
        const char* options;
    };
    const Case cases[] = {
        {"gray", "-grayscale -progressive -quality 75"},
        {"gray", "-grayscale -progressive -quality 95 -restart 1"},
        {"gray", "-grayscale -quality 80 -scans @gray.txt"},
        {"gray", "-grayscale -quality 60 -scans @gray.txt -restart 3B"},
        {"420", "-progressive -quality 75"},
        {"420", "-progressive -quality 90 -restart 2"},
        {"420", "-quality 85 -scans @colour.txt"},
        {"420", "-quality 70 -scans @spectral.txt -restart 1"},
        {"422", "-progressive -quality 50 -sample 2x1"},
        {"444", "-progressive -quality 90 -sample 1x1"},
        {"444", "-quality 95 -sample 1x1 -scans @colour.txt -restart 5B"},
    };
    tooltest::writeBytes(folder_->file("colour.txt"), tooltest::bytesOf(kColourScans));
    tooltest::writeBytes(folder_->file("gray.txt"), tooltest::bytesOf(kGrayScans));
    tooltest::writeBytes(folder_->file("spectral.txt"), tooltest::bytesOf(kSpectralScans));
    const std::string kelvor = std::string(KELVOR_TOOL) + " jpeg-decode ";
    for (const char* source : {"chart", "smooth"}) {
        for (const Case& c : cases) {
            const bool gray = std::string(c.layout) == "gray";
            const std::string in = std::string(source) + (gray ? ".pgm" : ".ppm");
            std::string options = c.options;
            for (const char* script : {"@colour.txt", "@gray.txt", "@spectral.txt"})
                if (const size_t at = options.find(script); at != std::string::npos)
                    options.replace(at, std::string(script).size(), file(script + 1));
            sh("cjpeg " + options + " -outfile " + file("p.jpg") + " " + file(in) + " 2>/dev/null");
            sh("jpegtran -outfile " + file("s.jpg") + " " + file("p.jpg"));
            sh(kelvor + file("p.jpg") + " " + file("p_k.pnm"));
            sh(kelvor + file("s.jpg") + " " + file("s_k.pnm"));
            sh("djpeg -pnm -outfile " + file("p_dj.pnm") + " " + file("p.jpg"));
            const std::string what = in + " " + c.options;
            EXPECT_EQ(tooltest::readBytes(folder_->file("p_k.pnm")), tooltest::readBytes(folder_->file("s_k.pnm")))
                << what;
            const auto d = tooltest::difference(load("p_dj.pnm"), load("p_k.pnm"));
            const Limits lim = decoderLimits(c.layout == std::string("444") || gray ? c.layout : "sub");
            EXPECT_LE(d.maxDiff, lim.maxDiff) << what;
            EXPECT_GE(d.psnr, lim.minPsnr) << what;
            std::printf("[interop] progressive %-50s same as its transcode; kelvor vs djpeg max %d, %.1f dB\n",
                        what.c_str(), d.maxDiff, d.psnr);
        }
    }
    // The other way: kelvor's sequential files made progressive by jpegtran.
    for (const char* options : {"--quality 75", "--quality 90 --subsample --restart 3"}) {
        for (const char* in : {"chart.ppm", "smooth.pgm"}) {
            sh(std::string(KELVOR_TOOL) + " jpeg-encode " + file(in) + " " + file("k.jpg") + " " + options);
            sh("jpegtran -progressive -outfile " + file("kp.jpg") + " " + file("k.jpg"));
            sh(kelvor + file("k.jpg") + " " + file("k_k.pnm"));
            sh(kelvor + file("kp.jpg") + " " + file("kp_k.pnm"));
            EXPECT_EQ(tooltest::readBytes(folder_->file("k_k.pnm")), tooltest::readBytes(folder_->file("kp_k.pnm")))
                << in << " " << options;
        }
    }
}

}  // namespace
