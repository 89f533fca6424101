/* A minimal program built against the installed library. */
#include <kelvorfuncs.h>
#include <stdio.h>

int main(void) {
    int32_t step = 0;
    Nuqi8u* image = nuqiMalloc_8u_C1(33, 2, &step);
    if (!image || step != 64) return 1;
    nuqiFree(image);
    puts("consumer: ok");
    return 0;
}
