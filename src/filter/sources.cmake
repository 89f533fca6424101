# Rectangular integer-kernel filter: the two exports with their plans and convolutions, and their
# row functions in the kernel table (baseline, AVX2, AVX2+FMA, NEON).
kelvor_add_objects(kelvor_filter
  ${CMAKE_CURRENT_LIST_DIR}/filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_rows_baseline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_rows_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_rows_avx2fma.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_rows_neon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_kernel_table.cpp)

# The AVX2 row functions are long unrolled stretches of vector code. GCC's scheduling before
# register allocation, weighing register pressure, orders them better than the source does, on
# sixteen and on eight vector registers alike (1920x1080, x86_64 / i686: 8-bit 3x3 over 16 0.33
# down to 0.30 / 0.37 down to 0.35 ms, 16-bit 3x3 over 16 0.63 to 0.62 / 0.73 to 0.65, 8-bit 7x7
# over 729 2.85 to 2.75 / 2.99 to 2.98).
if(KELVOR_X86_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/filter_rows_avx2.cpp
               DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY COMPILE_OPTIONS -fschedule-insns -fsched-pressure)
endif()
