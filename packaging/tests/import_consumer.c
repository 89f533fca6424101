/* A Windows program that imports kelvorfuncs.dll through an import library and uses no C
 * run-time library, so that it links with lld-link against kelvorfuncs.lib without any of
 * Microsoft's files (and with MinGW against libkelvorfuncs.dll.a the same way). It passes each
 * record type by value (ImageSize, ImageRect, ImagePoint), a double and an enumeration value,
 * calls the allocator and the release, and writes one line of results to standard output. */
#include "kelvorfuncs.h"

/* The three KERNEL32 functions it needs, declared here instead of through <windows.h>. */
typedef void* KelvorHandle;
__declspec(dllimport) KelvorHandle __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(KelvorHandle file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

/* Microsoft's compilers reference this symbol from any object that uses floating point; the C
 * run-time library would define it. */
int _fltused = 0;

static char line[160];
static unsigned long lineLength = 0;

static void put(const char* text) {
    while (*text && lineLength < sizeof line) line[lineLength++] = *text++;
}

static void putInt(long value) {
    char digits[12];
    int n = 0;
    unsigned long magnitude = value < 0 ? 0ul - (unsigned long)value : (unsigned long)value;
    if (value < 0) put("-");
    do {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    while (n) {
        char one[2] = {digits[--n], 0};
        put(one);
    }
}

static void finish(unsigned int code) {
    unsigned long written = 0;
    put("\n");
    /* -11: the standard output handle. */
    WriteFile(GetStdHandle((unsigned long)-11), line, lineLength, &written, 0);
    ExitProcess(code);
}

void kelvorConsumerStart(void) {
    int32_t srcStep = 0, dstStep = 0, sumStep = 0;
    Nuqi8u* src = nuqiMalloc_8u_C1(4, 4, &srcStep);
    Nuqi8u* dst = nuqiMalloc_8u_C1(2, 2, &dstStep);
    Nuqi8u* sum = nuqiMalloc_8u_C1(2, 2, &sumStep);
    ImageSize srcSize = {4, 4}, dstSize = {2, 2}, kernelSize = {2, 1};
    ImageRect all = {0, 0, 4, 4};
    ImagePoint anchor = {0, 0};
    const Nuqi32s kernel[2] = {1, 1};
    Nuqi8u largest = 0;
    Status s;
    int x, y;
    put("kelvorfuncs " KELVORFUNCS_VERSION_STRING ":");
    if (!src || !dst || !sum) {
        put(" out of memory");
        finish(1);
    }
    /* sample (x, y) = 16 y + 4 x: every 2x2 block averages to a whole number. */
    for (y = 0; y < 4; ++y)
        for (x = 0; x < 4; ++x) src[y * srcStep + x] = (Nuqi8u)(16 * y + 4 * x);

    s = nuqiResize_8u_C1R(src, srcSize, srcStep, all, dst, dstStep, dstSize, 0.5, 0.5, InterpolationSuper);
    put(" super ");
    putInt(s);
    put(":");
    for (y = 0; y < 2; ++y)
        for (x = 0; x < 2; ++x) {
            put(" ");
            putInt(dst[y * dstStep + x]);
        }

    /* Horizontal pairs of the 2x2 result, halved ((T + 1) >> 1): the kernel {1, 1} with its
     * anchor on the left coefficient reads the pixel and its left neighbour, so the region
     * starts at column 1. */
    s = nuqiFilter_8u_C1R(dst + 1, dstStep, sum, sumStep, (ImageSize){1, 2}, kernel, kernelSize, anchor, 2);
    put(", filter ");
    putInt(s);
    put(": ");
    putInt(sum[0]);
    put(" ");
    putInt(sum[sumStep]);

    s = nuqiMax_8u_C1R(dst, dstStep, dstSize, &largest);
    put(", max ");
    putInt(s);
    put(": ");
    putInt(largest);

    put(", null source ");
    putInt(nuqiResize_8u_C1R(0, srcSize, srcStep, all, dst, dstStep, dstSize, 0.5, 0.5, InterpolationSuper));
    nuqiFree(src);
    nuqiFree(dst);
    nuqiFree(sum);
    finish(0);
}
