// threshold and stats over bands of rows: every band height, including ones that leave a short
// last band and ones taller than the image, gives what a plain per-sample loop over the whole
// image gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
template <typename T>
class CheckedRows : public kelvor::tool::SampleRows<T> {
public:
    // Keeps only a reference, so the image must outlive this object. Reading starts at row 0 and
    // cannot be rewound, which is why every run below builds a new one.
    explicit CheckedRows(const Image& image) : image_(image) {}
    // The returned pointer holds good values only until the next call. The checks are EXPECTs, so
    // a bad request is recorded as a failure but does not stop the read that follows.
    const T* rows(int32_t y0, int32_t count) override {
        EXPECT_EQ(y0, next_);
        EXPECT_GE(count, 1);
        EXPECT_LE(y0 + count, image_.height);
        next_ = y0 + count;
        // The earlier buffer is overwritten but stays allocated, so a late read through an old
        // pointer yields 0xA5 samples and a wrong result, not an access to freed memory.
        if (!held_.empty()) std::fill(held_.back().begin(), held_.back().end(), T{0xA5});
        const size_t rowSamples = static_cast<size_t>(image_.width) * static_cast<size_t>(image_.channels);
        const T* all;
        // The branch has to be settled at compile time: the two sample vectors have different
        // element types, and only one of them converts to const T*.
        if constexpr (sizeof(T) == 1) {
            all = image_.samples8.data();
        } else {
            all = image_.samples16.data();
        }
        // Growing the outer vector moves the inner ones without relocating their elements, so
        // pointers handed out earlier still point at the spoiled storage.
        held_.emplace_back(all + rowSamples * static_cast<size_t>(y0), all + rowSamples * static_cast<size_t>(next_));
        return held_.back().data();
    }
    // The row after the last one handed out. A run that consumed the whole image leaves it equal
    // to the height, so the tests compare the two to catch rows that were never requested.
    int32_t next() const { return next_; }

private:
    const Image& image_;
    int32_t next_ = 0;
    std::vector<std::vector<T>> held_;
};

struct Shape {
    int32_t width, height, channels, maxval;
};
// Includes a single column, a single row, three interleaved channels and maxvals below 255.
const Shape kShapes[] = {{13, 11, 1, 255}, {7, 9, 3, 255}, {1, 5, 1, 255}, {17, 1, 3, 255}, {5, 7, 1, 200},
                         {6, 13, 3, 77}};
// With 11 rows, a band of 4 splits as 4, 4, 3 and a band of 5 as 5, 5, 1. 1000 exceeds the height
// of every shape in both tables, so the image arrives as one band.
const int32_t kBandRows[] = {1, 2, 3, 4, 5, 8, 1000};

TEST(SampleBands, ThresholdEqualsPerSampleClamp) {
    struct Levels {
        int64_t lt, gt;
    };
    // A negative level switches that side off. {0, 255} leaves every sample alone, {40, 41}
    // squeezes all samples onto two values and {90, 90} onto one.
    const Levels kLevels[] = {{60, -1}, {-1, 150}, {40, 41}, {0, 255}, {90, 90}};
    uint32_t seed = 1;
    for (const Shape& s : kShapes) {
        const Image im = tooltest::randomImage(s.width, s.height, s.channels, seed++, s.maxval);
        for (const Levels& l : kLevels) {
            // Levels above the maxval are not tried. At maxval 77 only {60, -1} and {40, 41}
            // remain; the -1 of a disabled side always passes.
            if (l.lt > s.maxval || l.gt > s.maxval) continue;
            std::vector<uint8_t> want = im.samples8;
            for (uint8_t& v : want) {
                // Wherever both levels are set, lt is no greater than gt, so the second clamp
                // cannot undo the first.
                if (l.lt >= 0 && v < l.lt) v = static_cast<uint8_t>(l.lt);
                if (l.gt >= 0 && v > l.gt) v = static_cast<uint8_t>(l.gt);
            }
            for (int32_t band : kBandRows) {
                SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << "x" << s.channels << " maxval "
                                                << s.maxval << " --lt " << l.lt << " --gt " << l.gt << ", bands of "
                                                << band);
                CheckedRows<uint8_t> rows(im);
                std::vector<uint8_t> got;
                // Pieces are appended in arrival order, so a missing, repeated or misplaced one
                // makes got differ from want.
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
    // Neighbouring levels bound half-open bins, so n levels give n - 1 counts. The count range
    // includes both of its ends, and a negative countLo means no range is asked for.
    struct Query {
        std::vector<int32_t> levels;
        int64_t countLo, countHi;
    };
    // Levels may lie outside the sample range. In the last query the bin from -40000 to 0 stays
    // empty and the one from 255 to 70000 counts only samples equal to 255.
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
                // The extremes start inverted, so the first sample replaces both. This relies on
                // each channel having at least one sample, which every shape here provides.
                w.lo = 255;
                w.hi = 0;
                // -1 marks a count that was not requested, which keeps it distinct from a
                // requested count that found nothing.
                w.inRange = q.countLo >= 0 ? 0 : -1;
                w.counts.assign(q.levels.size() - 1, 0);
                // Channels are interleaved: with three of them, channel 1 is at indices 1, 4, 7
                // and so on.
                for (size_t i = static_cast<size_t>(c); i < im.samples8.size(); i += static_cast<size_t>(s.channels)) {
                    const int32_t v = im.samples8[i];
                    w.lo = std::min(w.lo, v);
                    w.hi = std::max(w.hi, v);
                    if (q.countLo >= 0 && v >= q.countLo && v <= q.countHi) ++w.inRange;
                    // A sample on a boundary belongs to the upper bin: with levels 0, 64, 128,
                    // 192, 256, the value 128 goes to bin 2. Samples outside the outermost levels
                    // are counted nowhere.
                    for (size_t k = 0; k + 1 < q.levels.size(); ++k)
                        if (q.levels[k] <= v && v < q.levels[k + 1]) ++w.counts[k];
                }
            }
            for (int32_t band : kBandRows) {
                SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << "x" << s.channels << ", "
                                                << q.levels.size() << " levels, bands of " << band);
                CheckedRows<uint8_t> rows(im);
                const std::vector<ChannelStats> got =
                    kelvor::tool::statsBands(im, rows, band, q.levels, q.countLo, q.countHi);
                EXPECT_EQ(rows.next(), im.height);
                // Must stop the test on a mismatch, because the loop below indexes want by the
                // size of got.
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

// 16-bit images: maxvals on both sides of the signed exports' sign bit, and levels at it.
const Shape kShapes16[] = {{13, 11, 1, 65535}, {1, 5, 1, 300}, {17, 1, 1, 4095}, {6, 13, 1, 65535}, {9, 7, 1, 40000}};

TEST(SampleBands, SixteenBitThresholdEqualsPerSampleClamp) {
    struct Levels {
        int64_t lt, gt;
    };
    // 32767 and 32768 straddle the point where a 16-bit value read as signed turns negative, so a
    // signed comparison without correction would order them wrongly. {1, -1} changes only zeros,
    // and {-1, 0} turns everything into 0.
    const Levels kLevels[] = {{32768, -1}, {-1, 32767}, {32767, 32768}, {0, 65535}, {1, -1}, {-1, 0}, {150, 299},
                              {4000, 4000}, {-1, 65534}, {39999, -1}};
    uint32_t seed = 200;
    for (const Shape& s : kShapes16) {
        const Image im = tooltest::randomImage(s.width, s.height, s.channels, seed++, s.maxval);
        for (const Levels& l : kLevels) {
            if (l.lt > s.maxval || l.gt > s.maxval) continue;
            std::vector<uint16_t> want = im.samples16;
            for (uint16_t& v : want) {
                if (l.lt >= 0 && v < l.lt) v = static_cast<uint16_t>(l.lt);
                if (l.gt >= 0 && v > l.gt) v = static_cast<uint16_t>(l.gt);
            }
            for (int32_t band : kBandRows) {
                SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " maxval " << s.maxval << " --lt "
                                                << l.lt << " --gt " << l.gt << ", bands of " << band);
                CheckedRows<uint16_t> rows(im);
                std::vector<uint16_t> got;
                kelvor::tool::thresholdBands(im, rows, band, l.lt, l.gt, [&](const uint16_t* p, size_t n) {
                    got.insert(got.end(), p, p + n);
                });
                EXPECT_EQ(rows.next(), im.height);
                EXPECT_EQ(got, want);
            }
        }
    }
}

TEST(SampleBands, SixteenBitStatsEqualPerSampleCounts) {
    struct Query {
        std::vector<int32_t> levels;
        int64_t countLo, countHi;
    };
    // The top level 65536 does not fit in 16 bits, yet it is needed for the last half-open bin to
    // include 65535.
    const Query kQueries[] = {{{0, 16384, 32768, 49152, 65536}, 32767, 32768},
                              {{-40000, 0, 300, 32768, 70000}, 0, 0},
                              {{100, 101}, 0, 299},
                              {{-5, 3, 200, 299, 300, 301}, -1, -1}};
    uint32_t seed = 300;
    for (const Shape& s : kShapes16) {
        Image im = tooltest::randomImage(s.width, s.height, s.channels, seed++, s.maxval);
        // Samples away from 0 and the maxval too, so the extremes are the samples' own.
        Image inner = im;
        // For maxval 300 this gives 100 + v % 100, that is 100 to 199; for 65535 it gives 21845 to
        // 43689, which still crosses 32768.
        for (uint16_t& v : inner.samples16) v = static_cast<uint16_t>(s.maxval / 3 + v % (s.maxval / 3));
        for (const Image* image : {&im, &inner}) {
            for (const Query& q : kQueries) {
                // Only the count range is held to the maxval; the levels may exceed it. The query
                // ending at 32768 is therefore skipped for maxvals 300 and 4095.
                if (q.countHi > s.maxval) continue;
                ChannelStats want;
                want.lo = s.maxval;
                want.hi = 0;
                want.inRange = q.countLo >= 0 ? 0 : -1;
                want.counts.assign(q.levels.size() - 1, 0);
                // Widening to int32_t keeps samples from 32768 up positive and matches the type
                // std::min and std::max need.
                for (const int32_t v : image->samples16) {
                    want.lo = std::min(want.lo, v);
                    want.hi = std::max(want.hi, v);
                    if (q.countLo >= 0 && v >= q.countLo && v <= q.countHi) ++want.inRange;
                    for (size_t k = 0; k + 1 < q.levels.size(); ++k)
                        if (q.levels[k] <= v && v < q.levels[k + 1]) ++want.counts[k];
                }
                for (int32_t band : kBandRows) {
                    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " maxval " << s.maxval << ", "
                                                    << q.levels.size() << " levels, bands of " << band);
                    CheckedRows<uint16_t> rows(*image);
                    const std::vector<ChannelStats> got =
                        kelvor::tool::statsBands(*image, rows, band, q.levels, q.countLo, q.countHi);
                    EXPECT_EQ(rows.next(), image->height);
                    // Every 16-bit shape has one channel, so a single expected record is enough.
                    ASSERT_EQ(got.size(), 1u);
                    EXPECT_EQ(got[0].lo, want.lo);
                    EXPECT_EQ(got[0].hi, want.hi);
                    EXPECT_EQ(got[0].inRange, want.inRange);
                    EXPECT_EQ(got[0].counts, want.counts);
                }
            }
        }
    }
}

TEST(SampleBands, EightBitRowsRoundHalvesUp) {
    struct Case {
        int32_t maxval;
        uint16_t v;
        uint8_t want;
    };
    // round(v * 255 / maxval): 127.5, 8.5 and 0.51 go up, 0.498 and 0.255 down.
    const Case kCases[] = {{2, 1, 128},        {300, 10, 9},      {1000, 2, 1},      {1000, 1, 0},
                           {65535, 128, 0},    {65535, 129, 1},   {65535, 65535, 255}, {4095, 4095, 255},
                           {4095, 0, 0},       {256, 255, 254},   {256, 1, 1}};
    for (const Case& c : kCases) {
        Image im;
        im.width = 1;
        im.height = 1;
        im.maxval = c.maxval;
        im.samples16 = {c.v};
        CheckedRows<uint16_t> rows(im);
        kelvor::tool::EightBitRows eight(im, rows);
        EXPECT_EQ(*eight.rows(0, 1), c.want) << c.v << " of " << c.maxval;
    }
    // Every value of a few maxvals against the rounding in floating point (a tie v * 255 / maxval
    // = k + 1/2 is exact there, and every other quotient is at least 1 / (2 maxval) from one).
    for (int32_t maxval : {300, 4095, 65535}) {
        Image im;
        im.width = 7;
        // Rounds (maxval + 1) / 7 up, so there is a slot for each value from 0 to maxval: 43 rows
        // for 300, exactly 301 slots, and 586 rows for 4095, 4102 slots.
        im.height = (maxval + 7) / 7;
        im.maxval = maxval;
        im.samples16.resize(im.sampleCount());
        // Slots left over after the last value repeat the maxval, which keeps every sample in
        // range.
        for (size_t i = 0; i < im.samples16.size(); ++i) im.samples16[i] = static_cast<uint16_t>(std::min<size_t>(i, maxval));
        CheckedRows<uint16_t> rows(im);
        kelvor::tool::EightBitRows eight(im, rows);
        for (int32_t y0 = 0; y0 < im.height; y0 += 5) {
            // The last band is cut to the rows that remain, since CheckedRows fails on a request
            // past the end. With 43 rows it starts at row 40 and holds 3.
            const int32_t count = std::min(5, im.height - y0);
            const uint8_t* got = eight.rows(y0, count);
            for (int32_t i = 0; i < count * im.width; ++i) {
                const double v = im.samples16[static_cast<size_t>(y0 * im.width + i)];
                ASSERT_EQ(got[i], static_cast<int>(std::floor(v * 255.0 / maxval + 0.5))) << v << " of " << maxval;
            }
        }
    }
}

TEST(SampleBands, BandsHoldAboutOneMebibyte) {
    EXPECT_EQ(kelvor::tool::bandRowsFor(32768), 32);
    // 1048576 / 18000 is 58.25, and the fraction is dropped so that the band stays within the
    // target.
    EXPECT_EQ(kelvor::tool::bandRowsFor(3 * 6000), 58);
    EXPECT_EQ(kelvor::tool::bandRowsFor(size_t{3} << 24), 1);  // a row above the target: one row a band
    Image wide;
    wide.width = 6000;
    wide.maxval = 65535;
    // 6000 samples take 12000 bytes a row, and 1048576 / 12000 is 87.38, rounded down.
    EXPECT_EQ(kelvor::tool::bandRowsFor(wide), 87);  // two bytes a sample
}

}  // namespace
