// How a kernel version for a wider instruction set is written.
//
// Every x86 build (x86-64 and i686 Linux, both Windows DLLs, GCC and clang) compiles the AVX2
// versions next to the baseline ones, unless cmake's KELVOR_AVX2 is OFF; the library's own
// kernel tables (isa_support.h) pick a version per kernel once, at load. A version lives in a
// file of its own (`*_avx2.cpp`, `*_ssse3.cpp`, ...) whose code, after every #include, sits
// between KELVOR_BEGIN_<SET> and KELVOR_END_ISA and inside namespace kelvor::avx2 (or ::ssse3,
// ::avx2fma). The passes are templates over the vector layer (common/simd/), included inside
// the region and instantiated only with the set's own vector type (kelvor::Avx2, say), which
// gives each copy a name no baseline code uses. Only the functions written in that region are compiled for the wider set:
// inline functions and templates of the headers above it keep the baseline instruction set,
// so the linker can never hand a baseline caller a copy that needs AVX2 (the build checks the
// shipped library for exactly that: tests/exports/check_vex_isolation.sh).
//
// The versions compute the same bytes as the baseline for every input: integer lanes wrap and
// saturate as the baseline does, and float lanes round each operation as IEEE says. FMA is
// used only in the avx2fma versions, where a comment proves every fused product exact.
#pragma once

#if defined(KELVOR_AVX2) && KELVOR_AVX2 && (defined(__i386__) || defined(__x86_64__))
#define KELVOR_AVX2_BUILT 1
#else
#define KELVOR_AVX2_BUILT 0
#endif
// The NEON versions: every 64-bit ARM build (Advanced SIMD is part of the architecture, so they
// need no region of their own).
#if defined(__aarch64__)
#define KELVOR_NEON_BUILT 1
#else
#define KELVOR_NEON_BUILT 0
#endif
#if defined(__i386__) || defined(__x86_64__)
#define KELVOR_X86 1
#else
#define KELVOR_X86 0
#endif

#if defined(__clang__)
#define KELVOR_ISA_REGION_(set) _Pragma(KELVOR_ISA_STR_(clang attribute push(__attribute__((target(set))), apply_to = function)))
#define KELVOR_END_ISA _Pragma("clang attribute pop")
#else
#define KELVOR_ISA_REGION_(set) _Pragma("GCC push_options") _Pragma(KELVOR_ISA_STR_(GCC target(set)))
#define KELVOR_END_ISA _Pragma("GCC pop_options")
#endif
#define KELVOR_ISA_STR_(x) #x

#define KELVOR_BEGIN_SSSE3 KELVOR_ISA_REGION_("ssse3")
#define KELVOR_BEGIN_AVX2 KELVOR_ISA_REGION_("avx2")
#define KELVOR_BEGIN_AVX2_FMA KELVOR_ISA_REGION_("avx2,fma")

// Helpers of a version that must be compiled with its instruction set are written inside the
// region (and so inside its namespace); small baseline helpers from headers are inlined into it.
#if defined(__GNUC__)
#define KELVOR_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define KELVOR_ALWAYS_INLINE inline
#endif
