# Statistics: extremes, range count, range histogram.
kelvor_add_objects(kelvor_stats
  ${CMAKE_CURRENT_LIST_DIR}/extremes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extremes_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/range_count.cpp
  ${CMAKE_CURRENT_LIST_DIR}/histogram_method.cpp
  ${CMAKE_CURRENT_LIST_DIR}/histogram_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/histogram_range.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stats_rows_baseline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stats_rows_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stats_rows_neon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stats_kernel_table.cpp)
