/* The public header alone, compiled with every type it declares kept in the debug information
 * (-fno-eliminate-unused-debug-types): the enumerations are anonymous and no signature names
 * them, so the library's own debug information has their values nowhere. The ABI check reads
 * them from this object. */
#include "kelvorfuncs.h"

int kelvorAbiProbe(void) { return 0; }
