/* Written in the common subset of C and C++: see resize_factor.h. */
#include "resize_factor.h"

#include <math.h>

int64_t kelvorResizedSize(int32_t size, double factor) {
    const double n = (double)size * factor + 1e-7;
    if (!(n < 1073741825.0)) return -1; /* also NaN */
    if (n < 0.0) return 0;
    return (int64_t)n;
}

double kelvorResizeFactor(int32_t from, int32_t to) {
    const int32_t limit = 1 << 24;
    double factor;
    int step;
    if (from < 1 || from > limit || to < 1 || to > limit) return 0.0;
    /* The quotient is within half a unit in the last place of to / from, so from * factor is
     * within about one unit of `to` (2^-29 at most for to below 2^24), far less than the 1e-7
     * the rule adds: the first guess lands. The steps are a guard, bounded all the same. */
    factor = (double)to / (double)from;
    for (step = 0; step < 64 && kelvorResizedSize(from, factor) < to; ++step) factor = nextafter(factor, INFINITY);
    for (step = 0; step < 64 && kelvorResizedSize(from, factor) > to; ++step) factor = nextafter(factor, 0.0);
    return factor;
}
