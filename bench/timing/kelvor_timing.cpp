// kelvor_timing: times a fixed list of calls of the shipped library at 1920x1080 (one thread,
// the median of several runs of each), and prints a table of output hashes over a fixed set of
// deterministic calls of all 42 exports. Plain C++ over the public header, so it builds with
// every tool chain of the project; scripts/bench-targets.sh runs it on every build and compares.
//
//   kelvor_timing                 both tables
//   kelvor_timing --time          the times only      (--reps N, --size WxH, --filter TEXT)
//   kelvor_timing --hashes        the hash table only
//   kelvor_timing --check FILE    the hash table against FILE; exit status 1 on any difference
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "timing_support.h"

namespace {

// The export names, for the check that the hash table covers every one.
constexpr const char* kExportNames[] = {
#define NUQI_EXPORT(row, ordinal, name, generic) #name,
#include "frame/exports.inc"
#undef NUQI_EXPORT
};

struct Options {
    bool time = true, hashes = true;
    std::string check;
    int reps = 11;
    int32_t width = 1920, height = 1080;
    std::vector<std::string> filters;
};

[[noreturn]] void usage(int status) {
    std::fprintf(status ? stderr : stdout,
                 "usage: kelvor_timing [--time | --hashes | --check FILE] [--reps N] [--size WxH] [--filter TEXT]...\n");
    std::exit(status);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(2);
            return argv[++i];
        };
        if (a == "--time") o.hashes = false;
        else if (a == "--hashes") o.time = false;
        else if (a == "--check") o.check = value(), o.time = false, o.hashes = false;
        else if (a == "--reps") o.reps = std::max(1, std::atoi(value().c_str()));
        else if (a == "--size") {
            const std::string v = value();
            if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 16 || o.height < 16) usage(2);
        } else if (a == "--filter") o.filters.push_back(value());
        else usage(a == "--help" || a == "-h" ? 0 : 2);
    }
    return o;
}

bool selected(const Options& o, const std::string& name) {
    if (o.filters.empty()) return true;
    for (const std::string& f : o.filters)
        if (name.find(f) != std::string::npos) return true;
    return false;
}

double milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// One untimed run first (first touch of the destination pages, tables in cache), then `reps`
// timed runs; the median is the figure, the minimum shows the noise.
void printTimes(const Options& o) {
    std::printf("# times at %dx%d, one thread, median of %d runs (ms)\n", int(o.width), int(o.height), o.reps);
    for (timing::TimedCall& call : timing::timedCalls(o.width, o.height)) {
        if (!selected(o, call.name)) continue;
        if (call.restore) call.restore();
        call.run();
        std::vector<double> ms;
        for (int r = 0; r < o.reps; ++r) {
            if (call.restore) call.restore();
            const auto start = std::chrono::steady_clock::now();
            call.run();
            ms.push_back(milliseconds(std::chrono::steady_clock::now() - start));
        }
        std::sort(ms.begin(), ms.end());
        std::printf("time %s: %.4f (min %.4f)\n", call.name.c_str(), ms[ms.size() / 2], ms.front());
        std::fflush(stdout);
    }
}

std::string hex64(uint64_t v) {
    char text[17];
    for (int i = 15; i >= 0; --i, v >>= 4) text[i] = "0123456789abcdef"[v & 15];
    text[16] = 0;
    return text;
}

// The table's lines, and a closing line that says how many exports it covers (a call's name
// starts with the export it calls).
std::vector<std::string> hashLines() {
    std::vector<std::string> lines;
    std::set<std::string> covered;
    for (const timing::HashedCall& call : timing::hashedCalls()) {
        timing::Hash h;
        call.run(h);
        lines.push_back("hash " + call.name + ": " + hex64(h.value()));
        covered.insert(call.name.substr(0, call.name.find(' ')));
    }
    int count = 0;
    for (const char* name : kExportNames) {
        if (covered.count(name)) ++count;
        else lines.push_back(std::string("missing ") + name);
    }
    lines.push_back("exports covered: " + std::to_string(count) + " of " +
                    std::to_string(sizeof kExportNames / sizeof kExportNames[0]));
    return lines;
}

int checkAgainst(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "kelvor_timing: cannot read %s\n", path.c_str());
        return 2;
    }
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') expected.push_back(line);
    }
    const std::vector<std::string> got = hashLines();
    const std::set<std::string> expectedSet(expected.begin(), expected.end()), gotSet(got.begin(), got.end());
    int differences = 0;
    for (const std::string& line : got)
        if (!expectedSet.count(line)) std::printf("computed, not expected: %s\n", line.c_str()), ++differences;
    for (const std::string& line : expected)
        if (!gotSet.count(line)) std::printf("expected, not computed: %s\n", line.c_str()), ++differences;
    std::printf("%d lines computed, %d expected, %d differing\n", int(got.size()), int(expected.size()), differences);
    return differences == 0 && got.size() == expected.size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    if (!o.check.empty()) return checkAgainst(o.check);
    if (o.hashes) {
        std::printf("# output hashes (FNV-1a 64 of each call's status and outputs)\n");
        for (const std::string& line : hashLines()) std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    if (o.time) printTimes(o);
    return 0;
}
