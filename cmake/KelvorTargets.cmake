# Shared settings of every library object and every test.
set(KELVOR_WARNINGS -Wall -Wextra)
# Floating-point formulas are exact IEEE double operations in the written order: no contraction
# into fused multiply-adds, no fast-math reassociation.
set(KELVOR_FP_FLAGS -ffp-contract=off -fno-fast-math)
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "i.86|x86")
  # The x87 unit's extended precision would change double results: use SSE2 scalar arithmetic.
  list(APPEND KELVOR_FP_FLAGS -msse2 -mfpmath=sse)
endif()

# An object library of one subsystem folder.
function(kelvor_add_objects name)
  add_library(${name} OBJECT ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${KELVOR_WARNINGS} ${KELVOR_FP_FLAGS})
  target_compile_definitions(${name} PRIVATE KELVORFUNCS_BUILDING)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
