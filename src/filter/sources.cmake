# Rectangular integer-kernel filter: the two exports with their plans and convolutions, and their
# row functions in the kernel table (baseline, AVX2, AVX2+FMA, NEON).
kelvor_add_objects(kelvor_filter
  ${CMAKE_CURRENT_LIST_DIR}/filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_rows_baseline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_rows_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_rows8u_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_rows_avx2fma.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_rows_neon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_kernel_table.cpp)

# The AVX2 row functions are long unrolled stretches of vector code. GCC's scheduling before
# register allocation, weighing register pressure, orders them better than the source does, on
# sixteen and on eight vector registers alike (1920x1080, x86_64 / i686, ms: 8-bit 3x3 over 16
# 0.33 to 0.30 / 0.37 to 0.35, 16-bit 3x3 over 16 0.63 to 0.61 / 0.73 to 0.67, 8-bit 7x7 over
# 729 2.85 to 2.75 / 3.08 to 3.03). The one exception is the 16-bit row functions in the 32-bit
# DLL, whose 3x3 over 16 took 0.735 instead of 0.711 ms: there they keep the source's order.
if(KELVOR_X86_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/filter_rows8u_avx2.cpp
               DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY COMPILE_OPTIONS -fschedule-insns -fsched-pressure)
  if(NOT (WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4))
    set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/filter_rows_avx2.cpp
                 DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY COMPILE_OPTIONS -fschedule-insns -fsched-pressure)
  endif()
endif()
