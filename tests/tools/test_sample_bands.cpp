// threshold and stats over bands of rows: every band height, including ones that leave a short
// last band and ones taller than the image, gives what a plain per-sample loop over the whole
// image gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "cmd/sample_bands.h"
#include "tool_test_support.h"

namespace {

using kelvor::tool::ChannelStats;
using kelvor::tool::Image;
using kelvor::tool::RowSource;

// Hands out each band in a fresh buffer and spoils the one before, so a band used after the
// next request shows; checks that rows are asked for in order, none twice, none past the end.
class CheckedRows : public RowSource {
public:
    explicit CheckedRows(const Image& image) : image_(image) {}
    const uint8_t* rows(int32_t y0, int32_t count) override {
        EXPECT_EQ(y0, next_);
        EXPECT_GE(count, 1);
        EXPECT_LE(y0 + count, image_.height);
        next_ = y0 + count;
        if (!held_.empty()) std::fill(held_.back().begin(), held_.back().end(), uint8_t{0xA5});
        const size_t rowBytes = static_cast<size_t>(image_.width) * static_cast<size_t>(image_.channels);
        held_.emplace_back(image_.samples8.begin() + static_cast<ptrdiff_t>(rowBytes * static_cast<size_t>(y0)),
                           image_.samples8.begin() + static_cast<ptrdiff_t>(rowBytes * static_cast<size_t>(next_)));
        return held_.back().data();
    }
    int32_t next() const { return next_; }

private:
    const Image& image_;
    int32_t next_ = 0;
    std::vector<std::vector<uint8_t>> held_;
};

struct Shape {
    int32_t width, height, channels, maxval;
};
const Shape kShapes[] = {{13, 11, 1, 255}, {7, 9, 3, 255}, {1, 5, 1, 255}, {17, 1, 3, 255}, {5, 7, 1, 200},
                         {6, 13, 3, 77}};
const int32_t kBandRows[] = {1, 2, 3, 4, 5, 8, 1000};

TEST(SampleBands, ThresholdEqualsPerSampleClamp) {
    struct Levels {
        int64_t lt, gt;
    };
    const Levels kLevels[] = {{60, -1}, {-1, 150}, {40, 41}, {0, 255}, {90, 90}};
    uint32_t seed = 1;
    for (const Shape& s : kShapes) {
        const Image im = tooltest::randomImage(s.width, s.height, s.channels, seed++, s.maxval);
        for (const Levels& l : kLevels) {
            if (l.lt > s.maxval || l.gt > s.maxval) continue;
            std::vector<uint8_t> want = im.samples8;
            for (uint8_t& v : want) {
                if (l.lt >= 0 && v < l.lt) v = static_cast<uint8_t>(l.lt);
                if (l.gt >= 0 && v > l.gt) v = static_cast<uint8_t>(l.gt);
            }
            for (int32_t band : kBandRows) {
                SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << "x" << s.channels << " maxval "
                                                << s.maxval << " --lt " << l.lt << " --gt " << l.gt << ", bands of "
                                                << band);
                CheckedRows rows(im);
                std::vector<uint8_t> got;
                kelvor::tool::thresholdBands(im, rows, band, l.lt, l.gt, [&](const uint8_t* p, size_t n) {
                    got.insert(got.end(), p, p + n);
                });
                EXPECT_EQ(rows.next(), im.height);
                EXPECT_EQ(got, want);
            }
        }
    }
}

TEST(SampleBands, StatsEqualPerSampleCounts) {
    struct Query {
        std::vector<int32_t> levels;
        int64_t countLo, countHi;
    };
    const Query kQueries[] = {{{0, 64, 128, 192, 256}, 10, 20},
                              {{-5, 3, 200}, -1, -1},
                              {{100, 101}, 0, 255},
                              {{-40000, 0, 255, 70000}, 77, 77}};
    uint32_t seed = 100;
    for (const Shape& s : kShapes) {
        const Image im = tooltest::randomImage(s.width, s.height, s.channels, seed++, s.maxval);
        for (const Query& q : kQueries) {
            std::vector<ChannelStats> want(static_cast<size_t>(s.channels));
            for (int32_t c = 0; c < s.channels; ++c) {
                ChannelStats& w = want[static_cast<size_t>(c)];
                w.lo = 255;
                w.hi = 0;
                w.inRange = q.countLo >= 0 ? 0 : -1;
                w.counts.assign(q.levels.size() - 1, 0);
                for (size_t i = static_cast<size_t>(c); i < im.samples8.size(); i += static_cast<size_t>(s.channels)) {
                    const int32_t v = im.samples8[i];
                    w.lo = std::min(w.lo, v);
                    w.hi = std::max(w.hi, v);
                    if (q.countLo >= 0 && v >= q.countLo && v <= q.countHi) ++w.inRange;
                    for (size_t k = 0; k + 1 < q.levels.size(); ++k)
                        if (q.levels[k] <= v && v < q.levels[k + 1]) ++w.counts[k];
                }
            }
            for (int32_t band : kBandRows) {
                SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << "x" << s.channels << ", "
                                                << q.levels.size() << " levels, bands of " << band);
                CheckedRows rows(im);
                const std::vector<ChannelStats> got =
                    kelvor::tool::statsBands(im, rows, band, q.levels, q.countLo, q.countHi);
                EXPECT_EQ(rows.next(), im.height);
                ASSERT_EQ(got.size(), want.size());
                for (size_t c = 0; c < got.size(); ++c) {
                    EXPECT_EQ(got[c].lo, want[c].lo) << "channel " << c;
                    EXPECT_EQ(got[c].hi, want[c].hi) << "channel " << c;
                    EXPECT_EQ(got[c].inRange, want[c].inRange) << "channel " << c;
                    EXPECT_EQ(got[c].counts, want[c].counts) << "channel " << c;
                }
            }
        }
    }
}

TEST(SampleBands, BandsHoldAboutOneMebibyte) {
    EXPECT_EQ(kelvor::tool::bandRowsFor(32768), 32);
    EXPECT_EQ(kelvor::tool::bandRowsFor(3 * 6000), 58);
    EXPECT_EQ(kelvor::tool::bandRowsFor(size_t{3} << 24), 1);  // a row above the target: one row a band
}

}  // namespace
