// How a subsystem writes its kernel table: one list of entries, from which the table, the
// declarations of its versions and its baseline column are generated, and columns filled in
// rising instruction-set order with each entry's name written once per assignment.
//
// The list, in the subsystem's *_kernel_table.h, is X(type, name) per entry:
//
//     #define KELVOR_ARITH_KERNELS(X) X(ZipRows16s, addRows16s) X(ZipRows16s, subRows16s) ...
//
// `type` is the function type of the entry and of every version of it; `name` names the entry
// and every version (kelvor::baseline::addRows16s, kelvor::avx2::addRows16s). From the list:
//
//     struct ArithKernels { KELVOR_ARITH_KERNELS(KELVOR_KERNEL_FIELD) };            the table
//     namespace baseline { KELVOR_ARITH_KERNELS(KELVOR_KERNEL_DECLARE) }           its versions
//     constinit ArithKernels arithKernels = {KELVOR_ARITH_KERNELS(KELVOR_KERNEL_BASELINE)};
//
// and the pure choice, `k` being the table it fills, starts from the baseline and upgrades one
// column after the other, lowest instruction set first:
//
//     ArithKernels k = kBaseline;
//     if (isa.avx2) { KELVOR_ARITH_KERNELS(KELVOR_TAKE_AVX2) }      every entry from avx2::
//     if (isa.fma) KELVOR_TAKE(k, avx2fma, rows16sDouble);          one entry
//
// An assignment names the entry once, so it cannot take a version of another entry of the same
// type; a version missing from its namespace does not compile. A column holds versions only,
// never a placeholder: an entry a column does not improve keeps the lower column's version.
#pragma once

#define KELVOR_KERNEL_FIELD(type, name) type* name;
#define KELVOR_KERNEL_DECLARE(type, name) type name;
#define KELVOR_KERNEL_BASELINE(type, name) &baseline::name,

#define KELVOR_TAKE(table, set, name) ((table).name = &set::name)
#define KELVOR_TAKE_SSSE3(type, name) KELVOR_TAKE(k, ssse3, name);
#define KELVOR_TAKE_AVX2(type, name) KELVOR_TAKE(k, avx2, name);
#define KELVOR_TAKE_NEON(type, name) KELVOR_TAKE(k, neon, name);
