# Type conversion, thresholds and absolute value.
kelvor_add_objects(kelvor_convert
  ${CMAKE_CURRENT_LIST_DIR}/convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_rows_baseline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_rows_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/threshold.cpp
  ${CMAKE_CURRENT_LIST_DIR}/threshold_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_kernel_table.cpp)
