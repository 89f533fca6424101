// Helpers of the tool tests: images from bytes, seeded random images, PSNR and differences,
// temporary folders and running the kelvor executable.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "image/image.h"

namespace tooltest {

inline std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The engine and its sequence are fixed by the C++ standard, but the distribution's mapping is
// not. A seed therefore repeats the same image within one build, while another standard library
// may give other samples, so tests should not hard-code them.
inline kelvor::tool::Image randomImage(int32_t width, int32_t height, int32_t channels, uint32_t seed,
                                       int32_t maxval = 255) {
    kelvor::tool::Image im;
    im.width = width;
    im.height = height;
    im.channels = channels;
    im.maxval = maxval;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> d(0, maxval);
    // Width, height, channels and maxval must be set by now, because is16() and sampleCount() have
    // only the image's own fields to go by. One sample vector is filled and the other stays empty.
    if (im.is16()) {
        im.samples16.resize(im.sampleCount());
        for (auto& v : im.samples16) v = static_cast<uint16_t>(d(rng));
    } else {
        im.samples8.resize(im.sampleCount());
        for (auto& v : im.samples8) v = static_cast<uint8_t>(d(rng));
    }
    return im;
}

// A smooth image (gradients and a few soft shapes), like a photograph rather than noise.
inline kelvor::tool::Image smoothImage(int32_t width, int32_t height, int32_t channels) {
    kelvor::tool::Image im;
    im.width = width;
    im.height = height;
    im.channels = channels;
    im.samples8.resize(im.sampleCount());
    size_t i = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < channels; ++c) {
                // The amplitudes add up to 125, so values stay between 3 and 253 and the clamp
                // below matters only if they are raised. The first sample is 128 + 0 + 50 + 0 =
                // 178. The terms in c shift the waves, so channels differ.
                const double v = 128 + 60 * std::sin(x * 0.05 + c) + 50 * std::cos(y * 0.07 - c * 0.5) +
                                 15 * std::sin((x + y) * 0.3);
                im.samples8[i++] = static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v))));
            }
    return im;
}

struct Difference {
    int32_t maxDiff = 0;
    double psnr = 0;  // infinity when equal
};

inline Difference difference(const kelvor::tool::Image& a, const kelvor::tool::Image& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.channels, b.channels);
    Difference d;
    // Without comparable 8-bit samples the result keeps psnr 0, which fails a lower bound on PSNR.
    // Here maxDiff 0 means "not compared"; images that are really equal give maxDiff 0 with
    // infinite psnr.
    if (a.samples8.size() != b.samples8.size() || a.samples8.empty()) return d;
    double squares = 0;
    for (size_t i = 0; i < a.samples8.size(); ++i) {
        const int32_t e = std::abs(int32_t{a.samples8[i]} - int32_t{b.samples8[i]});
        d.maxDiff = std::max(d.maxDiff, e);
        squares += double(e) * e;
    }
    const double mse = squares / double(a.samples8.size());
    // When every sample is off by one, mse is 1 and the result about 48.1 dB.
    d.psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : INFINITY;
    return d;
}

inline long processId() {
#ifdef _WIN32
    return long(::_getpid());
#else
    return long(::getpid());
#endif
}

// A fresh folder under the test temporary directory, removed at the end of its scope.
class TempFolder {
public:
    explicit TempFolder(const std::string& name) {
        // The process id separates test programs running at once, and the counter separates
        // folders of the same name within one program.
        static int counter = 0;
        path_ = std::filesystem::path(::testing::TempDir()) /
                ("kelvor-" + name + "-" + std::to_string(processId()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    // The object owns its folder, so pass it by reference as run() does: a copy would delete the
    // folder when it dies. The error_code overload keeps a failed removal from throwing out of the
    // destructor.
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // The extra parentheses stop this from being parsed as a function declaration. A file that
    // cannot be opened gives an empty vector.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct RunResult {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs a shell command line with standard output and error captured in files of `folder`.
inline RunResult run(const TempFolder& folder, const std::string& commandLine) {
    const std::string outFile = folder.file("stdout.txt"), errFile = folder.file("stderr.txt");
    // The redirections follow the whole text, so in a line of several commands they apply to the
    // last one. Each run in the same folder overwrites both files.
    const int raw = std::system((commandLine + " >" + outFile + " 2>" + errFile).c_str());
    RunResult r;
#ifdef _WIN32
    if (raw != -1) r.status = raw;  // the command's exit code itself
#else
    // Here system() returns a wait status, not the exit code: exit code 3 typically arrives as 768
    // and must be unpacked.
    if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
#endif
    const auto text = [](const std::string& p) {
        const std::vector<uint8_t> b = readBytes(p);
        return std::string(b.begin(), b.end());
    };
    r.out = text(outFile);
    r.err = text(errFile);
    return r;
}

// A POSIX shell takes everything between single quotes literally, so s must not contain one
// itself.
inline std::string quote(const std::string& s) { return "'" + s + "'"; }

}  // namespace tooltest
