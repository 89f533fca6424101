// bench_compare: times every case of the speed table through this library's exports and
// through the other library in the same run, prints both times and the ratio other/ours, then
// memcpy at 1920x1080 and 7680x4320, then the streaming operations at 7680x4320 as a fraction
// of the bandwidth of a memcpy that moves the same bytes. See bench/README.md.
#include <opencv2/core.hpp>

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "compare_case.h"
#include "compare_timer.h"

// libjpeg-turbo's version macro is a bare token sequence (2.1.5): make it a string.
#define COMPARE_STRING(x) COMPARE_STRING_(x)
// The # operator takes its argument unexpanded, so the outer macro has to expand it first. Used
// directly, this one would give the text LIBJPEG_TURBO_VERSION rather than the number.
#define COMPARE_STRING_(x) #x

namespace compare {
namespace {

struct Options {
    std::vector<std::string> filters;  // substrings of case names; empty: every case
    TimingOptions timing;
    bool table = true;
    bool bandwidth = true;
};

void usage() {
    std::printf(
        "usage: bench_compare [--filter TEXT]... [--reps N] [--min-ms MS] [--no-bandwidth] [--no-table]\n"
        "  --filter TEXT   only cases whose name contains TEXT (repeatable; e.g. --filter resize)\n"
        "  --reps N        repetitions per case, the median is printed (default 9)\n"
        "  --min-ms MS     minimum duration of one timed batch of calls (default 10)\n"
        "  --no-bandwidth  skip the 7680x4320 streaming section\n"
        "  --no-table      skip the 1920x1080 comparison table\n");
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances the loop's own index, so the loop does not look at the consumed value again. An
        // option that ends the command line without its value prints the usage and exits with 1.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                usage();
                std::exit(1);
            }
            return argv[++i];
        };
        // Text that is not a number reads as 0. Repetitions are then raised to 1, because the
        // median needs at least one sample; a minimum of 0 ms accepts a batch of one call.
        if (a == "--filter") o.filters.push_back(value());
        else if (a == "--reps") o.timing.repetitions = std::max(1, std::atoi(value()));
        else if (a == "--min-ms") o.timing.minBatchMs = std::atof(value());
        else if (a == "--no-bandwidth") o.bandwidth = false;
        else if (a == "--no-table") o.table = false;
        else {
            usage();
            // Asking for help is a success; an unknown argument is an error. A failed library call
            // exits with 2 instead.
            std::exit(a == "--help" || a == "-h" ? 0 : 1);
        }
    }
    return o;
}

// One matching filter is enough, and case matters: "8u" picks both "copy 8u" and "fill"-free names
// such as "replicate border 8u".
bool selected(const Options& o, const std::string& name) {
    if (o.filters.empty()) return true;
    for (const std::string& f : o.filters)
        if (name.find(f) != std::string::npos) return true;
    return false;
}

std::string cpuName() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    // rfind from position 0 is a prefix test. The first match is enough, as the file repeats the
    // line per logical processor; the 2 skips the colon and the space after it. An unreadable file
    // or a missing line leads to the fallback text.
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown processor";
}

// Milliseconds of a memcpy of `bytes` bytes between two touched, 64-byte aligned buffers.
double memcpyMs(size_t bytes, const TimingOptions& timing) {
    // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes become 128. Only
    // `bytes` are copied and timed.
    const size_t rounded = (bytes + 63) / 64 * 64;
    auto* a = static_cast<unsigned char*>(std::aligned_alloc(64, rounded));
    auto* b = static_cast<unsigned char*>(std::aligned_alloc(64, rounded));
    // Writing both buffers maps their pages now; otherwise the first copy would also pay for page
    // faults.
    std::memset(a, 1, rounded);
    std::memset(b, 2, rounded);
    const double ms = timeOne(
        [&] {
            std::memcpy(b, a, bytes);
            asm volatile("" ::: "memory");
        },
        timing);
    std::free(a);
    std::free(b);
    return ms;
}

// Decimal gigabytes: 4,147,200 bytes in 0.5 ms is 8.3 GB/s.
double gbPerSecond(double bytes, double ms) { return bytes / (ms * 1e6); }

void runTable(const std::vector<CaseDef>& cases, const Options& o) {
    const ImageSize size{1920, 1080};
    std::printf("\n1920x1080, one thread, median ms per call\n");
    std::printf("%-44s %9s %9s %10s  %s\n", "case", "ours ms", "other ms", "other/ours", "other library call");
    std::vector<std::string> below;
    for (const CaseDef& c : cases) {
        if (!selected(o, c.name)) continue;
        // Buffers are built only for selected cases and released at the end of the iteration, so
        // one case's images are in memory at a time.
        const CaseRun run = c.make(size);
        const PairTiming t = timePair(run.ours, run.theirs, o.timing);
        // Above 1 means ours is faster: 0.4 ms against 1.0 ms gives 2.50.
        const double ratio = t.theirsMs / t.oursMs;
        std::printf("%-44s %9.3f %9.3f %10.2f  %s\n", c.name.c_str(), t.oursMs, t.theirsMs, ratio,
                    c.baseline.c_str());
        std::fflush(stdout);
        // The unrounded ratio decides, so 0.999 prints as 1.00 and is still listed. The list is
        // informative and does not change the exit status.
        if (ratio < 1.0) below.push_back(c.name);
    }
    std::printf("cases below 1.0: %zu\n", below.size());
    for (const std::string& n : below) std::printf("  %s\n", n.c_str());
}

// These reference lines ignore the name filters. One byte per pixel is copied, so the larger size
// copies 33.18 MB, and the rate counts it twice, as read and as written.
void runMemcpyLines(const Options& o) {
    std::printf("\nmemcpy (bytes read plus written per second)\n");
    for (const ImageSize s : {ImageSize{1920, 1080}, ImageSize{7680, 4320}}) {
        const size_t bytes = size_t(s.width) * size_t(s.height);
        const double ms = memcpyMs(bytes, o.timing);
        std::printf("memcpy %dx%d 8u (%.2f MB copied) %9.3f ms %8.1f GB/s\n", s.width, s.height, double(bytes) / 1e6,
                    ms, gbPerSecond(2.0 * double(bytes), ms));
    }
}

void runBandwidth(const std::vector<CaseDef>& cases, const Options& o) {
    const ImageSize size{7680, 4320};
    std::printf("\n7680x4320 streaming operations, one thread: bandwidth against a memcpy moving the same bytes\n");
    std::printf("%-44s %9s %9s %8s %12s %9s %9s\n", "case", "ours ms", "MB moved", "GB/s", "memcpy GB/s", "fraction",
                "other ms");
    // Cases with equal traffic share one measurement: the 32f fill and the channel extraction both
    // move 4 bytes per pixel and so use the 66,355,200-byte copy.
    std::map<size_t, double> memcpyGbps;  // by bytes copied
    std::vector<std::string> below;
    for (const CaseDef& c : cases) {
        // A streaming case must set a nonzero bytesMoved, since both its rate and the size of its
        // memcpy come from it.
        if (!c.streaming || !selected(o, c.name)) continue;
        // Declared outside the block so that the figures outlive the run, whose large buffers are
        // freed before memcpyMs allocates its own.
        double moved, ours, theirs;
        {
            const CaseRun run = c.make(size);
            const PairTiming t = timePair(run.ours, run.theirs, o.timing);
            moved = run.bytesMoved;
            ours = t.oursMs;
            theirs = t.theirsMs;
        }
        // A memcpy of N bytes moves 2N, so half the traffic is copied: the 8u copy moves
        // 66,355,200 bytes and is held against a copy of 33,177,600.
        const size_t copied = size_t(moved / 2);
        if (!memcpyGbps.count(copied)) memcpyGbps[copied] = gbPerSecond(2.0 * double(copied), memcpyMs(copied, o.timing));
        const double gbps = gbPerSecond(moved, ours);
        const double fraction = gbps / memcpyGbps[copied];
        std::printf("%-44s %9.3f %9.1f %8.1f %12.1f %9.2f %9.3f\n", c.name.c_str(), ours, moved / 1e6, gbps,
                    memcpyGbps[copied], fraction, theirs);
        std::fflush(stdout);
        // As in the table, the unrounded value decides: 0.797 prints as 0.80 and is listed.
        if (fraction < 0.8) below.push_back(c.name);
    }
    std::printf("streaming cases below 0.8 of memcpy: %zu\n", below.size());
    for (const std::string& n : below) std::printf("  %s\n", n.c_str());
}

}  // namespace
}  // namespace compare

int main(int argc, char** argv) {
    using namespace compare;
    const Options o = parse(argc, argv);
    // Has to come before any timed OpenCV call, so that the peer also runs on one thread as the
    // headings state; the banner then prints the resulting count.
    cv::setNumThreads(1);
    std::printf("bench_compare: %s\n", cpuName().c_str());
    std::printf("other libraries: OpenCV %s (threads %d, optimized %d), libjpeg-turbo %s\n", CV_VERSION,
                cv::getNumThreads(), int(cv::useOptimized()), COMPARE_STRING(LIBJPEG_TURBO_VERSION));
    std::printf("timing: median of %d repetitions, batches of at least %.0f ms\n", o.timing.repetitions,
                o.timing.minBatchMs);

    // The order of these calls is the order of the printed rows. Registering stores only names and
    // factories; images are created later, when a section calls make.
    std::vector<CaseDef> cases;
    addMemoryCases(cases);
    addArithCases(cases);
    addConvertCases(cases);
    addStatsCases(cases);
    addFilterCases(cases);
    addResizeCases(cases);
    addJpegCases(cases);

    if (o.table) runTable(cases, o);
    // --no-bandwidth also drops the plain memcpy lines.
    if (o.bandwidth) {
        runMemcpyLines(o);
        runBandwidth(cases, o);
    }
    return 0;
}
