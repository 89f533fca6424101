// Writes the starting corpora of the two fuzz targets: small Netpbm files of every depth, JPEG
// files of the tool's encoder in every layout it writes (grayscale, 4:4:4, 4:2:0, with and
// without restart markers), and progressive files of the tests' coefficient writer (every scan
// kind, end-of-band runs, restarts). Usage: fuzz_tool_seeds PNM_DIR JPEG_DIR
#include <cstdio>
#include <string>

#include "coefficient_writer.h"
#include "image/pnm.h"
#include "image/test_chart.h"
#include "jpeg/jpeg_codec.h"

namespace {

// Every file goes through save, which turns a failed open, write or close into false. main gathers
// these results in one flag, so a failure does not stop the later files and shows only in the exit
// status: 1 for a failed write, 2 for a wrong argument count. Both directories must exist
// beforehand, as fopen creates none. All inputs are fixed constants.
bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may show only here. fclose stands before ok
    // so that it runs even after a short write.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_tool_seeds PNM_DIR JPEG_DIR\n");
        return 2;
    }
    using namespace kelvor::tool;
    const std::string pnm = argv[1], jpeg = argv[2];
    bool ok = true;
    int n = 0;
    // The 16-bit charts are gray because parsePnm rejects 16-bit PPM. Maxval 100 reaches its check
    // of sample values, which maxval 255 skips.
    const struct {
        int w, h, maxval;
        bool colour;
    } charts[] = {{1, 1, 255, false}, {5, 3, 255, true}, {16, 9, 255, false}, {7, 7, 4095, false},
                  {3, 2, 65535, false}, {9, 4, 100, true}};
    for (const auto& c : charts)
        ok &= save(pnm + "/seed" + std::to_string(n++) + ".pnm", encodePnm(makeTestChart(c.w, c.h, c.maxval, c.colour)));
    // encodePnm writes no comments, so this one is spelled out by hand: the four letters are the
    // 2x2 raster.
    const std::string commented = "P5\n# comment\n2 2\n# another\n255\nabcd";
    ok &= save(pnm + "/comment.pgm", std::vector<uint8_t>(commented.begin(), commented.end()));

    n = 0;
    const struct {
        int w, h;
        bool colour;
        EncodeOptions options;
    } files[] = {{8, 8, false, {75, 0, false}},  {17, 9, false, {90, 2, false}}, {16, 16, true, {50, 0, false}},
                 {21, 13, true, {75, 3, true}},   {1, 1, true, {95, 0, true}},    {40, 24, true, {30, 1, false}}};
    for (const auto& f : files)
        ok &= save(jpeg + "/seed" + std::to_string(n++) + ".jpg",
                   encodeJpeg(makeTestChart(f.w, f.h, 255, f.colour), f.options));
    // Progressive: DC first and refined, AC bands first and refined, for gray and 4:2:0.
    using tooltest::ScanScript;
    // Order matters: coefficients 1 to 5 start two bits short, and the 2-to-1 refinement brings
    // them level with 6 to 63 before the last scan refines both bands together.
    const std::vector<ScanScript> grayScans = {{{0}, 0, 0, 0, 1}, {{0}, 1, 5, 0, 2},  {{0}, 6, 63, 0, 1},
                                               {{0}, 1, 5, 2, 1}, {{0}, 0, 0, 1, 0},  {{0}, 1, 63, 1, 0}};
    // Only the DC scans interleave components, since progressive JPEG allows one component per AC
    // scan.
    const std::vector<ScanScript> colourScans = {{{0, 1, 2}, 0, 0, 0, 1}, {{0}, 1, 63, 0, 1}, {{1}, 1, 63, 0, 0},
                                                 {{2}, 1, 63, 0, 0},      {{0, 1, 2}, 0, 0, 1, 0}, {{0}, 1, 63, 1, 0}};
    int p = 0;
    // p runs on across both passes: files 0 and 1 have no restarts, 2 and 3 do.
    for (const int restart : {0, 2}) {
        tooltest::CoefficientImage gray(13, 9, {{1, 1, 1}});
        tooltest::CoefficientImage colour(21, 17, {{1, 2, 2}, {2, 1, 1}, {3, 1, 1}});
        for (tooltest::CoefficientImage* im : {&gray, &colour}) {
            uint32_t v = 12345;
            for (auto& c : im->components)
                for (size_t i = 0; i < c.coefficients.size(); ++i) {
                    v = v * 1103515245u + 12345u;
                    // The first six of each 64 are always set, the others about once in sixteen,
                    // which leaves zero runs between values of -30 to 30.
                    if (i % 64 < 6 || (v >> 28) == 0) c.coefficients[i] = static_cast<int16_t>(int((v >> 16) % 61) - 30);
                }
            tooltest::CoefficientWriter w(*im);
            ok &= save(jpeg + "/progressive" + std::to_string(p++) + ".jpg",
                       w.write(im == &gray ? grayScans : colourScans, restart));
        }
    }
    if (!ok) {
        std::fprintf(stderr, "fuzz_tool_seeds: cannot write the seeds\n");
        return 1;
    }
    return 0;
}
