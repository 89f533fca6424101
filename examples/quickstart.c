/* Quick start: allocate aligned images, fill, copy, convert and measure them through the
 * library's exports, printing what each step did. */
#include <stdio.h>

#include "kelvorfuncs.h"

/* Prints the status whether or not the step succeeded, and returns 1 or 0 so that the caller can
   combine results with &=. */
static int check(const char* what, Status status) {
    printf("%-40s status %d\n", what, (int)status);
    return status == StatusOk;
}

int main(void) {
    const ImageSize size = {640, 480};
    /* Each allocation reports its own row step in bytes, which has to accompany that image in
       later calls; it need not equal the row length. */
    int32_t floatStep = 0, shortStep = 0, byteStep = 0, copyStep = 0;
    Nuqi32f* gray = nuqiMalloc_32f_C1(size.width, size.height, &floatStep);
    Nuqi16s* wide = nuqiMalloc_16s_C1(size.width, size.height, &shortStep);
    Nuqi8u* bytes = nuqiMalloc_8u_C1(size.width, size.height, &byteStep);
    Nuqi8u* copy = nuqiMalloc_8u_C1(size.width, size.height, &copyStep);
    if (!gray || !wide || !bytes || !copy) {
        fprintf(stderr, "allocation failed\n");
        return 1;
    }
    printf("allocated %dx%d images, steps %d (32f) %d (16s) %d (8u)\n", (int)size.width,
           (int)size.height, (int)floatStep, (int)shortStep, (int)byteStep);

    /* The steps form a chain, each reading what the one before wrote. Since &= does not
       short-circuit, later steps still run and print after a failure, and ok stays 0. */
    int ok = check("fill with 200.5", nuqiSet_32f_C1R(200.5f, gray, floatStep, size));
    ok &= check("convert 32f to 16s (nearest, ties even)",
                nuqiConvert_32f16s_C1R(gray, floatStep, wide, shortStep, size, RoundModeNearest));
    ok &= check("convert 16s to 8u", nuqiConvert_16s8u_C1R(wide, shortStep, bytes, byteStep, size));
    ok &= check("copy", nuqiCopy_8u_C1R(bytes, byteStep, copy, copyStep, size));

    /* 200.5 becomes 200 in the 16-bit image and passes unchanged through the byte image and its
       copy, so both values should be 200. */
    Nuqi8u lo = 0, hi = 0;
    ok &= check("min and max", nuqiMinMax_8u_C1R(copy, copyStep, size, &lo, &hi));
    printf("copy holds values %u..%u (200.5 rounds to the even 200)\n", (unsigned)lo, (unsigned)hi);

    nuqiFree(gray);
    nuqiFree(wide);
    nuqiFree(bytes);
    nuqiFree(copy);
    return ok ? 0 : 1;
}
