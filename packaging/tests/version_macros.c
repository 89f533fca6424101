/* The header's version macros against the project version the build passes in (EXPECT_*). */
#include "kelvorfuncs.h"

#include <stdio.h>
#include <string.h>

#if KELVORFUNCS_VERSION_MAJOR != EXPECT_MAJOR || KELVORFUNCS_VERSION_MINOR != EXPECT_MINOR || \
    KELVORFUNCS_VERSION_PATCH != EXPECT_PATCH
#error "the version macros differ from the project version"
#endif
#if KELVORFUNCS_VERSION != EXPECT_MAJOR * 10000 + EXPECT_MINOR * 100 + EXPECT_PATCH
#error "KELVORFUNCS_VERSION is not MAJOR * 10000 + MINOR * 100 + PATCH"
#endif

int main(void) {
    /* The preprocessor cannot compare string literals, so the string macro has to wait for run
       time; a numeric mismatch already stops the compilation above. */
    if (strcmp(KELVORFUNCS_VERSION_STRING, EXPECT_STRING) != 0) {
        printf("KELVORFUNCS_VERSION_STRING is \"%s\", the project version %s\n", KELVORFUNCS_VERSION_STRING,
               EXPECT_STRING);
        return 1;
    }
    /* %d requires KELVORFUNCS_VERSION to expand to an int; major 1, minor 2, patch 3 would print
       10203 in the parentheses. */
    printf("version macros: %s (%d)\n", KELVORFUNCS_VERSION_STRING, KELVORFUNCS_VERSION);
    return 0;
}
