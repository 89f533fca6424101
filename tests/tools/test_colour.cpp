// Colour conversion against the real-valued JFIF formulas over every input triple: the fixed
// point result must be the exact value rounded, or the other neighbour when the exact value
// lies within 0.02 of a half (the coefficients' rounding moves results by less than 0.012).
// Rows of 256 pixels go through the eight-at-a-time path; the odd-length test covers the rest.
#include <gtest/gtest.h>

#include <cmath>

#include "jpeg/colour_convert.h"

namespace {

using namespace kelvor::tool;

double clamp255(double v) { return std::fmin(255.0, std::fmax(0.0, v)); }

// True when `got` is round(exact), or exact sits so close to a half that either rounding is fine.
bool rounded(int got, double exact) {
    const double e = clamp255(exact);
    if (got == static_cast<int>(std::floor(e + 0.5))) return true;
    return std::fabs(std::fabs(e - got) - 0.5) < 0.02;
}

TEST(Colour, ForwardMatchesTheFormulasForEveryRgb) {
    std::vector<uint8_t> r(256), g(256), b(256);
    int failures = 0;
    for (int R = 0; R < 256; ++R) {
        for (int G = 0; G < 256; ++G) {
            for (int B = 0; B < 256; ++B) {
                r[B] = static_cast<uint8_t>(R);
                g[B] = static_cast<uint8_t>(G);
                b[B] = static_cast<uint8_t>(B);
            }
            rgbToYcbcrRows(r.data(), g.data(), b.data(), 256);
            for (int B = 0; B < 256; ++B) {
                const double y = 0.299 * R + 0.587 * G + 0.114 * B;
                const double cb = -0.168736 * R - 0.331264 * G + 0.5 * B + 128;
                const double cr = 0.5 * R - 0.418688 * G - 0.081312 * B + 128;
                if (!rounded(r[B], y) || !rounded(g[B], cb) || !rounded(b[B], cr)) {
                    if (++failures < 5) ADD_FAILURE() << "RGB " << R << " " << G << " " << B;
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(Colour, InverseMatchesTheFormulasForEveryYcbcr) {
    std::vector<uint8_t> y(256), cb(256, 0), cr(256, 0), rgb(3 * 256);
    int failures = 0;
    for (int Cb = 0; Cb < 256; ++Cb) {
        for (int Cr = 0; Cr < 256; ++Cr) {
            for (int Y = 0; Y < 256; ++Y) {
                y[Y] = static_cast<uint8_t>(Y);
                cb[Y] = static_cast<uint8_t>(Cb);
                cr[Y] = static_cast<uint8_t>(Cr);
            }
            ycbcrToRgbRow(y.data(), cb.data(), cr.data(), rgb.data(), 256);
            for (int Y = 0; Y < 256; ++Y) {
                const double R = Y + 1.402 * (Cr - 128);
                const double G = Y - 0.344136 * (Cb - 128) - 0.714136 * (Cr - 128);
                const double B = Y + 1.772 * (Cb - 128);
                if (!rounded(rgb[3 * Y], R) || !rounded(rgb[3 * Y + 1], G) || !rounded(rgb[3 * Y + 2], B)) {
                    if (++failures < 5) ADD_FAILURE() << "YCbCr " << Y << " " << Cb << " " << Cr;
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(Colour, EightAtATimeAndOneAtATimeAgree) {
    // Rows of 7 take the one-pixel path only; the same pixels inside rows of 256 take the
    // eight-pixel path.
    std::vector<uint8_t> a(256), b(256), c(256), rgbLong(768), rgbShort(21);
    for (int seed = 0; seed < 64; ++seed) {
        for (int i = 0; i < 256; ++i) {
            a[i] = static_cast<uint8_t>(i * 37 + seed * 11);
            b[i] = static_cast<uint8_t>(i * 91 + seed * 3);
            c[i] = static_cast<uint8_t>(i * 53 + seed * 29);
        }
        ycbcrToRgbRow(a.data(), b.data(), c.data(), rgbLong.data(), 256);
        for (int start = 0; start + 7 <= 256; start += 7) {
            ycbcrToRgbRow(a.data() + start, b.data() + start, c.data() + start, rgbShort.data(), 7);
            for (int i = 0; i < 21; ++i) ASSERT_EQ(rgbShort[i], rgbLong[3 * start + i]);
        }
        std::vector<uint8_t> r = a, g = b, bl = c;
        rgbToYcbcrRows(r.data(), g.data(), bl.data(), 256);
        for (int start = 0; start + 7 <= 256; start += 7) {
            std::vector<uint8_t> r7(a.begin() + start, a.begin() + start + 7), g7(b.begin() + start, b.begin() + start + 7),
                b7(c.begin() + start, c.begin() + start + 7);
            rgbToYcbcrRows(r7.data(), g7.data(), b7.data(), 7);
            for (int i = 0; i < 7; ++i) {
                ASSERT_EQ(r7[i], r[start + i]);
                ASSERT_EQ(g7[i], g[start + i]);
                ASSERT_EQ(b7[i], bl[start + i]);
            }
        }
    }
}

TEST(Colour, GrayStaysGrayExactly) {
    std::vector<uint8_t> r(300), g(300), b(300), rgb(900);
    for (int i = 0; i < 300; ++i) r[i] = g[i] = b[i] = static_cast<uint8_t>(i % 256);
    rgbToYcbcrRows(r.data(), g.data(), b.data(), 300);  // odd length: a second, partial block
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(r[i], i % 256);
        EXPECT_EQ(g[i], 128);
        EXPECT_EQ(b[i], 128);
    }
    ycbcrToRgbRow(r.data(), g.data(), b.data(), rgb.data(), 300);
    for (int i = 0; i < 900; ++i) EXPECT_EQ(rgb[i], (i / 3) % 256);
}

TEST(Colour, Interleave) {
    const uint8_t a[3] = {1, 2, 3}, b[3] = {4, 5, 6}, c[3] = {7, 8, 9};
    uint8_t out[9];
    interleaveRow(a, b, c, out, 3);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 9), (std::vector<uint8_t>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
}

}  // namespace

// The row conversion takes wide blocks where the processor has them (AVX2: 32 pixels), eight
// at a time, then single pixels; every triple must come out as the one-pixel path gives it,
// at every row length and start, and nothing may be written past the row.
TEST(Colour, InverseRowsAgreeWithSinglePixelsAtEveryLength) {
    std::vector<uint8_t> y(256), cb(256), cr(256), one(3);
    for (int Cb = 0; Cb < 256; ++Cb) {
        for (int Cr = 0; Cr < 256; ++Cr) {
            for (int Y = 0; Y < 256; ++Y) {
                y[Y] = static_cast<uint8_t>(Y);
                cb[Y] = static_cast<uint8_t>(Cb);
                cr[Y] = static_cast<uint8_t>((Cr + Y) & 255);
            }
            std::vector<uint8_t> rgb(3 * 256);
            ycbcrToRgbRow(y.data(), cb.data(), cr.data(), rgb.data(), 256);
            for (int x = 0; x < 256; ++x) {
                ycbcrToRgbRow(y.data() + x, cb.data() + x, cr.data() + x, one.data(), 1);
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(rgb[3 * x + k], one[k]) << "YCbCr " << x << " " << Cb << " " << cr[x];
            }
        }
    }
    std::vector<uint8_t> a(300), b(300), c(300);
    for (int i = 0; i < 300; ++i) {
        a[i] = static_cast<uint8_t>(i * 37 + 5);
        b[i] = static_cast<uint8_t>(i * 91 + 17);
        c[i] = static_cast<uint8_t>(i * 53 + 200);
    }
    for (int start : {0, 1, 7}) {
        for (int width = 1; width <= 290; ++width) {
            std::vector<uint8_t> out(3 * static_cast<size_t>(width) + 64, 0xA5);
            ycbcrToRgbRow(a.data() + start, b.data() + start, c.data() + start, out.data(), width);
            for (int x = 0; x < width; ++x) {
                ycbcrToRgbRow(a.data() + start + x, b.data() + start + x, c.data() + start + x, one.data(), 1);
                for (int k = 0; k < 3; ++k) ASSERT_EQ(out[3 * x + k], one[k]) << "width " << width << " pixel " << x;
            }
            for (size_t i = 3 * static_cast<size_t>(width); i < out.size(); ++i)
                ASSERT_EQ(out[i], 0xA5) << "width " << width << ": byte " << i << " past the row written";
        }
    }
}
