// Instruction-set versions of hot row loops. A function marked KELVOR_ISA_CLONES_ATTR is
// compiled twice, for the x86-64 baseline and for AVX2, and the dynamic loader binds the one the
// processor supports when the library is loaded (a GCC ifunc). The dispatch table still binds
// the generic variant of every export: the clones live inside it.
//
// The clones compute the same results bit for bit. AVX2 only widens the vectors: integer lanes
// wrap and saturate as in the baseline, and float lanes round every operation as IEEE says.
// FMA is deliberately not among the targets, and -ffp-contract=off keeps the compiler from
// fusing a multiply into an add in any version.
//
// The build option KELVOR_ISA_CLONES (cmake) turns the versions off; it is off where ifunc is
// missing or unusable: Windows, 32-bit targets, compilers other than GCC, ThreadSanitizer.
#pragma once

#if defined(KELVOR_AVX2) && KELVOR_AVX2 && defined(__GNUC__) && !defined(__clang__) && \
    defined(__x86_64__) && defined(__linux__) && !defined(__SANITIZE_THREAD__)
#define KELVOR_ISA_CLONES_ACTIVE 1
#define KELVOR_ISA_CLONES_ATTR __attribute__((target_clones("default", "avx2")))
#else
#define KELVOR_ISA_CLONES_ACTIVE 0
#define KELVOR_ISA_CLONES_ATTR
#endif

// Where the two versions need different code, a function is written twice under one name: the
// baseline body marked KELVOR_ISA_BASELINE_VERSION, and, only when KELVOR_ISA_CLONES_ACTIVE,
// the AVX2 body marked KELVOR_ISA_AVX2_VERSION. The loader picks between them as for the
// clones. Both bodies must give the same results for every input. A helper that only AVX2
// versions call (hand-written AVX2 code) carries KELVOR_ISA_AVX2_VERSION alone.
// Keep both bodies and every call of the function in one source file: GCC builds the load-time
// selector only in the file that sees both versions, and a call from another file silently
// binds the baseline body.
#if KELVOR_ISA_CLONES_ACTIVE
#define KELVOR_ISA_BASELINE_VERSION __attribute__((target("default")))
#define KELVOR_ISA_AVX2_VERSION __attribute__((target("avx2")))
#else
#define KELVOR_ISA_BASELINE_VERSION
#endif

// A helper of a cloned function runs with the clone's instruction set only where it is inlined
// into it: a helper the compiler keeps out of line is compiled once, for the baseline, and every
// version calls that. Helpers of cloned row loops are therefore forced inline.
#if defined(__GNUC__)
#define KELVOR_ISA_INLINE __attribute__((always_inline)) inline
#else
#define KELVOR_ISA_INLINE inline
#endif
