// Replays fuzz inputs without libFuzzer: every file named on the command line, or every file in a
// directory named there, goes through LLVMFuzzerTestOneInput once. The normal test build runs it
// over fuzz/corpus, so every committed input (the seeds and the inputs of past findings) is
// checked on every build, with the sanitizers when the build has them.
//
// --seconds=N additionally keeps mutating the inputs (random byte changes, insertions, deletions
// and the values the harness treats specially) for N seconds. That is a plain random search
// without coverage guidance; it exists for compilers without libFuzzer, whose builds may contain
// code that clang's build does not (the load-time AVX2 versions are built by GCC only).
// --seed=S fixes its random sequence. When a mutated input finds something, it is written to the
// file given by --artifact=PATH (default fuzz-replay-finding in the current directory) before the
// process ends, so it can be replayed and turned into a regression input.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz_report.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define KELVOR_REPLAY_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KELVOR_REPLAY_SANITIZED 1
#endif
#ifdef KELVOR_REPLAY_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

// The input being run, and where it goes when it finds something.
const Bytes* g_current = nullptr;
std::string g_artifact = "fuzz-replay-finding";

void saveCurrent() {
    if (!g_current) return;
    if (std::FILE* f = std::fopen(g_artifact.c_str(), "wb")) {
        std::fwrite(g_current->data(), 1, g_current->size(), f);
        std::fclose(f);
        std::fprintf(stderr, "input written to %s\n", g_artifact.c_str());
    }
}

void run(const Bytes& b) {
    g_current = &b;
    LLVMFuzzerTestOneInput(b.data(), b.size());
    g_current = nullptr;
}

bool readFile(const std::filesystem::path& file, std::vector<Bytes>* out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
        return false;
    }
    out->emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return true;
}

// One to four edits; the first byte (the export) changes only rarely.
Bytes mutate(const Bytes& input, std::mt19937_64& rng) {
    static constexpr uint8_t kSpecial[] = {0x00, 0xFF, 0x7F, 0x80, 0xC0, 0xE0, 0xE4, 0xE8, 0xF0, 0xF8, 0x01};
    Bytes b = input.empty() ? Bytes{0} : input;
    const int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        const size_t at = b.size() > 1 && rng() % 16 != 0 ? 1 + rng() % (b.size() - 1) : rng() % b.size();
        switch (rng() % 5) {
        case 0: b[at] = uint8_t(rng()); break;
        case 1: b[at] = kSpecial[rng() % std::size(kSpecial)]; break;
        case 2: b[at] ^= uint8_t(1u << (rng() % 8)); break;
        case 3: if (b.size() < 512) b.insert(b.begin() + std::ptrdiff_t(at), uint8_t(rng())); break;
        default: if (b.size() > 1 && at > 0) b.erase(b.begin() + std::ptrdiff_t(at)); break;
        }
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 0;
    uint64_t seed = 1;
    std::vector<Bytes> inputs;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--seconds=", 0) == 0) {
            seconds = std::atof(arg.c_str() + 10);
        } else if (arg.rfind("--artifact=", 0) == 0) {
            g_artifact = arg.substr(11);
        } else if (arg.rfind("--seed=", 0) == 0) {
            seed = std::strtoull(arg.c_str() + 7, nullptr, 10);
        } else if (std::filesystem::is_directory(arg)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& f : files) ok = readFile(f, &inputs) && ok;
        } else {
            ok = readFile(arg, &inputs) && ok;
        }
    }
    fuzz::setFindingHook(saveCurrent);
#ifdef KELVOR_REPLAY_SANITIZED
    __sanitizer_set_death_callback(saveCurrent);
#endif
    for (const Bytes& b : inputs) run(b);
    std::printf("replayed %zu inputs\n", inputs.size());

    if (seconds > 0 && !inputs.empty()) {
        std::mt19937_64 rng(seed);
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        uint64_t runs = 0;
        while (std::chrono::steady_clock::now() < end) {
            for (int k = 0; k < 256; ++k, ++runs) {
                run(mutate(inputs[rng() % inputs.size()], rng));
            }
        }
        std::printf("ran %llu mutated inputs (seed %llu)\n", (unsigned long long)runs, (unsigned long long)seed);
    }
    return ok && !inputs.empty() ? 0 : 1;
}
