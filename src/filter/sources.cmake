# Rectangular integer-kernel filter: the two exports, the divisor plan of the 8-bit filter, the
# scaled coefficients of the 16-bit filter, the two convolutions, and their row functions in
# the kernel table (baseline, AVX2, AVX2+FMA).
kelvor_add_objects(kelvor_filter
  ${CMAKE_CURRENT_LIST_DIR}/filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_divisor_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_scaled_kernel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_exact_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_split_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_convolve_8u.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_convolve_16s32f.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_rows_baseline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_rows_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_rows_avx2fma.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_kernel_table.cpp)
