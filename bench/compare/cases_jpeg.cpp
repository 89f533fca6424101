// The JPEG block steps over all 8x8 blocks of the image (32400 at 1920x1080): level shift,
// forward DCT and quantization, and dequantization, inverse DCT and level shift. The other
// library is libjpeg-turbo's own per-block step (its SIMD integer DCT with quantization),
// reached through the encoder's and decoder's DCT managers after starting a grey-scale
// compression and decompression of the same image at the same quality.
#include <opencv2/core.hpp>

#include <cstdio>
#include <cstdlib>

// jpeglib.h needs FILE and size_t before it.
#include <jpeglib.h>
#include <jpegint.h>

#include "compare_case.h"

#ifndef LIBJPEG_TURBO_VERSION
#error "the DCT baseline is libjpeg-turbo (Debian: libjpeg62-turbo-dev)"
#endif

namespace compare {
namespace {

constexpr int kQuality = 75;

// The luminance quantizer steps of the JPEG standard (Annex K) in natural order (row = vertical
// frequency), and the natural index of each position of the zigzag sequence: the table exports
// take their steps in zigzag order, as a stream stores them.
constexpr Nuqi8u kLuminanceNatural[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                          14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                          18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                          49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr int kZigzagToNatural[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                      12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                      35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                      58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

struct Tables {
    Nuqi16u fwd[64];
    Nuqi16u inv[64];
};

Tables makeTables() {
    Nuqi8u raw[64];
    for (int i = 0; i < 64; ++i) raw[i] = kLuminanceNatural[kZigzagToNatural[i]];
    Tables t{};
    expectOk(nuqiQuantFwdRawTableInit_JPEG_8u(raw, kQuality), "raw table");
    expectOk(nuqiQuantFwdTableInit_JPEG_8u16u(raw, t.fwd), "forward table");
    expectOk(nuqiQuantInvTableInit_JPEG_8u16u(raw, t.inv), "inverse table");
    return t;
}

// Row pointers of an 8-bit image, as the libjpeg-turbo sample arrays take them.
std::vector<JSAMPROW> rowPointers(cv::Mat& img) {
    std::vector<JSAMPROW> rows(size_t(img.rows));
    for (int y = 0; y < img.rows; ++y) rows[size_t(y)] = img.ptr<JSAMPLE>(y);
    return rows;
}

// A started compression whose forward DCT manager is ready for blocks.
struct Encoder {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    explicit Encoder(ImageSize size) {
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        jpeg_mem_dest(&c, &out, &outSize);
        c.image_width = JDIMENSION(size.width);
        c.image_height = JDIMENSION(size.height);
        c.input_components = 1;
        c.in_color_space = JCS_GRAYSCALE;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, kQuality, TRUE);
        c.dct_method = JDCT_ISLOW;
        jpeg_start_compress(&c, TRUE);
    }
    ~Encoder() {
        jpeg_destroy_compress(&c);
        std::free(out);
    }
};

// The whole image compressed, then a decompression started on it, so that the inverse DCT
// manager holds the dequantization multipliers.
struct Decoder {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    std::vector<unsigned char> stream;
    explicit Decoder(cv::Mat& img) {
        {
            Encoder e(ImageSize{img.cols, img.rows});
            std::vector<JSAMPROW> rows = rowPointers(img);
            jpeg_write_scanlines(&e.c, rows.data(), JDIMENSION(rows.size()));
            jpeg_finish_compress(&e.c);
            stream.assign(e.out, e.out + e.outSize);
        }
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, stream.data(), (unsigned long)stream.size());
        jpeg_read_header(&d, TRUE);
        d.dct_method = JDCT_ISLOW;
        jpeg_start_decompress(&d);
    }
    ~Decoder() { jpeg_destroy_decompress(&d); }
};

CaseRun forwardCase(ImageSize size) {
    const int bw = size.width / 8, bh = size.height / 8;
    auto img = std::make_shared<cv::Mat>(randomImage(size, CV_8UC1, 0, 255, 61));
    auto tables = std::make_shared<Tables>(makeTables());
    auto ours = std::make_shared<std::vector<Nuqi16s>>(size_t(bw) * size_t(bh) * 64);
    auto theirs = std::make_shared<std::vector<JBLOCK>>(size_t(bw) * size_t(bh));
    auto enc = std::make_shared<Encoder>(size);
    auto rows = std::make_shared<std::vector<JSAMPROW>>(rowPointers(*img));
    return {[=] {
                const int32_t step = stepOf(*img);
                for (int by = 0; by < bh; ++by)
                    for (int bx = 0; bx < bw; ++bx) {
                        const Nuqi8u* block = img->ptr<Nuqi8u>(by * 8) + bx * 8;
                        Nuqi16s* out = ours->data() + (size_t(by) * size_t(bw) + size_t(bx)) * 64;
                        expectOk(nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R(block, step, out, tables->fwd), "forward DCT");
                    }
            },
            [=] {
                jpeg_compress_struct* c = &enc->c;
                for (int by = 0; by < bh; ++by)
                    c->fdct->forward_DCT(c, c->comp_info, rows->data(), theirs->data() + size_t(by) * size_t(bw),
                                         JDIMENSION(by * 8), 0, JDIMENSION(bw));
            },
            0.0};
}

CaseRun inverseCase(ImageSize size) {
    const int bw = size.width / 8, bh = size.height / 8;
    auto img = std::make_shared<cv::Mat>(randomImage(size, CV_8UC1, 0, 255, 62));
    auto tables = std::make_shared<Tables>(makeTables());
    // Quantized coefficients of the image, the input of both inverse steps.
    auto coefs = std::make_shared<std::vector<Nuqi16s>>(size_t(bw) * size_t(bh) * 64);
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx)
            expectOk(nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R(img->ptr<Nuqi8u>(by * 8) + bx * 8, stepOf(*img),
                                                          coefs->data() + (size_t(by) * size_t(bw) + size_t(bx)) * 64,
                                                          tables->fwd),
                     "forward DCT");
    auto ourOut = std::make_shared<cv::Mat>(size.height, size.width, CV_8UC1, cv::Scalar(0));
    auto theirOut = std::make_shared<cv::Mat>(ourOut->clone());
    auto theirRows = std::make_shared<std::vector<JSAMPROW>>(rowPointers(*theirOut));
    auto dec = std::make_shared<Decoder>(*img);
    return {[=] {
                const int32_t step = stepOf(*ourOut);
                for (int by = 0; by < bh; ++by)
                    for (int bx = 0; bx < bw; ++bx)
                        expectOk(nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R(
                                     coefs->data() + (size_t(by) * size_t(bw) + size_t(bx)) * 64,
                                     ourOut->ptr<Nuqi8u>(by * 8) + bx * 8, step, tables->inv),
                                 "inverse DCT");
            },
            [=] {
                jpeg_decompress_struct* d = &dec->d;
                for (int by = 0; by < bh; ++by)
                    for (int bx = 0; bx < bw; ++bx)
                        d->idct->inverse_DCT[0](d, d->comp_info,
                                                coefs->data() + (size_t(by) * size_t(bw) + size_t(bx)) * 64,
                                                theirRows->data() + by * 8, JDIMENSION(bx * 8));
            },
            0.0};
}

}  // namespace

void addJpegCases(std::vector<CaseDef>& cases) {
    cases.push_back({"forward DCT + quantization, all blocks", "libjpeg-turbo forward_DCT", false, forwardCase});
    cases.push_back({"inverse DCT + dequantization, all blocks", "libjpeg-turbo inverse_DCT", false, inverseCase});
}

}  // namespace compare
