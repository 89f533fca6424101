/* Resize factors for a wanted output size.
 *
 * The library's resize derives the output size from the factor as trunc(size * factor + 1e-7),
 * in IEEE double arithmetic. kelvorResizeFactor picks the factor that lands on a wanted size:
 * the quotient to / from, moved by single steps to the neighbouring doubles in the rare case
 * that the product falls outside [to, to + 1). The file is plain C and depends on nothing but
 * <math.h> and <stdint.h>, so a binding in another language can call it or copy it line for
 * line (Python floats are the same doubles: the same steps give the same factors). */
#ifndef KELVOR_TOOLS_RESIZE_FACTOR_H
#define KELVOR_TOOLS_RESIZE_FACTOR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The library's output size for `size` (at least 1) and `factor` (above 0), before the floor of
 * 1: trunc(size * factor + 1e-7). Returns -1 when the result is above 2^30, so nothing is
 * converted out of range. */
int64_t kelvorResizedSize(int32_t size, double factor);

/* The factor F with kelvorResizedSize(from, F) == to, for from and to from 1 to 2^24; 0.0 when
 * either is outside that range. */
double kelvorResizeFactor(int32_t from, int32_t to);

#ifdef __cplusplus
}
#endif

#endif
