# Shared settings of every library object and every test.
set(KELVOR_WARNINGS -Wall -Wextra)
# Floating-point formulas are exact IEEE double operations in the written order: no contraction
# into fused multiply-adds, no fast-math reassociation.
set(KELVOR_FP_FLAGS -ffp-contract=off -fno-fast-math)
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "i.86|x86")
  # The x87 unit's extended precision would change double results: use SSE2 scalar arithmetic.
  list(APPEND KELVOR_FP_FLAGS -msse2 -mfpmath=sse)
endif()

# Instruction-set versions of hot loops: GCC's target_clones compiles them for the x86-64
# baseline and for AVX2 (never FMA) and the dynamic loader picks one per process through an
# ifunc. That needs GCC on x86-64 Linux; Windows has no ifunc, 32-bit builds are left to the
# baseline, and ThreadSanitizer crashes on ifunc relocations, so those builds force it off.
include(CMakeDependentOption)
set(KELVOR_ISA_CLONES_POSSIBLE OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SIZEOF_VOID_P EQUAL 8
   AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND NOT KELVOR_TSAN)
  set(KELVOR_ISA_CLONES_POSSIBLE ON)
endif()
cmake_dependent_option(KELVOR_ISA_CLONES "Build AVX2 versions of hot loops, chosen at load time (same results)" ON
                       "KELVOR_ISA_CLONES_POSSIBLE" OFF)

# An object library of one subsystem folder.
function(kelvor_add_objects name)
  add_library(${name} OBJECT ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${KELVOR_WARNINGS} ${KELVOR_FP_FLAGS})
  target_compile_definitions(${name} PRIVATE KELVORFUNCS_BUILDING
      KELVOR_ISA_CLONES=$<BOOL:${KELVOR_ISA_CLONES}>)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
