# Rectangular integer-kernel filter: the two exports with their plans and convolutions, and their
# row functions in the kernel table (baseline, AVX2, AVX2+FMA, NEON).
kelvor_add_objects(kelvor_filter
  ${CMAKE_CURRENT_LIST_DIR}/filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_rows_baseline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_rows_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_rows_avx2fma.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_rows_neon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_kernel_table.cpp)
