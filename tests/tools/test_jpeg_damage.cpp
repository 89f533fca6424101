// Damaged files: every truncation and many byte changes of small valid files must either
// decode or fail with ToolError; never crash or read outside the buffer (the sanitizer build
// runs these too). The buffers are exact-size heap copies, so a read past the end is caught.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "common/tool_error.h"
#include "jpeg/jpeg_codec.h"
#include "tool_test_support.h"

namespace {

using namespace kelvor::tool;

enum class Outcome { Refused, Damaged, Clean };

// Decodes a copy of `bytes` in a block of exactly that size.
Outcome decodeOutcome(const std::vector<uint8_t>& bytes) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    DecodeLimits limits;
    limits.maxPixels = 1 << 20;
    try {
        const DecodedJpeg d = decodeJpeg(exact.get(), bytes.size(), limits);
        EXPECT_EQ(d.image.samples8.size(), d.image.sampleCount());
        EXPECT_EQ(d.damaged, !d.warnings.empty() && d.warnings.front().find("end-of-image") == std::string::npos);
        return d.damaged ? Outcome::Damaged : Outcome::Clean;
    } catch (const ToolError&) {
        return Outcome::Refused;
    }
}

bool tryDecode(const std::vector<uint8_t>& bytes) { return decodeOutcome(bytes) != Outcome::Refused; }

std::vector<std::vector<uint8_t>> sampleFiles() {
    return {encodeJpeg(tooltest::smoothImage(37, 21, 3), {70, 2, true}),
            encodeJpeg(tooltest::smoothImage(20, 9, 1), {90, 0, false}),
            encodeJpeg(tooltest::randomImage(16, 16, 3, 4), {50, 1, false})};
}

// A cut before the scan's data refuses the file; a cut inside them gives a damaged image; the
// file without its end-of-image marker decodes cleanly (with a warning).
TEST(Damage, EveryTruncation) {
    for (const auto& file : sampleFiles()) {
        ASSERT_EQ(decodeOutcome(file), Outcome::Clean);
        size_t dataStart = 0;
        for (size_t i = 0; i + 3 < file.size() && !dataStart; ++i)
            if (file[i] == 0xFF && file[i + 1] == 0xDA) dataStart = i + 2 + (file[i + 2] << 8 | file[i + 3]);
        ASSERT_GT(dataStart, 0u);
        for (size_t n = 0; n < file.size(); ++n) {
            const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(n));
            const Outcome o = decodeOutcome(cut);
            if (n < dataStart) {
                EXPECT_EQ(o, Outcome::Refused) << n;
            } else if (n + 2 < file.size()) {
                EXPECT_EQ(o, Outcome::Damaged) << n;
            } else if (n + 2 == file.size()) {
                EXPECT_EQ(o, Outcome::Clean) << n;
            }
        }
    }
}

TEST(Damage, ByteChanges) {
    std::mt19937 rng(77);
    for (const auto& file : sampleFiles()) {
        for (size_t i = 0; i < file.size(); ++i) {
            for (uint8_t v : {uint8_t(0x00), uint8_t(0xFF), uint8_t(file[i] ^ (1u << (rng() % 8))), uint8_t(rng())}) {
                std::vector<uint8_t> bad = file;
                bad[i] = v;
                tryDecode(bad);
            }
        }
    }
}

TEST(Damage, RandomSpansAndSplices) {
    std::mt19937 rng(78);
    const auto files = sampleFiles();
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bad = files[rng() % files.size()];
        const size_t at = rng() % bad.size();
        const size_t len = 1 + rng() % 16;
        switch (rng() % 3) {
        case 0:  // overwrite a span
            for (size_t k = at; k < std::min(bad.size(), at + len); ++k) bad[k] = static_cast<uint8_t>(rng());
            break;
        case 1:  // delete a span
            bad.erase(bad.begin() + static_cast<ptrdiff_t>(at),
                      bad.begin() + static_cast<ptrdiff_t>(std::min(bad.size(), at + len)));
            break;
        default:  // insert bytes
            for (size_t k = 0; k < len; ++k) bad.insert(bad.begin() + static_cast<ptrdiff_t>(at), static_cast<uint8_t>(rng()));
        }
        tryDecode(bad);
    }
}

}  // namespace
