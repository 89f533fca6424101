/* The public header in a strict C99 translation unit, calling through the shared library. */
#include "kelvorfuncs.h"

#include <stdio.h>
#include <string.h>

int main(void) {
    ImageSize roi = {5, 3};
    int32_t step = 0;
    Nuqi8u* a = nuqiMalloc_8u_C1(roi.width, roi.height, &step);
    Nuqi8u* b = nuqiMalloc_8u_C1(roi.width, roi.height, &step);
    if (!a || !b || step != 32) return 1;
    memset(a, 7, (size_t)step * 3);
    memset(b, 0, (size_t)step * 3);
    if (nuqiCopy_8u_C1R(a, step, b, step, roi) != StatusOk) return 2;
    if (b[2 * step + 4] != 7 || b[5] != 0) return 3;
    if (nuqiCopy_8u_C1R(NULL, step, b, step, roi) != StatusNullPointerError) return 4;
    nuqiFree(a);
    nuqiFree(b);
    puts("c header program: ok");
    return 0;
}
