# Shared settings of every library object and every test.
# A vector template instantiated for a wider instruction set outside that set's region compiles
# without it and changes the calling convention of vector arguments; GCC only warns of that
# (-Wpsabi), so the build makes it an error.
set(KELVOR_WARNINGS -Wall -Wextra -Werror=psabi)
# Floating-point formulas are exact IEEE double operations in the written order: no contraction
# into fused multiply-adds, no fast-math reassociation.
set(KELVOR_FP_FLAGS -ffp-contract=off -fno-fast-math)
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "i.86|x86")
  # The x87 unit's extended precision would change double results: use SSE2 scalar arithmetic.
  list(APPEND KELVOR_FP_FLAGS -msse2 -mfpmath=sse)
  # A 32-bit caller may arrive with the stack only 4-byte aligned (all the Windows convention
  # promises, and what code from other compilers gives): every function that keeps 16- or 32-byte
  # vectors on the stack realigns its own frame instead of trusting the caller.
  set(KELVOR_STACK_FLAGS -mincoming-stack-boundary=2)
  # A function that calls another realigns its own frame to 16 bytes first, so an entry that only
  # checks its arguments and passes them on cannot end in a jump: it builds a frame and copies
  # the arguments, once per call, at every level (the export, its checks, the kernel). Such files
  # drop the 16-byte goal (KELVOR_FORWARDING_SOURCES); what they call is this library's own code,
  # built for a 4-byte-aligned entry, and they call nothing else.
  set(KELVOR_FORWARDING_FLAGS -mpreferred-stack-boundary=2)
endif()

# Files of plain forwarding entries (see KELVOR_FORWARDING_FLAGS): they call only functions of
# this library, each compiled with KELVOR_STACK_FLAGS.
function(kelvor_forwarding_sources)
  if(KELVOR_FORWARDING_FLAGS)
    set_property(SOURCE ${ARGN} DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY COMPILE_OPTIONS ${KELVOR_FORWARDING_FLAGS})
  endif()
endfunction()

# Kernel versions for wider instruction sets (AVX2, and SSSE3/SSE4.1/AVX2+FMA where a kernel
# needs them) are compiled into every x86 build; the library's own kernel tables choose among them
# once, at load (src/frame/isa_support.h). KELVOR_AVX2=OFF leaves the AVX2 versions out, and
# they are never built for other processors.
set(KELVOR_X86_BUILD OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86|x86)$")
  set(KELVOR_X86_BUILD ON)
endif()
include(CMakeDependentOption)
cmake_dependent_option(KELVOR_AVX2 "Build the AVX2 versions of the hot kernels, chosen at load time (same results)" ON
                       "KELVOR_X86_BUILD" OFF)
# GCC for 64-bit Windows cannot realign the stack under its unwind tables, so a 32-byte spill
# slot may be only 16-byte aligned: the assembler turns every aligned vector move into an
# unaligned one there (same speed on aligned data).
set(KELVOR_ISA_FLAGS "")
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8 AND KELVOR_AVX2)
  list(APPEND KELVOR_ISA_FLAGS -Wa,-muse-unaligned-vector-move)
endif()

# Every loop of the library starts on a 32-byte boundary of the code. The row kernels' loops are
# a few instructions each, and on processors that run loops from 32- or 64-byte windows of
# decoded instructions (the AMD EPYC machines of this project's benchmarks among them) a loop
# that crosses one such boundary takes up to twice the cycles per vector: the same instructions
# 16 bytes apart measured 82 against 42 us per 1920x1080 row (the baseline 8-bit clamp), 0.33
# against 0.24 ms (nearest resize), 0.163 against 0.139 ms (fill 32f). Where the linker puts a
# loop moves with every unrelated change, so no file is left to chance.
set(KELVOR_LOOP_FLAGS $<$<CXX_COMPILER_ID:GNU>:-falign-loops=32>)

# An object library of one subsystem folder.
function(kelvor_add_objects name)
  add_library(${name} OBJECT ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${KELVOR_WARNINGS} ${KELVOR_FP_FLAGS} ${KELVOR_ISA_FLAGS} ${KELVOR_STACK_FLAGS}
      ${KELVOR_LOOP_FLAGS})
  target_compile_definitions(${name} PRIVATE KELVORFUNCS_BUILDING KELVOR_AVX2=$<BOOL:${KELVOR_AVX2}>)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
